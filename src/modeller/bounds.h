// Bounds of primitives: the corners of the unit square or unit cube carried through a transformation.
//
// Corner [i][j] (square) or [i][j][k] (box) is origin ± x axis ± y axis (± z axis), index 0 taking the
// minus sign and 1 the plus sign, so the corners stay tight under rotation.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform.h"
#include "foundation/vector.h"

// What a primitive's bounds are.
enum bounding_kind_type : int32_t {
  no_bounds = 0,        // nothing to bound; no corners
  square_bounds = 1,    // a flat primitive: four corners
  box_bounds = 2,       // a solid: eight corners
  unbounded_plane = 3,  // an infinite plane; no corners
  unbounded_solid = 4,  // an infinite solid; no corners
};

// The bounds of a primitive.
struct bounding_type {
  bounding_kind_type kind;         // which corners are valid
  union {
    vector_type square[2][2];      // square_bounds: corner [i][j]
    vector_type box[2][2][2];      // box_bounds: corner [i][j][k]
  };
};

// Stores the kind and, for squares and boxes, the corners of trans; a kind above 4 is an impossible case.
void Make_bounds(bounding_type* bounds, bounding_kind_type kind, const trans_type* trans);

// The corners origin ± axes of a transformation.
void Make_bounding_square_from_trans(vector_type square[2][2], const trans_type* trans);
void Make_bounding_box_from_trans(vector_type box[2][2][2], const trans_type* trans);

// Corner [i][j][k] = (extent side i, side 2 + j, side 4 + k).
void Make_bounding_box_from_extent_box(vector_type box[2][2][2], const float* extent);

// The finite kind of an unbounded one (plane to square, solid to box); others unchanged.
bounding_kind_type To_finite_bounding_kind(bounding_kind_type kind);

// The transformation whose unit square or cube gives the corners; null_trans for kinds without corners.
trans_type Bounds_to_trans(const bounding_type* bounds);

// Map every corner of square or box bounds; other kinds are unchanged.
void Transform_bounds(bounding_type* bounds, const trans_type* trans);
void Transform_bounds_from_axes(bounding_type* bounds, const coord_axes_type* axes);
void Transform_bounds_to_axes(bounding_type* bounds, const coord_axes_type* axes);

// Map the corners of a bare square or box.
void Transform_bounding_square(vector_type square[2][2], const trans_type* trans);
void Transform_bounding_square_from_axes(vector_type square[2][2], const coord_axes_type* axes);
void Transform_bounding_square_to_axes(vector_type square[2][2], const coord_axes_type* axes);
void Transform_bounding_box(vector_type box[2][2][2], const trans_type* trans);
void Transform_bounding_box_from_axes(vector_type box[2][2][2], const coord_axes_type* axes);
void Transform_bounding_box_to_axes(vector_type box[2][2][2], const coord_axes_type* axes);

// Grow an extent box by the corners; bounds without corners change nothing.
void Extend_extent_box_to_bounding_square(float* extent, const vector_type square[2][2]);
void Extend_extent_box_to_bounding_box(float* extent, const vector_type box[2][2][2]);
void Extend_extent_box_to_bounds(float* extent, const bounding_type* bounds);

// Whether the bounds may reach into the box; axes is the bounds' own frame.
bool Bounds_in_extent_box(const bounding_type* bounds, const coord_axes_type* axes, const float* extent);

// Whether every side of the box has some corner strictly beyond it (always for unbounded kinds).
bool Bounds_surround_extent_box(const bounding_type* bounds, const float* extent);
