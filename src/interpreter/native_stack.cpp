// The native stack's floor for the tree walk.
#include "interpreter/native_stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

#include "interpreter/runtime_error.h"

uintptr_t native_stack_floor = 0;

namespace {

// The most one call level can take: the deepest expression tree the reader lets through, each node a few
// hundred bytes of evaluator frames (more under the sanitizers), natives, and the error report itself.
constexpr size_t kNativeStackMargin = size_t(16) << 20;

}  // namespace

void Measure_native_stack() {
  native_stack_floor = 0;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* lowest = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &lowest, &size) == 0) {
    native_stack_floor = reinterpret_cast<uintptr_t>(lowest) + std::min(kNativeStackMargin, size / 4);
  }
  pthread_attr_destroy(&attributes);
}

void Report_native_stack_overflow() { Runtime_error("Stack overflow."); }
