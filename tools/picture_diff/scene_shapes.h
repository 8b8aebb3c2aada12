// The primitives of generated scenes: each kind's native arguments, made at about unit size around the origin
// (the shape's transformation gives it its size and place), always valid for the native.
#pragma once

#include <vector>

#include "scene.h"
#include "scene_random.h"

namespace picture_diff {

// The kind's name as the natives know it ("sphere", "bicubic_patch" ...).
const char* Shape_name(shape_kind_type kind);

// A primitive of that kind with random arguments. Sweeps are cut now and then.
shape_type Make_shape(shape_kind_type kind, random_type* random);

// Whether a kind encloses the origin of its arguments (a camera placed there is inside it).
bool Encloses_origin(const shape_kind_type kind);

// Argument makers.
argument_type Vector_argument(vector_type v);
argument_type Scalar_argument(double value);
argument_type Boolean_argument(bool value);
argument_type Integer_argument(int value);
argument_type Vector_array_argument(const std::vector<vector_type>& vectors, std::vector<int> dims = {});
argument_type Scalar_array_argument(const std::vector<double>& values, std::vector<int> dims = {});
argument_type Integer_array_argument(const std::vector<int>& values, std::vector<int> dims = {});
argument_type Nil_array_argument();

}  // namespace picture_diff
