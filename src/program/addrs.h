// Addresses of data entries anywhere in the runtime: data stack, heap, array handle or memref.
#pragma once

#include "program/forward.h"

// The kinds of address.
enum addr_kind_type : int32_t {
  stack_addr = 0,   // index is a data-stack index
  heap_addr = 1,    // index is a heap index
  handle_addr = 2,  // index is a handle, offset the entry within its array
  memref_addr = 3,  // index is a memref, offset the entry within its object
};

// One data entry. Addresses are passed and returned by value.
struct addr_type {
  addr_kind_type kind;  // the kind
  int32_t index;        // a data-stack index, heap index, handle or memref, by kind
  int32_t offset;       // handle and memref addresses: the entry within the storage
};

// Sets the kind and clears index (and offset for handle and memref addresses); another kind is error 17.
void Init_addr(addr_type* addr, addr_kind_type kind);

// Addresses of a data-stack or heap index.
addr_type Stack_index_to_addr(int32_t index);
addr_type Heap_index_to_addr(int32_t index);

// Addresses of the first entry of a handle's or memref's storage.
addr_type Handle_to_addr(int32_t handle);
addr_type Memref_to_addr(int32_t memref);

// Addresses of entry offset of a handle's or memref's storage.
addr_type Handle_addr_to_addr(int32_t handle, int32_t offset);
addr_type Memref_addr_to_addr(int32_t memref, int32_t offset);

// The index of an address of the matching kind; another kind is error type 10 and gives 0.
int32_t Addr_to_stack_index(addr_type addr);
int32_t Addr_to_heap_index(addr_type addr);
int32_t Addr_to_handle(addr_type addr);
int32_t Addr_to_memref(addr_type addr);

// The handle or memref of an address of the matching kind, with its offset; another kind is error type 10
// and gives 0 with offset 0.
int32_t Addr_to_handle_addr(addr_type addr, int32_t* offset);
int32_t Addr_to_memref_addr(addr_type addr, int32_t* offset);

// The address n entries further on: stack and heap addresses move their index, handle and memref
// addresses their offset; another kind is error type 17.
addr_type Get_offset_addr(addr_type addr, int32_t n);

// Whether two addresses name the same entry; different kinds are not equal; another kind is error type 17.
bool Equal_addrs(addr_type a, addr_type b);
