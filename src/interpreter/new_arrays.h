// The creation of arrays on the operand stack: from evaluated bounds, as row arrays, and from element lists.
//
// Each operation creates the array (nil when it has no elements), pushes its handle, which owns the
// reference of its creation, and then sets up the elements: number elements stay uninitialised, code
// elements become nil procedures (a null code and static link 0), reference elements nil references, array
// and struct elements the values of their element expression (or nil without one), and static struct
// elements are initialised in place. The handle is on the operand stack while elements are evaluated, so a
// collection meanwhile keeps what they hold.
#pragma once

#include <cstdint>

#include "program/forward.h"

// Arrays for evaluated bounds.
void Eval_new_boolean_array(array_bounds_list_type* bounds);
void Eval_new_char_array(array_bounds_list_type* bounds);
void Eval_new_byte_array(array_bounds_list_type* bounds);
void Eval_new_short_array(array_bounds_list_type* bounds);
void Eval_new_integer_array(array_bounds_list_type* bounds);
void Eval_new_long_array(array_bounds_list_type* bounds);
void Eval_new_scalar_array(array_bounds_list_type* bounds);
void Eval_new_double_array(array_bounds_list_type* bounds);
void Eval_new_complex_array(array_bounds_list_type* bounds);
void Eval_new_vector_array(array_bounds_list_type* bounds);
void Eval_new_code_array(array_bounds_list_type* bounds);
void Eval_new_reference_array(array_bounds_list_type* bounds);
void Eval_new_array_array(array_bounds_list_type* bounds, expr_type* element);
void Eval_new_struct_array(array_bounds_list_type* bounds, expr_type* element);
void Eval_new_static_struct_array(array_bounds_list_type* bounds, type_type* type, stmt_type* init);

// Row arrays for indices min to max.
void Eval_new_boolean_row_array(int32_t min, int32_t max);
void Eval_new_char_row_array(int32_t min, int32_t max);
void Eval_new_byte_row_array(int32_t min, int32_t max);
void Eval_new_short_row_array(int32_t min, int32_t max);
void Eval_new_integer_row_array(int32_t min, int32_t max);
void Eval_new_long_row_array(int32_t min, int32_t max);
void Eval_new_scalar_row_array(int32_t min, int32_t max);
void Eval_new_double_row_array(int32_t min, int32_t max);
void Eval_new_complex_row_array(int32_t min, int32_t max);
void Eval_new_vector_row_array(int32_t min, int32_t max);
void Eval_new_code_row_array(int32_t min, int32_t max);
void Eval_new_reference_row_array(int32_t min, int32_t max);
void Eval_new_array_row_array(int32_t min, int32_t max, expr_type* element);
void Eval_new_struct_row_array(int32_t min, int32_t max, expr_type* element);
void Eval_new_static_struct_row_array(int32_t min, int32_t max, type_type* type, stmt_type* init);

// Arrays for evaluated bounds filled from an element list (one struct value per static struct element).
void Eval_boolean_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_char_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_byte_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_short_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_integer_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_long_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_scalar_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_double_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_complex_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_vector_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_array_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_struct_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_static_struct_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_code_expr_array(array_bounds_list_type* bounds, expr_type* elements);
void Eval_reference_expr_array(array_bounds_list_type* bounds, expr_type* elements);
