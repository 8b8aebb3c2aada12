// Bounds: corners from transformations, their transforms, and the overlap tests (examples and seeded
// comparison with an independent separating-axis test and with sampled points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "modeller/bounds.h"
#include "modeller/extents.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;

using Bounds = ModellerTest;

// The axes are neither unit length nor perpendicular, so a swapped axis or a wrong sign changes
// the corners.
const trans_type kTilted{{1, 2, 3}, {1, 0.5f, 0}, {0, 2, 0.25f}, {0.1f, 0, 0.5f}};

// Each index picks the sign of one axis, in the order x, y, z: 0 subtracts it and 1 adds it.
// square[0][1] is (1, 2, 3) - (1, 0.5, 0) + (0, 2, 0.25) = (0, 3.5, 3.25); a square leaves the z
// axis out.
TEST_F(Bounds, CornersTakeMinusAtIndexZero) {
  bounding_type bounds;
  Make_bounds(&bounds, square_bounds, &kTilted);
  EXPECT_EQ(bounds.kind, square_bounds);
  EXPECT_EQ(bounds.square[0][1], kTilted.origin - kTilted.x_axis + kTilted.y_axis);
  EXPECT_EQ(bounds.square[1][0], kTilted.origin + kTilted.x_axis - kTilted.y_axis);
  Make_bounds(&bounds, box_bounds, &kTilted);
  EXPECT_EQ(bounds.box[1][0][1], kTilted.origin + kTilted.x_axis - kTilted.y_axis + kTilted.z_axis);
  EXPECT_EQ(bounds.box[0][0][0], kTilted.origin - kTilted.x_axis - kTilted.y_axis - kTilted.z_axis);
  Make_bounds(&bounds, unbounded_plane, &kTilted);
  EXPECT_EQ(bounds.kind, unbounded_plane);
  EXPECT_NE(Error_text([&] { Make_bounds(&bounds, bounding_kind_type(5), &kTilted); }).find("bad case"),
            std::string::npos);
  EXPECT_EQ(bounds.kind, 5) << "the kind is stored before the error";
}

TEST_F(Bounds, BoxFromExtentBox) {
  // The sides come in pairs, low then high, for x, y and z. Corner [1][0][1] takes high x, low y
  // and high z: (2, 3, 6).
  const float extent[6] = {1, 2, 3, 4, 5, 6};
  vector_type box[2][2][2];
  Make_bounding_box_from_extent_box(box, extent);
  EXPECT_EQ(box[0][0][0], (vector_type{1, 3, 5}));
  EXPECT_EQ(box[1][0][1], (vector_type{2, 3, 6}));
  EXPECT_EQ(box[0][1][1], (vector_type{1, 4, 6}));
}

// Each unbounded kind maps to the finite kind of the same dimension, and kinds that are not
// unbounded map to themselves.
TEST_F(Bounds, FiniteKinds) {
  EXPECT_EQ(To_finite_bounding_kind(unbounded_plane), square_bounds);
  EXPECT_EQ(To_finite_bounding_kind(unbounded_solid), box_bounds);
  EXPECT_EQ(To_finite_bounding_kind(no_bounds), no_bounds);
  EXPECT_EQ(To_finite_bounding_kind(box_bounds), box_bounds);
  EXPECT_NE(Error_text([] { To_finite_bounding_kind(bounding_kind_type(-1)); }).find("bad case"),
            std::string::npos);
}

// Compares by distance, since axes worked out from corners carry rounding error; a failure prints
// the first vector.
void Expect_near(vector_type a, vector_type b) { EXPECT_NEAR(Vector_length(a - b), 0.0f, 1e-5f) << a.x << " " << a.y << " " << a.z; }

