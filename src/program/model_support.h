// Allocation, free lists, active lists and impossible-case reports shared by the program model's modules.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/errors.h"
#include "foundation/memory.h"

// Reports an impossible kind: error type 17 without message text, which ends the run.
inline void Bad_case(const char* file, int line) { OVError(kErrBadCase, 0, file, line, nullptr); }

// Sets every byte of a plain record to zero, so that nothing of an earlier use survives.
template <class T>
void Clear_record(T* record) {
  static_assert(std::is_trivially_copyable_v<T>, "model records are plain data");
  std::memset(static_cast<void*>(record), 0, sizeof(T));
}

// A zero-filled record from OVMalloc; an exhausted heap is error type 8.
template <class T>
T* Allocate_record() {
  static_assert(std::is_trivially_copyable_v<T>, "model records are plain data");
  void* block = OVMalloc(sizeof(T));
  Check_allocation(block, __FILE__, __LINE__);
  return static_cast<T*>(block);
}

// A copy of a record in a new block (the caller clears its links).
template <class T>
T* Duplicate_record(const T* record) {
  T* copy = Allocate_record<T>();
  std::memcpy(static_cast<void*>(copy), static_cast<const void*>(record), sizeof(T));
  return copy;
}

// A zeroed record: the head of a free list linked through `link`, or a new one.
template <class T>
T* Take_record(T** free_list, T* T::*link) {
  T* record = *free_list;
  if (!record) return Allocate_record<T>();
  *free_list = record->*link;
  Clear_record(record);
  return record;
}

// Puts a record on the front of a free list linked through `link`.
template <class T>
void Give_record(T** free_list, T* T::*link, T* record) {
  record->*link = *free_list;
  *free_list = record;
}

// Releases every record of a free list and empties it.
template <class T>
void Release_records(T** free_list, T* T::*link) {
  while (T* record = *free_list) {
    *free_list = record->*link;
    OVFree(record);
  }
}

// Appends a record to an active list (doubly linked through prev and next, ends in *first and *last).
template <class T>
void Append_active(T** first, T** last, T* record) {
  record->prev = *last;
  record->next = nullptr;
  if (*last)
    (*last)->next = record;
  else
    *first = record;
  *last = record;
}

// Takes a record out of its active list. A record left over from an emptied list changes nothing.
template <class T>
void Unlink_active(T** first, T** last, T* record) {
  if (record->prev)
    record->prev->next = record->next;
  else if (*first == record)
    *first = record->next;
  if (record->next)
    record->next->prev = record->prev;
  else if (*last == record)
    *last = record->prev;
  record->prev = record->next = nullptr;
}

// Frees every record of an active list with OVFree and empties the list.
template <class T>
void Free_active_list(T** first, T** last) {
  while (T* record = *first) {
    *first = record->next;
    OVFree(record);
  }
  *last = nullptr;
}

// Empties an active list, clearing the links of the records on it (the records stay with their owners).
template <class T>
void Detach_active(T** first, T** last) {
  T* record = *first;
  while (record) {
    T* next = record->next;
    record->prev = record->next = nullptr;
    record = next;
  }
  *first = *last = nullptr;
}

// Copies of every node of a list linked through next, in order, each made by copy (which clears next).
template <class T, class Copy>
T* Copy_list(const T* list, Copy copy) {
  T* first = nullptr;
  T** tail = &first;
  for (; list; list = list->next) {
    *tail = copy(list);
    tail = &(*tail)->next;
  }
  return first;
}

// Frees every node of a list linked through next with free_one, front first; clears the caller's pointer.
template <class T, class Free>
void Free_list(T** list, Free free_one) {
  while (T* node = *list) {
    *list = node->next;
    free_one(&node);
  }
}

// A new zeroed record, counted in *count.
template <class T>
T* New_counted(int32_t* count) {
  ++*count;
  return Allocate_record<T>();
}

// A counted copy of a node in a new block, with its list link cleared.
template <class T>
T* Copy_counted(const T* node, int32_t* count) {
  T* copy = Duplicate_record(node);
  ++*count;
  copy->next = nullptr;
  return copy;
}

// A zeroed node from a free list linked through next, or a new one; counted in *count when count is given.
template <class T>
T* Take_counted(T** free_list, int32_t* count) {
  if (count) ++*count;
  return Take_record(free_list, &T::next);
}

// A copy of a node from a free list linked through next, with next cleared; counted when count is given.
template <class T>
T* Copy_recycled(const T* node, T** free_list, int32_t* count) {
  T* copy = Take_counted(free_list, count);
  *copy = *node;
  copy->next = nullptr;
  return copy;
}

// Puts a node on its free list (linked through next), counts it down when count is given and clears the
// caller's pointer; null does nothing.
template <class T>
void Recycle(T** node, T** free_list, int32_t* count) {
  if (!*node) return;
  Give_record(free_list, &T::next, *node);
  *node = nullptr;
  if (count) --*count;
}

// Frees a counted record with OVFree, counts it down and clears the caller's pointer; null does nothing.
template <class T>
void Free_counted(T** record, int32_t* count) {
  if (!*record) return;
  OVFree(*record);
  *record = nullptr;
  --*count;
}

// Prints names[kind]; a kind outside 0..count-1 is error type 17.
void Write_kind_name(const char* const* names, int count, int kind);
