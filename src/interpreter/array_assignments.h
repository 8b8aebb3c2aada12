// Whole-array assignments (from an array or from an array expression), struct assignments, and the fillers
// of new arrays from element lists.
//
// A nil destination array is created with the source's bounds; otherwise both sides must have the same
// length in every dimension. A struct assignment runs the copier statement of its type with the two
// instances bound to the copier's bases.
#pragma once

#include <cstdint>

#include "program/forward.h"

// Kinds 15-29: assigns the source subrange's elements to the destination's, dimension by dimension.
void Exec_array_assign(stmt_type* stmt);

// One dimension of an array assignment: checks that both lengths match (printing both ranges and stopping
// the run when not), then runs inner once per element, a further dimension or the element assignment.
void Exec_subarray_assign(array_subrange_type* lhs, array_subrange_type* rhs, stmt_type* inner);

// Kinds 31-45: assigns the elements of an array expression (an element list, rows nested as subarray
// expressions). The statement's rhs_array is the element target: an element_expr through which the element
// assignment reads the current element; an array expression given as such a wrapper is walked through it.
void Exec_array_expr_assign(stmt_type* stmt, expr_type* array_expression);

// One dimension of an array-expression assignment: the destination's dimension, the source's bounds and
// first element, the element target and the statement run per element.
void Exec_subarray_expr_assign(array_subrange_type* lhs, array_bounds_type* bounds, expr_type* first,
                               expr_type* target, stmt_type* inner);

// Marks, for a collection, what the running array assignments hold in their subrange bases: the sources'
// handles and the arrays or objects that hold the destinations.
void Touch_held_array_bases();

// Forgets the bases and element targets of assignments that a stopped run left running.
void Release_held_array_bases();

// Kind 47: binds the destination and the source to the copier of the struct type and runs it.
void Exec_struct_assign(stmt_type* stmt);

// Kind 48, a copier: the parent's copier on the same instances first, then the field assignments.
void Exec_struct_base_assign(stmt_type* stmt);

// Fill a new array's entries from an element list, from entry *index on, advancing *index past each
// element; a nested row recurses with the same filler and index.
void Set_boolean_elements(expr_type* elements, int32_t handle, long* index);
void Set_char_elements(expr_type* elements, int32_t handle, long* index);
void Set_byte_elements(expr_type* elements, int32_t handle, long* index);
void Set_short_elements(expr_type* elements, int32_t handle, long* index);
void Set_integer_elements(expr_type* elements, int32_t handle, long* index);
void Set_long_elements(expr_type* elements, int32_t handle, long* index);
void Set_scalar_elements(expr_type* elements, int32_t handle, long* index);
void Set_double_elements(expr_type* elements, int32_t handle, long* index);
void Set_complex_elements(expr_type* elements, int32_t handle, long* index);
void Set_vector_elements(expr_type* elements, int32_t handle, long* index);
void Set_array_elements(expr_type* elements, int32_t handle, long* index);
void Set_struct_elements(expr_type* elements, int32_t handle, long* index);
void Set_static_struct_elements(expr_type* elements, int32_t handle, long* index);
void Set_code_elements(expr_type* elements, int32_t handle, long* index);

// A reference element holds one entry, so only an address that takes one record (a variable of the data
// stack, or the nil reference) can be stored; an array element's or a field's address stops the run.
void Set_reference_elements(expr_type* elements, int32_t handle, long* index);
