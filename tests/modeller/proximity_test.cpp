// Proximity: nearest and farthest corners of bounds, by distance and by depth along a direction, and the
// nearest points found by rays into the bounds' unit frame.
#include <gtest/gtest.h>

#include <cmath>

#include "modeller/bounds.h"
#include "modeller/proximity.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::ModellerTest;

using Proximity = ModellerTest;

// Box bounds of the cube centre ± half sizes, with its transformation.
bounding_type Box_bounds(vector_type centre, vector_type half, trans_type* trans) {
  vector_type x{half.x, 0, 0}, y{0, half.y, 0}, z{0, 0, half.z};
  *trans = To_trans(&centre, &x, &y, &z);
  bounding_type bounds;
  Make_bounds(&bounds, box_bounds, trans);
  return bounds;
}

TEST_F(Proximity, CornersByDistance) {
  trans_type trans;
  bounding_type box = Box_bounds({0, 0, 5}, {1, 2, 3}, &trans);
  float distance = -1;
  EXPECT_EQ(Closest_bounds_vertex(&box, &distance), (vector_type{-1, -2, 2}))
      << "four corners tie at the least distance; the first visited ([0][0][0]) wins";
  EXPECT_FLOAT_EQ(distance, 3.0f);
  EXPECT_EQ(Farthest_bounds_vertex(&box, &distance), (vector_type{-1, -2, 8}));
  EXPECT_FLOAT_EQ(distance, std::sqrt(69.0f));

  bounding_type square;
  vector_type origin{3, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  trans_type square_trans = To_trans(&origin, &x, &y, &z);
  Make_bounds(&square, square_bounds, &square_trans);
  EXPECT_EQ(Closest_bounds_vertex(&square, &distance), (vector_type{2, -1, 0}));
  EXPECT_FLOAT_EQ(distance, std::sqrt(5.0f));
  EXPECT_EQ(Farthest_bounding_square_vertex(square.square, &distance), (vector_type{4, -1, 0}));

  for (bounding_kind_type kind : {no_bounds, unbounded_plane, unbounded_solid}) {
    bounding_type other{};
    other.kind = kind;
    distance = 9;
    EXPECT_EQ(Closest_bounds_vertex(&other, &distance), zero_vector) << kind;
    EXPECT_EQ(distance, 0.0f) << kind;
    distance = 9;
    EXPECT_EQ(Farthest_bounds_vertex_in_direction(&other, x_vector, &distance), zero_vector) << kind;
    EXPECT_EQ(distance, 0.0f) << kind;
  }
}

TEST_F(Proximity, CornersByDepthAlongADirection) {
  trans_type trans;
  bounding_type box = Box_bounds({0, 0, 5}, {1, 2, 3}, &trans);
  float distance = 0;
  EXPECT_EQ(Closest_bounds_vertex_in_direction(&box, {0, 0, 7}, &distance), (vector_type{-1, -2, 2}));
  EXPECT_FLOAT_EQ(distance, 2.0f);
  EXPECT_EQ(Closest_bounds_vertex_in_direction(&box, zero_vector, &distance), (vector_type{-1, -2, 2}))
      << "a zero direction is z";
  EXPECT_FLOAT_EQ(distance, 2.0f);
  EXPECT_EQ(Closest_bounding_square_vertex_in_direction(box.box[0], {0, 3, 0}, &distance), (vector_type{-1, -2, 2}));
  EXPECT_FLOAT_EQ(distance, -2.0f);
  EXPECT_EQ(Farthest_bounding_square_vertex_in_direction(box.box[0], {0, 3, 0}, &distance), (vector_type{-1, 2, 2}));

  // The farthest corner of a box competes with the depth the caller already has.
  distance = 6;
  EXPECT_EQ(Farthest_bounds_vertex_in_direction(&box, z_vector, &distance), (vector_type{-1, -2, 8}));
  EXPECT_FLOAT_EQ(distance, 8.0f);
  distance = 100;
  EXPECT_EQ(Farthest_bounding_box_vertex_in_direction(box.box, z_vector, &distance), zero_vector);
  EXPECT_FLOAT_EQ(distance, 100.0f) << "no corner beyond it: unchanged";
}

TEST_F(Proximity, RaysIntoTheUnitCube) {
  trans_type trans, inverse;
  Box_bounds({0, 0, 5}, {1, 1, 1}, &trans);
  Inverse_trans(&inverse, &trans);
  EXPECT_FLOAT_EQ(Bounds_intersection(z_vector, &inverse), 4.0f) << "entering the near face";
  EXPECT_FLOAT_EQ(Bounds_intersection({0, 0, 2}, &inverse), 2.0f) << "in units of the direction";
  EXPECT_EQ(Bounds_intersection(x_vector, &inverse), 1e38f) << "a miss";
  EXPECT_EQ(Bounds_intersection(neg_z_vector, &inverse), 1e38f) << "behind the eye";
  Box_bounds({0.5f, 0, 0}, {1, 2, 2}, &trans);
  Inverse_trans(&inverse, &trans);
  EXPECT_FLOAT_EQ(Bounds_intersection(neg_x_vector, &inverse), 0.5f) << "from inside: the exit face";
  EXPECT_FLOAT_EQ(Bounds_intersection(x_vector, &inverse), 1.5f);
}

TEST_F(Proximity, NearestPoints) {
  // The eye inside a box: the nearest exit along an axis beats every corner.
  trans_type trans;
  bounding_type box = Box_bounds({0.5f, 0, 0}, {1, 1, 1}, &trans);
  float distance = 0;
  EXPECT_EQ(Closest_bounds_point(&box, &trans, &distance), (vector_type{-0.5f, 0, 0}));
  EXPECT_FLOAT_EQ(distance, 0.5f);
  // A box ahead: its nearest corner is nearer than any axis ray's hit.
  box = Box_bounds({3, 4, 5}, {1, 1, 1}, &trans);
  EXPECT_EQ(Closest_bounds_point(&box, &trans, &distance), (vector_type{2, 3, 4}));
  EXPECT_FLOAT_EQ(distance, std::sqrt(29.0f));

  // Along a direction the corner's depth stands unless the ray meets the frame nearer.
  EXPECT_EQ(Closest_bounds_point_in_direction(&box, &trans, {0, 0, 2}, &distance), (vector_type{2, 3, 4}));
  EXPECT_FLOAT_EQ(distance, 4.0f);
  trans_type near_trans;
  Box_bounds({0, 0, 2}, {1, 1, 1}, &near_trans);
  EXPECT_EQ(Closest_bounds_point_in_direction(&box, &near_trans, z_vector, &distance), (vector_type{0, 0, 1}))
      << "a frame whose face lies nearer than the corners' depth";
  EXPECT_FLOAT_EQ(distance, 1.0f);
}

}  // namespace