// Corners are the origin plus or minus the axes, so half the difference between opposite corners
// gives an axis back.
TEST_F(Bounds, BoundsGiveBackTheirTransformation) {
  bounding_type bounds;
  Make_bounds(&bounds, box_bounds, &kTilted);
  trans_type back = Bounds_to_trans(&bounds);
  Expect_near(back.origin, kTilted.origin);
  Expect_near(back.x_axis, kTilted.x_axis);
  Expect_near(back.y_axis, kTilted.y_axis);
  Expect_near(back.z_axis, kTilted.z_axis);
  Make_bounds(&bounds, square_bounds, &kTilted);
  back = Bounds_to_trans(&bounds);
  Expect_near(back.x_axis, kTilted.x_axis);
  // A square stores nothing of the z axis it was made from. The one given back is the cross
  // product of the other two, here (0.125, -0.25, 2), not kTilted's.
  Expect_near(back.z_axis, Cross_product(kTilted.x_axis, kTilted.y_axis));
  // Without corners there is nothing to recover, and the result is null_trans.
  Make_bounds(&bounds, unbounded_solid, &kTilted);
  back = Bounds_to_trans(&bounds);
  EXPECT_TRUE(Equal_trans(&back, &null_trans));
}

TEST_F(Bounds, TransformsMoveEveryCorner) {
  bounding_type bounds;
  Make_bounds(&bounds, box_bounds, &unit_trans);
  trans_type shift{{10, 0, 0}, x_vector, y_vector, z_vector};
  Transform_bounds(&bounds, &shift);
  EXPECT_EQ(bounds.box[1][1][1], (vector_type{11, 1, 1}));
  coord_axes_type axes;
  Trans_to_axes(&axes, &shift);
  // Going to the shifted axes undoes the shift, so the box is back at -1 to 1; the call after it
  // goes the other way, and (-1, 1, -1) becomes (9, 1, -1).
  Transform_bounds_to_axes(&bounds, &axes);
  EXPECT_EQ(bounds.box[0][0][0], (vector_type{-1, -1, -1}));
  Transform_bounds_from_axes(&bounds, &axes);
  EXPECT_EQ(bounds.box[0][1][0], (vector_type{9, 1, -1}));
  vector_type square[2][2];
  Make_bounding_square_from_trans(square, &unit_trans);
  Transform_bounding_square(square, &shift);
  EXPECT_EQ(square[1][1], (vector_type{11, 1, 0}));
  Transform_bounding_square_to_axes(square, &axes);
  EXPECT_EQ(square[1][1], (vector_type{1, 1, 0}));
  bounding_type plane;
  plane.kind = unbounded_plane;
  // A marker in the corner storage: a transform that ignored the kind would turn it into (17, 7,
  // 7).
  plane.box[0][0][0] = {7, 7, 7};
  Transform_bounds(&plane, &shift);
  EXPECT_EQ(plane.box[0][0][0], (vector_type{7, 7, 7})) << "kinds without corners are unchanged";

  float extent[6];
  Init_extent_box(extent);
  Make_bounds(&bounds, square_bounds, &shift);
  Extend_extent_box_to_bounds(extent, &bounds);
  // The square lies at z = 0 and is shifted by 10 in x, so x runs from 9 to 11, y from -1 to 1,
  // and both z sides are 0.
  const float expected[6] = {9, 11, -1, 1, 0, 0};
  for (int side = 0; side < 6; ++side) EXPECT_EQ(extent[side], expected[side]) << side;
  Extend_extent_box_to_bounds(extent, &plane);
  EXPECT_EQ(extent[0], 9.0f);
}

