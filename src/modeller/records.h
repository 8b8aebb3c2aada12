// Allocation of the modeller's small records: zero-filled from OVMalloc, or an out-of-memory report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/errors.h"
#include "foundation/memory.h"

// A zero-filled block for count records of type T; a failure is reported (error type 8) at file and line.
template <class T>
T* Allocate_records(size_t count, const char* file, int line) {
  void* block = OVCalloc(count, sizeof(T));
  Check_allocation(block, file, line);
  return static_cast<T*>(block);
}

// The number of records of a list linked through next.
template <class T>
int32_t List_length(const T* record) {
  int32_t count = 0;
  for (; record; record = record->next) ++count;
  return count;
}

// Appends a record to a list kept with its head and tail.
template <class T>
void Append_to_list(T** first, T** last, T* record) {
  if (*last)
    (*last)->next = record;
  else
    *first = record;
  *last = record;
}

// Frees every record of a list linked through next.
template <class T>
void Free_record_list(T* record) {
  while (record) {
    T* next = record->next;
    OVFree(record);
    record = next;
  }
}

// Returns a block to OVFree; lets scratch arrays be released also when an error report unwinds.
struct OVFree_deleter {
  void operator()(void* block) const { OVFree(block); }
};

// A scratch array from Allocate_records, freed when it goes out of scope.
template <class T>
using scratch_records = std::unique_ptr<T[], OVFree_deleter>;
