// Axis-aligned extent boxes: six floats x min, x max, y min, y max, z min, z max.
//
// A box is empty when some minimum exceeds its maximum; the empty box is (1e38, -1e38) on every axis.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform.h"
#include "foundation/vector.h"

// The sides of an extent box, in storage order; opposite sides pair 0/1, 2/3, 4/5.
enum extent_type : int32_t {
  x_min_extent = 0,  // smallest x
  x_max_extent = 1,  // largest x
  y_min_extent = 2,  // smallest y
  y_max_extent = 3,  // largest y
  z_min_extent = 4,  // smallest z
  z_max_extent = 5,  // largest z
};

// Floats per extent box.
constexpr int kExtentBoxSize = 6;

// The box of all zeros and the box -1..1 on every axis, set by Init_extents.
extern float zero_extent_box[kExtentBoxSize];
extern float unit_extent_box[kExtentBoxSize];

// Sets zero_extent_box and unit_extent_box.
void Init_extents();

// Makes the box empty.
void Init_extent_box(float* box);

// Grows the box to hold the point (the first point of an empty box sets both ends).
void Extend_extent_box_to_point(float* box, vector_type point);

// Grows the box to hold another box; an empty other changes nothing.
void Extend_extent_box_to_extent_box(float* box, const float* other);

// True when the box is empty.
bool Null_extent_box(const float* box);

// The box's centre and its sizes along x, y and z. The centre is inline: octree descents ask it at every level.
inline vector_type Extent_box_center(const float* box) {
  return {(box[0] + box[1]) * 0.5f, (box[2] + box[3]) * 0.5f, (box[4] + box[5]) * 0.5f};
}
vector_type Extent_box_dimensions(const float* box);

// True when the boxes are apart on some axis (touching boxes are not).
bool Disjoint_extent_boxes(const float* a, const float* b);

// True when the point lies inside or on the box.
bool Point_in_extent_box(vector_type point, const float* box);

// The side facing the given one; another value is an impossible case.
extent_type Opposite_extent(extent_type side);

// The map of the cube -1..1 onto the box (null_trans for an empty box).
void Extent_box_trans(trans_type* out, const float* box);

// The smallest positive distance, in units of the ray's direction, at which the ray meets a face of the
// box within its bounds; 1e38 when it meets none.
float Extent_box_intersection(const ray_type* ray, const float* box);

// True when the segment from a to b crosses a face of the box.
bool Line_in_extent_box(vector_type a, vector_type b, const float* box);

// True when the plane z = 0 of the frame cuts the box (corners on both sides).
bool Plane_in_extent_box(const coord_axes_type* axes, const float* box);
