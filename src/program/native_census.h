// The native-call census: while it runs, marking a declaration as used records the native functions it
// reaches; at the end each engine component's highest required version becomes a requirement of the
// applet's header tags.
#pragma once

#include <cstdint>

#include "program/native_method.h"

// Counts the rows of the table (the natives' g_NativeMethods) up to the first without a name, clears one bit
// per row and starts the census.
void Start_mark_native_calls(const NativeMethod* table);

// Sets (used) or clears the bit of a native row while the census runs; a row outside the table is ignored.
void Mark_native_call(int32_t row, bool used);

// Whether the census is running.
bool Native_census_running();

// Ends the census: per component of the marked rows, in row order, keeps the larger of the stored version
// (from 0) and the row's, hands the map to g_AppletHeaderTags.AddReqs and frees the bits.
void Finish_mark_native_calls();

// Drops any census state, as at the start of a process.
void Init_native_census();
