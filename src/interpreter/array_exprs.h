// Array- and struct-valued expressions, the evaluation of bounds and subscripts, and the subranges on which
// whole-array assignments and for-each loops are built.
//
// A subrange walks one dimension of an array. Its base expression (an array_base node) carries, between
// the evaluation of the subrange and the matching release, the array's address (a destination) and its
// handle (a source, owning one reference).
#pragma once

#include <cstdint>

#include "program/addrs.h"
#include "program/forward.h"

// Pushes the handle an array expression gives, owning one reference.
void Eval_array(expr_type* e);

// Pushes the memref a struct or object expression gives.
void Eval_struct(expr_type* e);

// Evaluates the bound expressions a dimension has into its min and max.
void Eval_array_bounds(array_bounds_type* b);

// Evaluates every dimension of a list, first to last.
void Eval_array_bounds_list(array_bounds_list_type* l);

// Evaluates a subscript's expression into its value and returns it.
int32_t Eval_array_index(array_index_type* i);

// Evaluates every subscript of a list that has an expression, first to last, and stores the values once
// all are evaluated.
void Eval_array_index_list(array_index_list_type* l);

// Evaluates a dimension's bounds, taking the missing ones from dimension k of the array that base gives;
// starts the linked subscript at min and returns min. Absent bounds are internal error 10.
int32_t Eval_array_bounds_or_limits(array_bounds_type* b, expr_type* base, int32_t k);

// The base expression of a subrange; one that is not an array_base node is an impossible case.
expr_type* Subrange_base(const array_subrange_type* s);

// A destination subrange: stores the array's address (keeping its reference) and handle (without one) in
// the base expression, then evaluates the bounds; returns min.
int32_t Eval_array_subrange(array_subrange_type* s);

// A source subrange: stores the array's handle, with its reference, in the base expression, then
// evaluates the bounds; returns min.
int32_t Eval_array_value_subrange(array_subrange_type* s);

// Stores the array's handle, with its reference, in the base expression, and returns it.
int32_t Eval_subarray_subrange(array_subrange_type* s);

// What a subrange's nodes hold for the statement that walks it: the base expression's address and handle, the
// bounds and the running subscript. A statement that a call inside it enters again (a recursion) takes the
// state of its enclosing activation on entry and puts it back as it ends, so that each activation walks its
// own array.
struct subrange_state_type {
  addr_type addr;  // the base expression's address
  int32_t handle;  // the base expression's handle
  int32_t min;     // the bounds
  int32_t max;
  int32_t index;   // the running subscript's value
};
subrange_state_type Subrange_state(const array_subrange_type* s);
void Restore_subrange_state(array_subrange_type* s, const subrange_state_type& state);

// Release what a destination or a source subrange's base expression holds.
void Free_array_subrange_handle(array_subrange_type* s);
void Free_array_value_subrange_handle(array_subrange_type* s);

// Gives a destination dimension without a bound expression the length of the evaluated source range.
void Transfer_array_bounds(array_bounds_type* destination, array_bounds_type* source);

// The same for each dimension of the destination expression, the sources taken from first on and then
// from the bounds of the next expressions of the source's chain.
void Transfer_subrange_array_bounds(expr_type* destination, expr_type* source, array_bounds_type* first);

// Evaluates bounds or limits for count dimensions from first on, moving on to the next expression of e's
// chain (and to its dimension 0) when the bounds run out.
void Eval_array_subrange_limits(array_bounds_type* first, expr_type* e, int32_t count, int32_t k);
