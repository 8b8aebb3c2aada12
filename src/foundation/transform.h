// Affine transformations: building, composing, inverting and applying them to points and rays.
//
// A trans_type maps a point p to origin + x_axis·p.x + y_axis·p.y + z_axis·p.z and a direction d to
// x_axis·d.x + y_axis·d.y + z_axis·d.z. Functions that write through a pointer accept output storage that
// is also an input.
#pragma once

#include "foundation/vector.h"

// An affine transformation: twelve floats, origin first.
struct trans_type {
  vector_type origin;  // where the local origin lands
  vector_type x_axis;  // image of the local x direction
  vector_type y_axis;  // image of the local y direction
  vector_type z_axis;  // image of the local z direction
};

static_assert(sizeof(trans_type) == 48);

// All twelve values 0.
inline constexpr trans_type null_trans{zero_vector, zero_vector, zero_vector, zero_vector};

// The identity.
inline constexpr trans_type unit_trans{zero_vector, x_vector, y_vector, z_vector};

// The constants above are compile-time values; kept as a step of the start-up order.
void Init_transform();

// The transformation of an origin and three axes.
trans_type To_trans(const vector_type* origin, const vector_type* x_axis, const vector_type* y_axis,
                    const vector_type* z_axis);

// Maps a point through t.
void Transform_point(vector_type* point, const trans_type* t);

// Maps a ray through t: its origin as a point, its direction as a direction.
void Transform_ray(ray_type* ray, const trans_type* t);

// Makes a the transformation that applies the old a first and then b.
void Transform_trans(trans_type* a, const trans_type* b);

// out := the inverse of t. Zero axes are first replaced by the cross product of the other two; a
// singular t yields its undivided adjugate.
void Inverse_trans(trans_type* out, const trans_type* t);

// out := the transformation of normals under t: origin zero, axes y × z, z × x, x × y (each kept as t's
// own axis where the product is zero), not normalised.
void Normal_trans(trans_type* out, const trans_type* t);

// The transformation of normals under t, as a value.
trans_type Normal_trans(const trans_type* t);

// Replaces t by its transformation of normals.
void NormalInPlace_trans(trans_type* t);

// True when all twelve values are equal (a value that is not a number never is).
bool Equal_trans(const trans_type* a, const trans_type* b);

// A frame at origin whose z axis is direction (unnormalised) and whose x and y axes are unit vectors
// perpendicular to it; a zero direction gives the x and y unit axes and a z axis of 1e-6.
trans_type Vector_to_trans(const vector_type* origin, const vector_type* direction);

// Debug print of a transformation: prints nothing.
void Write_trans(const trans_type& t);
