// Coordinate frames: axis codes, maps into and out of frames, and frame composition.
#include "foundation/coord_axes.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/errors.h"
#include "geometry_checks.h"
#include "ov_test.h"

namespace {

// The expected codes are taken as a reference to an array of three, so a braced list can be passed
// and one with more than three entries does not compile.
void Expect_codes(const axis_code_type* actual, const axis_code_type (&expected)[3]) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(actual[i], expected[i]) << "axis " << i;
}

// A vector with two zero components gets the code of the remaining axis, whatever its sign or
// length. The zero vector counts as lying along x, and -0 counts as zero.
TEST(AxisCode, FollowsTheZeroComponents) {
  struct Case {
    vector_type v;
    axis_code_type code;
  } cases[] = {
      {{0, 0, 0}, kAxisAlongX}, {{7, 0, 0}, kAxisAlongX}, {{0, 5, 0}, kAxisAlongY}, {{0, 0, -3}, kAxisAlongZ},
      {{1, 1, 0}, kAxisGeneral}, {{0, 1, 1}, kAxisGeneral}, {{-0.0f, 0, 2}, kAxisAlongZ},
  };
  for (const Case& c : cases) EXPECT_EQ(Axis_code(c.v), c.code) << c.v;
}

TEST(UnitAxes, IsTheFrameOfTheIdentity) {
  // The shared unit_axes is filled by this call, so it comes before the comparison.
  Init_coord_axes();
  coord_axes_type built = Frame_of(unit_trans);
  EXPECT_TRUE(Equal_trans(&unit_axes.trans, &built.trans));
  EXPECT_TRUE(Equal_trans(&unit_axes.inverse, &built.inverse));
  Expect_codes(unit_axes.trans_codes, {kAxisAlongX, kAxisAlongY, kAxisAlongZ});
  Expect_codes(built.inverse_codes, {kAxisAlongX, kAxisAlongY, kAxisAlongZ});
}

// The code says where an axis points, not which axis it is: the x axis (0, 2, 0) is coded along y,
// the y axis (-1, 0, 0) along x, and (1, 0, 4) is general.
TEST(TransToAxes, KeepsTheInverseAndBothCodeTriples) {
  const trans_type t{{1, 1, 1}, {0, 2, 0}, {-1, 0, 0}, {1, 0, 4}};
  coord_axes_type axes = Frame_of(t);
  EXPECT_TRUE(Equal_trans(&axes.trans, &t));
  trans_type inverse;
  Inverse_trans(&inverse, &t);
  EXPECT_TRUE(Equal_trans(&axes.inverse, &inverse));
  Expect_codes(axes.trans_codes, {kAxisAlongY, kAxisAlongX, kAxisGeneral});
  Expect_codes(axes.inverse_codes,
               {Axis_code(inverse.x_axis), Axis_code(inverse.y_axis), Axis_code(inverse.z_axis)});
}

TEST(TransToAxes, SourceMayLieInsideTheDestination) {
  coord_axes_type axes = Frame_of({{1, 2, 3}, {2, 0, 0}, {0, 0, 3}, {0, -1, 0}});
  // The expected frame is computed first, because the call below overwrites the very
  // transformation it reads.
  coord_axes_type expected = Frame_of(axes.inverse);
  Trans_to_axes(&axes, &axes.inverse);
  EXPECT_TRUE(Equal_trans(&axes.trans, &expected.trans));
  EXPECT_TRUE(Equal_trans(&axes.inverse, &expected.inverse));
}

TEST(Frames, MapLikeTheirTransformations) {
  RandomGeometry random(99);
  for (int i = 0; i < 400; ++i) {
    // Odd rounds use general transformations and even ones aligned transformations, so both the
    // full products and the ones shortened by axis codes are compared with the plain mapping.
    const trans_type t = i % 2 ? random.Invertible_trans() : random.Aligned_trans();
    const coord_axes_type axes = Frame_of(t);
    vector_type p = random.Vector(10), plain = p;
    Transform_point_from_axes(&p, &axes);
    Transform_point(&plain, &t);
    EXPECT_TRUE(Near(p, plain, 1e-4f)) << t;
    vector_type d = random.Vector(3), back = d;
    Transform_vector_to_axes(&d, &axes);
    // Directions must not be moved by the origin. Clearing it in a copy of the inverse turns the
    // plain point mapping into the direction mapping to compare with.
    trans_type inverse_directions = axes.inverse;
    inverse_directions.origin = zero_vector;
    Transform_point(&back, &inverse_directions);
    EXPECT_TRUE(Near(d, back, 1e-4f)) << t;
  }
}

