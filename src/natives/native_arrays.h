// Reading the applet arrays that shape natives take: counts per dimension and elements in storage order,
// from the first element on, through the runtime's checked readers (an element of the wrong kind or past
// the array's end stops the run). A nil handle is an array of no elements and no dimensions.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// The number of dimensions of an array; 0 for nil.
int32_t Array_dimensions(int32_t h);

// The element count of dimension k (from 0); 0 for nil and for a dimension the array does not have. A
// negative count (an array of two such dimensions) stops the run.
int32_t Array_count(int32_t h, int32_t k);

// Element i (from 0, in storage order) of an array of vectors, scalars, integers or handles.
vector_type Vector_element(int32_t h, int64_t i);
float Scalar_element(int32_t h, int64_t i);
int32_t Integer_element(int32_t h, int64_t i);
int32_t Handle_element(int32_t h, int64_t i);
