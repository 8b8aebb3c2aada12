// One row of the native function table, as the natives define it and the native-call census reads it.
#pragma once

#include <cstdint>

// A native's handler: it reads its parameters from the call's frame and pushes its result, if any.
using NativeHandler = void (*)();

// One row of the native function table.
struct NativeMethod {
  const char* name;                // "sin", or a native class's name, a blank and the method's name
  NativeHandler handler;           // runs the native; null while its family is not in this player
  const char* required_component;  // the component the native needs ("interpreter1", "trimmed_nurbs")
  uint32_t required_version;       // the lowest version of that component that serves
};
