// Proximity: the points of square and box bounds nearest to and farthest from the eye at the origin, by
// distance or by depth along a viewing direction.
//
// Corners are visited in index order with the last index fastest; a later corner replaces the choice only
// when strictly better, so ties keep the earlier corner. The nearest point may also be found by casting
// rays from the origin into the bounds' unit frame, since a face can come nearer than any corner.
#pragma once

#include "foundation/transform.h"
#include "foundation/vector.h"
#include "modeller/bounds.h"

// The corner nearest to (farthest from) the origin; *distance is its distance.
vector_type Closest_bounding_square_vertex(const vector_type square[2][2], float* distance);
vector_type Farthest_bounding_square_vertex(const vector_type square[2][2], float* distance);
vector_type Closest_bounding_box_vertex(const vector_type box[2][2][2], float* distance);
vector_type Farthest_bounding_box_vertex(const vector_type box[2][2][2], float* distance);

// The corner with the least (greatest) projection on the unit direction (a zero direction is z); *distance is
// the projection.
vector_type Closest_bounding_square_vertex_in_direction(const vector_type square[2][2], vector_type direction,
                                                        float* distance);
vector_type Farthest_bounding_square_vertex_in_direction(const vector_type square[2][2], vector_type direction,
                                                         float* distance);
vector_type Closest_bounding_box_vertex_in_direction(const vector_type box[2][2][2], vector_type direction,
                                                     float* distance);

// The corner whose projection exceeds the value already in *distance by the most, which becomes that
// projection; when none exceeds it, *distance is unchanged and the zero vector is returned.
vector_type Farthest_bounding_box_vertex_in_direction(const vector_type box[2][2][2], vector_type direction,
                                                      float* distance);

// The queries above for square or box bounds; other kinds give the zero vector and distance 0.
vector_type Closest_bounds_vertex(const bounding_type* bounds, float* distance);
vector_type Farthest_bounds_vertex(const bounding_type* bounds, float* distance);
vector_type Closest_bounds_vertex_in_direction(const bounding_type* bounds, vector_type direction, float* distance);
vector_type Farthest_bounds_vertex_in_direction(const bounding_type* bounds, vector_type direction, float* distance);

// The parameter at which the ray from the origin along direction, mapped by inverse into the bounds' unit
// frame, meets the cube -1..1 (its exit when it starts inside); 1e38 when it misses.
float Bounds_intersection(vector_type direction, const trans_type* inverse);

// The nearest point of the bounds along the viewing direction: the nearest corner by projection, or the
// point where the ray along the direction enters the bounds when that is nearer. trans maps the unit square
// or cube onto the bounds.
vector_type Closest_bounds_point_in_direction(const bounding_type* bounds, const trans_type* trans,
                                              vector_type direction, float* distance);

// The nearest point of the bounds to the origin, approximated by the corners and six rays along the axes of
// trans and their negations.
vector_type Closest_bounds_point(const bounding_type* bounds, const trans_type* trans, float* distance);