// Points, rays and transformations go out of the frame and back in, while the direction goes in
// first and then out. The results are compared within a tolerance because each of the two steps
// rounds.
TEST(Frames, ToUndoesFrom) {
  RandomGeometry random(4242);
  for (int i = 0; i < 400; ++i) {
    const coord_axes_type axes = Frame_of(i % 2 ? random.Invertible_trans() : random.Aligned_trans());
    const vector_type p = random.Vector(10);
    vector_type q = p;
    Transform_point_from_axes(&q, &axes);
    Transform_point_to_axes(&q, &axes);
    EXPECT_TRUE(Near(q, p, 2e-3f));
    vector_type d = p;
    Transform_vector_to_axes(&d, &axes);
    Transform_vector_from_axes(&d, &axes);
    EXPECT_TRUE(Near(d, p, 2e-3f));
    ray_type ray{p, random.Vector(1)}, original = ray;
    Transform_ray_from_axes(&ray, &axes);
    Transform_ray_to_axes(&ray, &axes);
    EXPECT_TRUE(Near(ray.origin, original.origin, 2e-3f));
    EXPECT_TRUE(Near(ray.direction, original.direction, 1e-3f));
    trans_type t = random.Invertible_trans(), t0 = t;
    Transform_trans_to_axes(&t, &axes);
    Transform_trans_from_axes(&t, &axes);
    EXPECT_TRUE(Near(t, t0, 2e-3f));
  }
}

TEST(Frames, ZeroComponentsAndCodedProductsAreSkipped) {
  // An infinite x axis: a plain transformation would make inf·0 = NaN for a point with x = 0.
  coord_axes_type axes = Frame_of(unit_trans);
  // The axis keeps the code for x that Frame_of gave it. With x = 0 in the point the axis must be
  // skipped altogether, leaving (0, 2, 3).
  axes.trans.x_axis = {std::numeric_limits<float>::infinity(), 0, 0};
  vector_type p{0, 2, 3};
  Transform_point_from_axes(&p, &axes);
  EXPECT_EQ(p, (vector_type{0, 2, 3}));
  // A coded axis contributes only its own component.
  axes.trans.y_axis = {5, 1, 5};
  // The code is set by hand to disagree with the vector. Only the middle component may be used,
  // giving 2 * 1 = 2; the full product would give (10, 2, 10). Code that changes an axis must
  // therefore bring its code up to date as well.
  axes.trans_codes[1] = kAxisAlongY;
  vector_type q{0, 2, 0};
  Transform_vector_from_axes(&q, &axes);
  EXPECT_EQ(q, (vector_type{0, 2, 0}));
}

TEST(Frames, UnknownAxisCodeIsAnImpossibleCase) {
  ovtest::Clear_alerts();
  coord_axes_type axes = unit_axes;
  axes.inverse_codes[2] = axis_code_type(7);
  vector_type unaffected{1, 1, 0};
  Transform_vector_to_axes(&unaffected, &axes);  // z is 0: the bad code is never read
  EXPECT_EQ(unaffected, (vector_type{1, 1, 0}));
  // Now z is not zero, so the third code is read and the run ends with the error for an impossible
  // case.
  vector_type p{1, 1, 1};
  EXPECT_EQ(ovtest::Exit_status([&] { Transform_point_to_axes(&p, &axes); }), -1);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, Error_row(kErrBadCase)->title);
}

// The tangents are scaled by the inverse axes only: 2 / 2 = 1 along x and 4 / 4 = 1 along y, with
// z unchanged. The origin (7, 8, 9) must leave no trace in the result.
TEST(Frames, BinormalTangentsMapAsDirections) {
  const coord_axes_type axes = Frame_of({{7, 8, 9}, {2, 0, 0}, {0, 4, 0}, {0, 0, 1}});
  binormal_type b{{2, 0, 0}, {0, 4, 4}};
  Transform_binormal_to_axes(&b, &axes);
  EXPECT_TRUE(Near(b.u, {1, 0, 0}, 1e-7f));
  EXPECT_TRUE(Near(b.v, {0, 1, 4}, 1e-7f));
}

