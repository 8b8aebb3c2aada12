// Single records of the ray tracer made in memory from the allocation layer and released back to it.
#pragma once

#include <new>

#include "foundation/errors.h"
#include "foundation/memory.h"

// A value-initialised record; out of memory is error type 8.
template <class T>
T* Make_record() {
  void* block = OVMalloc(sizeof(T));
  Check_allocation(block, __FILE__, __LINE__);
  return new (block) T();
}

template <class T>
void Release_record(T* record) {
  record->~T();
  OVFree(record);
}

// Releases every record of a list linked through next.
template <class T>
void Release_free_list(T** list) {
  while (T* record = *list) {
    *list = record->next;
    Release_record(record);
  }
}

// A record from the free list (linked through next) or newly made; the caller resets its fields.
template <class T>
T* Take_record(T** free_list) {
  T* record = *free_list;
  if (!record) return Make_record<T>();
  *free_list = record->next;
  return record;
}
