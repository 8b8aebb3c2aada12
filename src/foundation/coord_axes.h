// Coordinate frames: a transformation kept with its inverse, and the maps into and out of a frame.
//
// Each axis of both transformations carries a code that says which of its components can be non-zero,
// so that frames aligned with the coordinate axes cost a third of the multiplications. A frame is always
// built by Trans_to_axes, which keeps the codes in step with the axes.
#pragma once

#include <cstdint>

#include "foundation/transform.h"

// Which components of a frame axis can be non-zero.
enum axis_code_type : int32_t {
  kAxisGeneral = 0,  // any axis: all three products are needed
  kAxisAlongX = 1,   // y = z = 0 (the zero axis too): only the x product
  kAxisAlongY = 2,   // x = z = 0, y ≠ 0: only the y product
  kAxisAlongZ = 3,   // x = y = 0, z ≠ 0: only the z product
};

// A coordinate frame.
struct coord_axes_type {
  trans_type trans;                 // from the frame's local coordinates to the outer ones
  trans_type inverse;               // from the outer coordinates into the frame
  axis_code_type trans_codes[3];    // codes of trans's x, y and z axes
  axis_code_type inverse_codes[3];  // codes of inverse's x, y and z axes
};

static_assert(sizeof(axis_code_type) == 4 && sizeof(coord_axes_type) == 120);

// The identity frame: Trans_to_axes of unit_trans.
inline constexpr coord_axes_type unit_axes{unit_trans,
                                           unit_trans,
                                           {kAxisAlongX, kAxisAlongY, kAxisAlongZ},
                                           {kAxisAlongX, kAxisAlongY, kAxisAlongZ}};

// The constants are compile-time values; runs the vector and transformation start-up steps.
void Init_coord_axes();

// The axis code of a vector.
axis_code_type Axis_code(vector_type axis);

// axes := the frame of t, with t's inverse and the six axis codes. t may lie inside axes.
void Trans_to_axes(coord_axes_type* axes, const trans_type* t);

// The frame's transformation (local to outer).
trans_type Axes_to_trans(const coord_axes_type& axes);

// The frame with its transformation and inverse swapped.
coord_axes_type Inverse_axes(const coord_axes_type& axes);

// The frame of the transformation of normals under axes' transformation.
coord_axes_type Normal_axes(const coord_axes_type& axes);

// Reports an axis code out of range, an impossible case.
void Bad_axis_code();

// sum + component·axis, with only the products that the axis code leaves; a zero component adds nothing.
// Inline, with the maps below: the ray tracer maps every ray into every object it tests.
inline vector_type Add_axis_product(vector_type sum, float component, vector_type axis, axis_code_type code) {
  if (component == 0.0f) return sum;
  switch (code) {
    case kAxisGeneral:
      return sum + axis * component;
    case kAxisAlongX:
      sum.x += axis.x * component;
      return sum;
    case kAxisAlongY:
      sum.y += axis.y * component;
      return sum;
    case kAxisAlongZ:
      sum.z += axis.z * component;
      return sum;
  }
  Bad_axis_code();
  return sum;
}

// start + t's axes weighted by v's components, through the codes.
inline vector_type Map_coded(vector_type start, vector_type v, const trans_type& t, const axis_code_type codes[3]) {
  vector_type sum = Add_axis_product(start, v.x, t.x_axis, codes[0]);
  sum = Add_axis_product(sum, v.y, t.y_axis, codes[1]);
  return Add_axis_product(sum, v.z, t.z_axis, codes[2]);
}

// A point or a direction out of the frame's local coordinates (through trans) or into them (through inverse).
inline vector_type Point_from(vector_type p, const coord_axes_type& a) {
  return Map_coded(a.trans.origin, p, a.trans, a.trans_codes);
}
inline vector_type Vector_from(vector_type d, const coord_axes_type& a) {
  return Map_coded(zero_vector, d, a.trans, a.trans_codes);
}
inline vector_type Point_to(vector_type p, const coord_axes_type& a) {
  return Map_coded(a.inverse.origin, p, a.inverse, a.inverse_codes);
}
inline vector_type Vector_to(vector_type d, const coord_axes_type& a) {
  return Map_coded(zero_vector, d, a.inverse, a.inverse_codes);
}

// Maps a point or a direction out of the frame's local coordinates (through trans).
inline void Transform_point_from_axes(vector_type* point, const coord_axes_type* axes) {
  *point = Point_from(*point, *axes);
}
inline void Transform_vector_from_axes(vector_type* direction, const coord_axes_type* axes) {
  *direction = Vector_from(*direction, *axes);
}

// Maps a point or a direction into the frame's local coordinates (through inverse).
inline void Transform_point_to_axes(vector_type* point, const coord_axes_type* axes) {
  *point = Point_to(*point, *axes);
}
inline void Transform_vector_to_axes(vector_type* direction, const coord_axes_type* axes) {
  *direction = Vector_to(*direction, *axes);
}

// Maps a ray out of or into the frame: its origin as a point, its direction as a direction.
inline void Transform_ray_from_axes(ray_type* ray, const coord_axes_type* axes) {
  *ray = {Point_from(ray->origin, *axes), Vector_from(ray->direction, *axes)};
}
inline void Transform_ray_to_axes(ray_type* ray, const coord_axes_type* axes) {
  *ray = {Point_to(ray->origin, *axes), Vector_to(ray->direction, *axes)};
}

// Maps a transformation out of or into the frame: its origin as a point, its axes as directions.
void Transform_trans_from_axes(trans_type* t, const coord_axes_type* axes);
void Transform_trans_to_axes(trans_type* t, const coord_axes_type* axes);

// Maps both tangents of a binormal into the frame, as directions.
void Transform_binormal_to_axes(binormal_type* b, const coord_axes_type* axes);

// Maps a's transformation out of frame b and rebuilds a (inverse and codes) from it.
void Transform_axes_from_axes(coord_axes_type* a, const coord_axes_type* b);

// Maps a's transformation into frame b and rebuilds a (inverse and codes) from it.
void Transform_axes_to_axes(coord_axes_type* a, const coord_axes_type* b);

// Debug print of a frame: a header, then Write_trans of its transformation.
void Write_axes(const coord_axes_type& axes);
