// Array and struct assignments, and the fillers of new arrays from element lists.
#pragma once

#include <cstdint>

#include "program/forward.h"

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
void Set_reference_elements(expr_type* elements, int32_t handle, long* index);