TEST(Frames, InverseAxesSwapsTransformationsAndCodes) {
  const coord_axes_type axes = Frame_of({{1, 2, 3}, {0, 2, 0}, {1, 1, 0}, {0, 0, 3}});
  coord_axes_type swapped = Inverse_axes(axes);
  EXPECT_TRUE(Equal_trans(&swapped.trans, &axes.inverse));
  EXPECT_TRUE(Equal_trans(&swapped.inverse, &axes.trans));
  // The codes have to change places together with the transformations, since the mapping functions
  // trust them to choose which products to skip.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(swapped.trans_codes[i], axes.inverse_codes[i]);
    EXPECT_EQ(swapped.inverse_codes[i], axes.trans_codes[i]);
  }
  trans_type back = Axes_to_trans(swapped);
  EXPECT_TRUE(Equal_trans(&back, &axes.inverse));
}

TEST(Frames, NormalAxesIsTheFrameOfTheNormalTransformation) {
  const coord_axes_type axes = Frame_of({{5, 5, 5}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}});
  coord_axes_type normal = Normal_axes(axes);
  // Normals are mapped by the cofactors of the axes: 3 * 4 = 12, 2 * 4 = 8 and 2 * 3 = 6. That is
  // the inverse scale times the determinant, 24 / 2 = 12 for x, and the origin is dropped.
  const trans_type expected{zero_vector, {12, 0, 0}, {0, 8, 0}, {0, 0, 6}};
  EXPECT_TRUE(Equal_trans(&normal.trans, &expected));
  trans_type inverse;
  Inverse_trans(&inverse, &expected);
  EXPECT_TRUE(Equal_trans(&normal.inverse, &inverse));
}

// The first frame moves by 1 along x and the second doubles, so the zero point goes to 1 and then
// to 2. In the opposite order it would end at 1.
TEST(Frames, AxesFromAxesAppliesTheFrameAfterwards) {
  coord_axes_type a = Frame_of({{1, 0, 0}, x_vector, y_vector, z_vector});
  const coord_axes_type b = Frame_of({zero_vector, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
  Transform_axes_from_axes(&a, &b);
  vector_type p = zero_vector;
  Transform_point_from_axes(&p, &a);
  EXPECT_EQ(p, (vector_type{2, 0, 0}));
  coord_axes_type rebuilt = Frame_of(a.trans);
  EXPECT_TRUE(Equal_trans(&a.inverse, &rebuilt.inverse)) << "inverse recomputed";
  Expect_codes(a.trans_codes, {kAxisAlongX, kAxisAlongY, kAxisAlongZ});
}

TEST(Frames, AxesToAxesMapsIntoTheFrame) {
  RandomGeometry random(8);
  for (int i = 0; i < 100; ++i) {
    const trans_type t = random.Invertible_trans();
    coord_axes_type a = Frame_of(t);
    const coord_axes_type b = Frame_of(random.Invertible_trans());
    Transform_axes_to_axes(&a, &b);
    Transform_axes_from_axes(&a, &b);
    EXPECT_TRUE(Near(a.trans, t, 2e-3f));
    // Applying the transformation and then its stored inverse must give the identity, which shows
    // that the inverse was kept in step through both compositions.
    trans_type composed = a.trans;
    Transform_trans(&composed, &a.inverse);
    EXPECT_TRUE(Near(composed, unit_trans, 2e-3f));
  }
}

// Source and destination are the same object, so the source must not be read after it has been
// partly overwritten. The origin becomes 1 * 2 + 1 = 3 and the x axis 2 * 2 = 4.
TEST(Frames, AxesFromItself) {
  coord_axes_type a = Frame_of({{1, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
  Transform_axes_from_axes(&a, &a);
  EXPECT_EQ(a.trans.origin, (vector_type{3, 0, 0}));
  EXPECT_EQ(a.trans.x_axis, (vector_type{4, 0, 0}));
}

TEST(Frames, WriteAxesPrintsItsHeader) {
  testing::internal::CaptureStdout();
  Write_axes(unit_axes);
  // The comparison covers all of standard output, so nothing may follow the two header lines
  // there.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "coord_axes with\ntrans:\n");
}

}  // namespace
