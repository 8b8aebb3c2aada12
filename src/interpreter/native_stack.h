// The native stack under the tree walk. Each node evaluated nests a native call, so a program that calls
// itself through deeply nested expressions can run out of native stack long before its data stack fills.
// Calls check the room left and end the run as a data-stack overflow does.
#pragma once

#include <cstddef>
#include <cstdint>

// The stack of an engine thread: room for deep recursion of applet code, since the interpreter walks the
// tree recursively. A runaway recursion ends at the data-stack limit of a run (kEngineStackLimit), or at
// the native stack's floor (Check_native_stack) when deeply nested expressions reach it first.
constexpr size_t kEngineStackSize = size_t(256) << 20;

// The lowest native stack address at which a call may still start; 0 while nothing is measured.
extern uintptr_t native_stack_floor;

// Measures the calling thread's stack: the floor leaves room for the deepest expression a call can nest and
// for the report of the overflow.
void Measure_native_stack();

// Ends the run with "Stack overflow." (a run-time error).
[[noreturn]] void Report_native_stack_overflow();

// Whether a call starting here would leave too little native stack, and if so, the run-time error.
inline void Check_native_stack() {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < native_stack_floor) Report_native_stack_overflow();
}
