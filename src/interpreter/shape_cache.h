// The shape instance cache: for every shape (by its code data's object id), the objects already built and
// the parameter values each was built from, newest first. A shape called again with equal plain values is
// instanced from the cache instead of running its body. A parameter that holds a handle, memref or stack
// index can change behind the cache's back, so calls with one are never stored nor served.
#pragma once

#include <cstdint>

#include "interpreter/data.h"

struct object_decl_type;

// A copy of one parameter entry of a shape's frame; a list holds entries 1..n in order.
struct param_type {
  data_type data;    // the entry's kind and value
  param_type* next;  // the copy of the next entry
};

// One cached object of a shape.
struct inst_type {
  param_type* params;        // the parameter values it was built from
  object_decl_type* object;  // the object built
  inst_type* next;           // the next (older) entry of the same shape
};

// The list heads of 64 consecutive ids.
constexpr int32_t kInstBlockSize = 64;

// A block of the index.
struct inst_block_type {
  inst_type* heads[kInstBlockSize];  // the entries of ids 64k + 1 .. 64k + 64
  inst_block_type* next;             // the next block
};

// The index: the blocks and the number of ids they cover (a multiple of 64).
extern inst_block_type* first_inst_block_ptr;
extern inst_block_type* last_inst_block_ptr;
extern int32_t number_of_entries;

// Empties the cache, as at the start of a run (an earlier run's records are freed).
void Init_params();

// A new block of 64 empty heads.
inst_block_type* New_inst_block();

// Locates an id: its block (null beyond the index) and its slot from 1 (0 beyond the index).
void Index_inst_list(int32_t id, inst_block_type** block, int32_t* slot);

// A new list holding copies of entries 1..count of the current frame.
param_type* Get_params(int32_t count);

// Whether a copy in the list is a stack index, a handle or a memref.
bool Found_externalities(const param_type* params);

// The newest cached object of the id whose parameters equal the current frame's first count entries, or
// null. Comparing an uninitialised value stops the run with "Cannot compare uninitialized data.".
object_decl_type* Find_method_inst_data(int32_t id, int32_t count);

// Stores an object with the parameters it was built from, which the cache then owns; a list holding a
// stack index, handle or memref is not stored (the caller keeps it).
void Add_method_inst_data(param_type* params, object_decl_type* object, int32_t id);

// Returns a list's copies to the free list and clears the caller's pointer.
void Free_params(param_type** params);

// Returns an entry's copies to the free list, frees the entry and clears the caller's pointer.
void Free_inst(inst_type** inst);

// Removes the entry of an object from the id's list.
void Free_method_inst_data(const object_decl_type* object, int32_t id);

// Drops every cached object of an id.
void Free_method_decl_data(int32_t id);
