// Extent boxes: growing, testing, the box transformation and the face intersections.
#include <gtest/gtest.h>

#include "modeller/extents.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;

using Extents = ModellerTest;

// Sides are stored in min, max pairs per axis, so an even index is a minimum and an odd one a
// maximum.
TEST_F(Extents, ConstantBoxes) {
  for (int side = 0; side < kExtentBoxSize; ++side) {
    EXPECT_EQ(zero_extent_box[side], 0.0f);
    EXPECT_EQ(unit_extent_box[side], side % 2 ? 1.0f : -1.0f);
  }
}

// An empty box is inverted, with its minimum at 1e38 and its maximum at -1e38, so the first point
// added must become both. The box is then carried through each step, and every expected array
// builds on the one before.
TEST_F(Extents, GrowingFromEmpty) {
  float box[6];
  Init_extent_box(box);
  EXPECT_TRUE(Null_extent_box(box));
  EXPECT_EQ(box[0], 1e38f);
  EXPECT_EQ(box[1], -1e38f);
  Extend_extent_box_to_point(box, {1, 2, 3});
  EXPECT_FALSE(Null_extent_box(box));
  const float single[6] = {1, 1, 2, 2, 3, 3};
  for (int side = 0; side < 6; ++side) EXPECT_EQ(box[side], single[side]) << side;
  // The point lowers the x minimum to -1 and raises the y maximum to 5, while z stays at 3..3, so
  // a box of no thickness is still not empty.
  Extend_extent_box_to_point(box, {-1, 5, 3});
  const float grown[6] = {-1, 1, 2, 5, 3, 3};
  for (int side = 0; side < 6; ++side) EXPECT_EQ(box[side], grown[side]) << side;

  float empty[6];
  Init_extent_box(empty);
  Extend_extent_box_to_extent_box(box, empty);
  for (int side = 0; side < 6; ++side) EXPECT_EQ(box[side], grown[side]) << "an empty box adds nothing";
  const float other[6] = {0, 4, -2, 0, 3, 7};
  Extend_extent_box_to_extent_box(box, other);
  const float both[6] = {-1, 4, -2, 5, 3, 7};
  for (int side = 0; side < 6; ++side) EXPECT_EQ(box[side], both[side]) << side;
  // The centre is the mean of each pair, for x (-1 + 4) / 2 = 1.5, and the dimensions are the
  // differences, for y 5 - -2 = 7.
  EXPECT_EQ(Extent_box_center(both), (vector_type{1.5f, 1.5f, 5}));
  EXPECT_EQ(Extent_box_dimensions(both), (vector_type{5, 7, 4}));
}

TEST_F(Extents, ContainmentAndDisjointness) {
  const float a[6] = {0, 1, 0, 1, 0, 1};
  const float touching[6] = {1, 2, 0, 1, 0, 1};
  const float apart[6] = {0, 1, 1.001f, 2, 0, 1};
  EXPECT_FALSE(Disjoint_extent_boxes(a, touching)) << "touching boxes are not disjoint";
  EXPECT_TRUE(Disjoint_extent_boxes(a, apart));
  EXPECT_TRUE(Disjoint_extent_boxes(apart, a));
  EXPECT_TRUE(Point_in_extent_box({1, 0, 0.5f}, a)) << "the boundary counts";
  EXPECT_FALSE(Point_in_extent_box({1, 0, 1.0001f}, a));
}

TEST_F(Extents, OppositeSides) {
  EXPECT_EQ(Opposite_extent(x_min_extent), x_max_extent);
  EXPECT_EQ(Opposite_extent(x_max_extent), x_min_extent);
  EXPECT_EQ(Opposite_extent(y_min_extent), y_max_extent);
  EXPECT_EQ(Opposite_extent(z_max_extent), z_min_extent);
  // Six is one past the last valid side, so the cast forces the error path.
  EXPECT_NE(Error_text([] { Opposite_extent(extent_type(6)); }).find("bad case"), std::string::npos);
}

