// The native function table: one row per native, in the fixed order whose row numbers applets store.
#pragma once

#include <cstdint>

#include "program/native_method.h"

// The rows of the table before its end row.
constexpr int32_t kNativeMethodRows = 306;

// The table, ending with a row whose fields are all zero. Row numbers are part of the applet file format:
// rows are only ever appended.
extern const NativeMethod g_NativeMethods[];
