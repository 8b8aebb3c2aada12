// Single records of the ray tracer made in memory from the allocation layer and released back to it.
#pragma once

#include <cstdint>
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

// Records handed out from blocks of 513, of which 512 are used and the last links the blocks.
constexpr int kBlockRecords = 513;
constexpr int kUsedRecords = 512;

// A family of small records handed out from blocks; recycled records go to the free list.
template <class T>
struct record_pool_type {
  T* free_list;   // recycled records
  T* block;       // the current block
  int32_t used;   // records handed out from blocks so far
};

// A cleared record from the free list or the current block.
template <class T>
T* Pool_record(record_pool_type<T>* pool) {
  if (T* record = pool->free_list) {
    pool->free_list = record->next;
    *record = T{};
    return record;
  }
  if (pool->used % kUsedRecords == 0) {
    T* block = static_cast<T*>(OVCalloc(kBlockRecords, sizeof(T)));
    Check_allocation(block, __FILE__, __LINE__);
    block[kUsedRecords].next = pool->block;  // the unused record chains the blocks
    pool->block = block;
  }
  return &pool->block[pool->used++ % kUsedRecords];
}

// Puts one record on the pool's free list.
template <class T>
void Recycle_record(record_pool_type<T>* pool, T* record) {
  record->next = pool->free_list;
  pool->free_list = record;
}

// Puts every record of a list linked through next on the pool's free list and clears the list.
template <class T>
void Recycle_list(record_pool_type<T>* pool, T** list) {
  while (T* record = *list) {
    *list = record->next;
    Recycle_record(pool, record);
  }
}

// Releases every block and empties the pool.
template <class T>
void Release_pool(record_pool_type<T>* pool) {
  while (T* block = pool->block) {
    pool->block = block[kUsedRecords].next;
    OVFree(block);
  }
  *pool = record_pool_type<T>{};
}
