// Allocation of the modeller's small records: zero-filled from OVMalloc, or an out-of-memory report.
#pragma once

#include <cstddef>

#include "foundation/errors.h"
#include "foundation/memory.h"

// A zero-filled block for count records of type T; a failure is reported (error type 8) at file and line.
template <class T>
T* Allocate_records(size_t count, const char* file, int line) {
  void* block = OVCalloc(count, sizeof(T));
  Check_allocation(block, file, line);
  return static_cast<T*>(block);
}