// The origin is the box centre and each axis is half the box size, so x from 2 to 4 gives origin 3
// and axis length 1, and a cube corner at x = 1 lands on 3 + 1 = 4.
TEST_F(Extents, BoxTransformationMapsTheUnitCube) {
  const float box[6] = {2, 4, 0, 2, -1, 1};
  trans_type trans;
  Extent_box_trans(&trans, box);
  EXPECT_EQ(trans.origin, (vector_type{3, 1, 0}));
  EXPECT_EQ(trans.x_axis, x_vector);
  EXPECT_EQ(trans.y_axis, y_vector);
  EXPECT_EQ(trans.z_axis, z_vector);
  // With y running from 1 to 1 the half size is 0, so that axis collapses to zero and the
  // transformation cannot be inverted.
  const float flat[6] = {0, 4, 1, 1, 0, 2};
  Extent_box_trans(&trans, flat);
  EXPECT_EQ(trans.x_axis, (vector_type{2, 0, 0}));
  EXPECT_EQ(trans.y_axis, zero_vector);
  float empty[6];
  Init_extent_box(empty);
  Extent_box_trans(&trans, empty);
  EXPECT_TRUE(Equal_trans(&trans, &null_trans));
}

TEST_F(Extents, RaysMeetTheNearestFaceAhead) {
  const float box[6] = {0, 1, 0, 1, 0, 1};
  // The face x = 0 is one unit ahead and the direction is two units long, so the answer is 1 / 2.
  ray_type ray{{-1, 0.5f, 0.5f}, {2, 0, 0}};
  EXPECT_FLOAT_EQ(Extent_box_intersection(&ray, box), 0.5f) << "in units of the direction";
  ray = {{0, 0.5f, 0.5f}, {1, 0, 0}};
  EXPECT_FLOAT_EQ(Extent_box_intersection(&ray, box), 1.0f) << "a ray leaving a face does not hit it";
  // At y = 2 and parallel to x the ray misses every face, and 1e38 is the value that reports no
  // hit.
  ray = {{-1, 2, 0.5f}, {1, 0, 0}};
  EXPECT_EQ(Extent_box_intersection(&ray, box), 1e38f);
  // The ray reaches x = 0 and y = 0 at the same parameter 1, so the point lies exactly on the rim
  // of two faces and must not slip between them.
  ray = {{-1, -1, 0.5f}, {1, 1, 0}};
  EXPECT_FLOAT_EQ(Extent_box_intersection(&ray, box), 1.0f) << "through the edge";
  ray = {{0.5f, 0.5f, 0.5f}, {0, 0, -1}};
  EXPECT_FLOAT_EQ(Extent_box_intersection(&ray, box), 0.5f) << "from inside, the face ahead";
}

TEST_F(Extents, SegmentsMustCrossAFace) {
  const float box[6] = {0, 1, 0, 1, 0, 1};
  EXPECT_FALSE(Line_in_extent_box({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, box)) << "wholly inside";
  EXPECT_TRUE(Line_in_extent_box({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 3}, box)) << "leaving";
  EXPECT_TRUE(Line_in_extent_box({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, box)) << "passing through";
  // The carrying line would reach x = 0 at 2 / 1.5 = 1.33 segment lengths, so a hit past 1 must be
  // rejected.
  EXPECT_FALSE(Line_in_extent_box({-2, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, box)) << "short of the box";
  EXPECT_FALSE(Line_in_extent_box({-1, 2, 0.5f}, {2, 2, 0.5f}, box)) << "beside it";
}

// The plane is the x, y plane of the axes. A cut needs at least one corner strictly above it and
// one not above it.
TEST_F(Extents, PlanesCutBoxesWithCornersOnBothSides) {
  const float box[6] = {0, 1, 0, 1, 0, 1};
  coord_axes_type axes;
  trans_type through{{0, 0, 0.5f}, x_vector, y_vector, z_vector};
  Trans_to_axes(&axes, &through);
  EXPECT_TRUE(Plane_in_extent_box(&axes, box));
  trans_type below{{0, 0, -0.5f}, x_vector, y_vector, z_vector};
  Trans_to_axes(&axes, &below);
  EXPECT_FALSE(Plane_in_extent_box(&axes, box));
  // The corners at z = 0 are below and those at z = 1 are on the plane, so none is left above.
  trans_type touching{{0, 0, 1}, x_vector, y_vector, z_vector};
  Trans_to_axes(&axes, &touching);
  EXPECT_FALSE(Plane_in_extent_box(&axes, box)) << "corners on the plane count as below";
  // The z axis points along -x here, which makes the plane x = 0.5 and shows that the test follows
  // the axes rather than world z.
  trans_type tilted{{0.5f, 0.5f, 0.5f}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  Trans_to_axes(&axes, &tilted);
  EXPECT_TRUE(Plane_in_extent_box(&axes, box));
}

}  // namespace
