// Memrefs: numbered slots that own the fields of the applet's structs and objects, reclaimed by a
// mark-and-sweep collector whose roots are the data stack and the operand stack.
//
// Slot 0 is never handed out, so memref 0 is the nil struct or object. A slot is free exactly when its
// size is 0; fields are numbered from 1. An object holds its type in field 1 (a type record). Copies of a
// memref number are not counted: a memref lives until a collection finds no path to it from the roots.
#pragma once

#include <cstdint>

#include "interpreter/data.h"

// One slot of the table.
struct memref_entry_type {
  data_type* data;  // the owned fields; null in a free slot
  int32_t size;     // the number of fields; 0 in a free slot
  bool touched;     // the collector's mark
};

// The table of MaxMemrefs slots.
extern memref_entry_type* memrefs;

// The number of slots: 64 at start; a full table grows to old * 110 / 100 + 64.
extern int32_t MaxMemrefs;

// The slot of the latest allocation; 1 at start.
extern int32_t memref_index;

// Frees any previous table with the fields of its memrefs, then makes 64 empty slots.
void Init_memrefs();

// Frees the table with the fields of every memref still in it (no destructors run).
void Free_memrefs();

// A new memref of n uninitialised fields (an empty struct gets one field, so that its slot is in use).
// New memrefs start marked, so that a sweep in progress keeps them.
int32_t New_memref(long n);

// The slow path of New_memref: a search, then one collection, then growth.
int32_t New_memref_search(long n);

// Returns m after checking that it is nil or in use.
int32_t Clone_memref(int32_t m);

// Drops the references that the fields of a memref in use hold to handles (arrays, and the arrays of
// stored element addresses) and makes those fields uninitialised.
void Release_memref_handles(int32_t m);

// Clears *m; the object lives on until a collection finds it unreachable.
void Free_memref(int32_t* m);

// Runs the object's abstract destructor, releases the handles its fields hold, frees the fields and
// clears *m.
void Deallocate_memref(int32_t* m);

// Marks the objects whose destructors are running, and what they reach (a collection's roots).
void Touch_destroyed_memrefs();

// The number of fields.
int32_t Get_memref_size(int32_t m);

// Reallocates to n fields; fields beyond the old size are uninitialised.
void Resize_memref(int32_t m, long n);

// Write and read field i.
void Set_memref_data(int32_t m, long i, data_type data);
data_type Get_memref_data(int32_t m, long i);

// Marks a memref and, once, everything its fields hold.
void Touch_memref(int32_t m);

// One collection: clear the marks, mark from both stacks, destroy every unmarked memref in slot order.
void Collect_garbage();
