// Array nodes: per-dimension bounds, index lists and subranges, into which the interpreter writes values.
#pragma once

#include <string>

#include "program/forward.h"

// The bounds of one dimension.
struct array_bounds_type {
  expr_type* min_expr;       // the lower bound's expression; both null for constant bounds
  expr_type* max_expr;       // the upper bound's expression
  int32_t min;               // the constant lower bound, or the value last evaluated
  int32_t max;               // the constant upper bound, or the value last evaluated
  array_index_type* index;   // the open index linked to this dimension
  int32_t asm_index;         // the tree writer's number for this node; copied with the record
  array_bounds_type* next;   // the next dimension of the list
  array_bounds_type* prev;   // the previous dimension of the list
};

// The dimensions of an array.
struct array_bounds_list_type {
  int32_t count;             // the number of dimensions
  int32_t size;              // the element count, computed by Array_bounds_to_size
  array_bounds_type* head;   // the first dimension
  array_bounds_type* tail;   // the last dimension
  int32_t asm_index;         // the tree writer's number for this node; copied with the record
};

// One index of an element access or subrange.
struct array_index_type {
  expr_type* expr;             // the index expression; null for an open index over a subrange dimension
  int32_t value;               // the evaluated index
  array_bounds_type* bounds;   // the dimension linked to an open index
  int32_t asm_index;           // the tree writer's number for this node; copied with the record
  array_index_type* next;      // the next index of the list
  array_index_type* prev;      // the previous index of the list
};

// The indices of an element access or subrange.
struct array_index_list_type {
  int32_t count;            // the number of indices added
  int32_t max_count;        // the capacity given at creation
  array_index_type* head;   // the first index
  array_index_type* tail;   // the last index
  int32_t asm_index;        // the tree writer's number for this node; copied with the record
};

// One dimension of an array walked by an array assignment or a for-each loop.
struct array_subrange_type {
  expr_type* array_expr;       // the array's address expression; null for a subrange of a nested row
  expr_type* base_expr;        // the array_base expression that receives the array's address and handle
  array_bounds_type* bounds;   // the dimension walked
  int32_t dimension;           // the number of that dimension, when bounds come from the array itself
};

// Clears the counters of the five array families.
void Init_arrays();

// Zeroed records, counted; an index list with its capacity.
array_bounds_type* New_array_bounds();
array_bounds_list_type* New_array_bounds_list();
array_index_type* New_array_index();
array_index_list_type* New_array_index_list(int32_t max_count);
array_subrange_type* New_array_subrange();

// Zero existing records (an index list with its capacity).
void Init_array_bounds(array_bounds_type* bounds);
void Init_array_bounds_list(array_bounds_list_type* list);
void Init_array_index(array_index_type* index);
void Init_array_index_list(array_index_list_type* list, int32_t max_count);
void Init_array_subrange(array_subrange_type* subrange);

// One record copied, links cleared.
array_bounds_type* Copy_array_bounds(const array_bounds_type* bounds);
array_index_type* Copy_array_index(const array_index_type* index);
array_subrange_type* Copy_array_subrange(const array_subrange_type* subrange);

// The list header and copies of every element, in order, linked both ways (element pointers shared).
array_bounds_list_type* Copy_array_bounds_list(const array_bounds_list_type* list);
array_index_list_type* Copy_array_index_list(const array_index_list_type* list);

// Free one record (a list header alone) and clear the caller's pointer.
void Free_array_bounds(array_bounds_type** bounds);
void Free_array_bounds_list(array_bounds_list_type** list);
void Free_array_index(array_index_type** index);
void Free_array_index_list(array_index_list_type** list);
void Free_array_subrange(array_subrange_type** subrange);

// The number of records alive in each family.
int32_t Array_bounds_count();
int32_t Array_bounds_list_count();
int32_t Array_index_count();
int32_t Array_index_list_count();
int32_t Array_subrange_count();

// Appends a dimension and raises count.
void Add_array_bounds(array_bounds_list_type* list, array_bounds_type* bounds);

// Raises count and appends an index; beyond max_count it is error type 9 "too many array indices".
void Add_array_index(array_index_list_type* list, array_index_type* index);

// Makes an open index linked both ways with bounds, and appends bounds and index to their lists.
void Add_array_subrange(array_bounds_list_type* bounds_list, array_index_list_type* index_list,
                        array_bounds_type* bounds);

// Links the dimensions, in order, with the open indices, in order, until either list ends.
void Link_array_bounds_index_list(array_bounds_list_type* bounds_list, array_index_list_type* index_list);

// Copies min and max of each dimension; different counts are error type 9 "array bounds dimensions mismatch".
void Set_array_bounds_list(array_bounds_list_type* target, const array_bounds_list_type* source);

// Copies each index value; different counts are error type 9 "index list elements mismatch".
void Set_array_index_list(array_index_list_type* target, const array_index_list_type* source);

// The element count (product of max - min + 1), also stored in size; 0 for a null list. The product is
// computed in 64 bits: a negative extent or a count beyond 32 bits is error type 9 "array too large".
int32_t Array_bounds_to_size(array_bounds_list_type* list);

// "min..max", or the empty text for null bounds.
void Array_bounds_to_str(std::string* text, const array_bounds_type* bounds);

// "[" the dimensions separated by ", " "]", or the empty text for a null list.
void Array_bounds_list_to_str(std::string* text, const array_bounds_list_type* list);