TEST_F(Bounds, SurroundingNeedsCornersStrictlyBeyondEverySide) {
  const float extent[6] = {-1, 1, -1, 1, -1, 1};
  bounding_type bounds;
  Make_bounds(&bounds, box_bounds, &unit_trans);
  // The corners lie exactly on the sides at -1 and 1, and touching does not count as beyond.
  EXPECT_FALSE(Bounds_surround_extent_box(&bounds, extent)) << "equal boxes";
  trans_type larger{zero_vector, {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}};
  Make_bounds(&bounds, box_bounds, &larger);
  EXPECT_TRUE(Bounds_surround_extent_box(&bounds, extent));
  Make_bounds(&bounds, square_bounds, &larger);
  EXPECT_FALSE(Bounds_surround_extent_box(&bounds, extent)) << "a flat square has no corner beyond z";
  bounds.kind = no_bounds;
  EXPECT_FALSE(Bounds_surround_extent_box(&bounds, extent));
  // The flat square's corners are still stored and would fail again, so the kind alone decides
  // here.
  bounds.kind = unbounded_plane;
  EXPECT_TRUE(Bounds_surround_extent_box(&bounds, extent));
}

TEST_F(Bounds, OverlapExamples) {
  const float extent[6] = {0, 1, 0, 1, 0, 1};
  coord_axes_type axes;
  bounding_type bounds;
  // A square in the plane of the face z = 1, its corners outside the box but one edge crossing it.
  trans_type square{{0.5f, 1.5f, 1}, {1.5f, 0, 0}, {0, 1, 0}, z_vector};
  Make_bounds(&bounds, square_bounds, &square);
  Trans_to_axes(&axes, &square);
  // The corners are at x = -1 and 2, y = 0.5 and 2.5. The edge y = 0.5 crosses the top face from x
  // = 0 to 1, and lying in the plane of that face counts as overlap.
  EXPECT_TRUE(Bounds_in_extent_box(&bounds, &axes, extent));
  // A box round the extent box: no corner inside, but the extent box's corners lie in it.
  trans_type around{{0.5f, 0.5f, 0.5f}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  Make_bounds(&bounds, box_bounds, &around);
  // The axes must come from the same transformation as the bounds, so they are made again whenever
  // the bounds change.
  Trans_to_axes(&axes, &around);
  EXPECT_TRUE(Bounds_in_extent_box(&bounds, &axes, extent));
  trans_type away{{5, 5, 5}, x_vector, y_vector, z_vector};
  Make_bounds(&bounds, box_bounds, &away);
  Trans_to_axes(&axes, &away);
  EXPECT_FALSE(Bounds_in_extent_box(&bounds, &axes, extent));
  // From here just the kind changes; the axes still belong to away, which puts the plane through
  // (5, 5, 5) along x and y.
  bounds.kind = no_bounds;
  EXPECT_FALSE(Bounds_in_extent_box(&bounds, &axes, extent));
  bounds.kind = unbounded_solid;
  EXPECT_TRUE(Bounds_in_extent_box(&bounds, &axes, extent));
  bounds.kind = unbounded_plane;
  EXPECT_FALSE(Bounds_in_extent_box(&bounds, &axes, extent)) << "the plane z = 5 misses the box";
}

// The separating-axis test of a parallelepiped (origin, half-edge vectors x, y, z; z zero for a square)
// against an axis-aligned box: the signed largest gap over all candidate axes, positive when separated.
float Separation(const trans_type& t, const float* extent) {
  vector_type centre = Extent_box_center(extent);
  vector_type half = Extent_box_dimensions(extent) * 0.5f;
  vector_type edges[3] = {t.x_axis, t.y_axis, t.z_axis};
  vector_type box_axes[3] = {x_vector, y_vector, z_vector};
  vector_type normal = Cross_product(t.x_axis, t.y_axis);
  // Face normals of the box and of the parallelepiped, then the in-plane normals of a square's
  // sides, which separate flat shapes in one plane. The loop below adds the nine edge-by-edge
  // products. Extra axes do no harm, as a gap along any axis proves separation.
  std::vector<vector_type> candidates = {x_vector, y_vector, z_vector, Cross_product(t.y_axis, t.z_axis),
                                         Cross_product(t.z_axis, t.x_axis), normal,
                                         Cross_product(normal, t.x_axis), Cross_product(normal, t.y_axis)};
  for (vector_type edge : edges)
    for (vector_type axis : box_axes) candidates.push_back(Cross_product(edge, axis));
  float largest = -1e30f;
  for (vector_type a : candidates) {
    float length = Vector_length(a);
    // Parallel edges and a square's zero z axis give products of no length, which cannot be
    // normalised.
    if (length < 1e-6f) continue;
    // Unit length makes the gap a true distance, comparable between axes and with the caller's
    // threshold.
    a = a * (1.0f / length);
    // The sum of absolute projections is how far the farthest corner reaches from the origin along
    // this axis.
    float reach = std::fabs(Dot_product(t.x_axis, a)) + std::fabs(Dot_product(t.y_axis, a)) +
                  std::fabs(Dot_product(t.z_axis, a));
    float box_reach = half.x * std::fabs(a.x) + half.y * std::fabs(a.y) + half.z * std::fabs(a.z);
    // For a unit box at (5, 5, 5) and an extent box from 0 to 1, the x axis gives 4.5 - 1 - 0.5 =
    // 3. A result below zero means the shadows overlap.
    largest = std::max(largest, std::fabs(Dot_product(t.origin - centre, a)) - reach - box_reach);
  }
  return largest;
}

TEST_F(Bounds, OverlapAgreesWithSeparatingAxesAndSamples) {
  // The fixed seed repeats the same rounds on each run with a given standard library, so a
  // reported round number can be found again.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto vector_in = [&](float scale) { return vector_type{unit(random), unit(random), unit(random)} * scale; };
  int overlapping = 0, separate = 0;
  for (int round = 0; round < 4000; ++round) {
    bool flat = round % 2 == 1;
    trans_type t{vector_in(2.0f), vector_in(1.0f), vector_in(1.0f), flat ? zero_vector : vector_in(1.0f)};
    // Each size falls between 0.1 and 2.1, so the extent box is never empty or inverted.
    vector_type low = vector_in(1.5f), size{0.1f + 1.0f + unit(random), 0.1f + 1.0f + unit(random), 0.1f + 1.0f + unit(random)};
    const float extent[6] = {low.x, low.x + size.x, low.y, low.y + size.y, low.z, low.z + size.z};
    float gap = Separation(t, extent);
    if (std::fabs(gap) < 1e-3f) continue;  // too close to touching to judge
    // A copy, because Separation and the sampling below need t with its zero z axis when the
    // bounds are a square.
    trans_type frame = t;
    if (flat) frame.z_axis = Cross_product(t.x_axis, t.y_axis);  // the square's own frame, not singular
    // Nearly parallel axes span no usable plane, and in the next line a determinant near zero
    // means a box too flat for a reliable frame; such rounds are skipped.
    if (Vector_length(Cross_product(t.x_axis, t.y_axis)) < 1e-3f) continue;
    if (!flat && std::fabs(Determinant(t.x_axis, t.y_axis, t.z_axis)) < 1e-3f) continue;
    bounding_type bounds;
    Make_bounds(&bounds, flat ? square_bounds : box_bounds, &t);
    coord_axes_type axes;
    Trans_to_axes(&axes, &frame);
    bool inside = Bounds_in_extent_box(&bounds, &axes, extent);
    ASSERT_EQ(inside, gap < 0.0f) << "round " << round << (flat ? " (square)" : " (box)") << ", gap " << gap;
    (inside ? overlapping : separate) += 1;
    // A sampled point of the bounds inside the box proves an overlap.
    for (int k = 0; k < 64 && !inside; ++k) {
      // Factors from -1 to 1 cover the whole shape, and the z term vanishes for a square. The
      // check works one way: samples that all miss do not prove separation.
      vector_type p = t.origin + t.x_axis * unit(random) + t.y_axis * unit(random) + t.z_axis * unit(random);
      ASSERT_FALSE(Point_in_extent_box(p, extent)) << "round " << round;
    }
  }
  // Skipped rounds check nothing, so these limits make sure that both answers were really tested.
  EXPECT_GT(overlapping, 500);
  EXPECT_GT(separate, 500);
}

}  // namespace
