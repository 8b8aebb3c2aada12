// Vector constants and functions: projections, snapping, clamping, normalising, 2-D operations, binormals.
#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry_checks.h"

namespace {

// Comparisons with this value are false, which drives the functions below into the branch they
// take when no condition holds.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VectorConstants, HoldTheirValuesAfterStartUp) {
  // The values are read after this call, so the cases describe the state that the initialiser
  // leaves.
  Init_vectors();
  struct Case {
    const char* name;
    vector_type actual, expected;
  } cases[] = {
      {"zero_vector", zero_vector, {0, 0, 0}},       {"x_vector", x_vector, {1, 0, 0}},
      {"y_vector", y_vector, {0, 1, 0}},             {"z_vector", z_vector, {0, 0, 1}},
      {"neg_unit_vector", neg_unit_vector, {-1, -1, -1}}, {"neg_x_vector", neg_x_vector, {-1, 0, 0}},
      {"neg_y_vector", neg_y_vector, {0, -1, 0}},    {"neg_z_vector", neg_z_vector, {0, 0, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_FLOAT_EQ(degrees_to_radians, float(std::numbers::pi / 180));
  EXPECT_FLOAT_EQ(radians_to_degrees, float(180 / std::numbers::pi));
}

TEST(Vector, ReverseFlipsEverySign) {
  vector_type r = Reverse_vector({1, -2, 0});
  EXPECT_EQ(r, (vector_type{-1, 2, 0}));
  // The comparison above cannot see the sign of a zero, so the bit is tested on its own.
  EXPECT_TRUE(std::signbit(r.z)) << "0 becomes -0";
}

TEST(Vector, AwayAndTowardsFollowTheSignOfTheDotProduct) {
  const vector_type v{1, 2, 3};
  // Vector_away flips v only when v·w is above 0 and Vector_towards only when it is below 0. With
  // v = (1, 2, 3), w = (2, -1, 0) gives 2 - 2 = 0, so neither flips; a NaN product fails both
  // comparisons in the same way.
  struct Case {
    vector_type w;
    bool away_flips, towards_flips;
  } cases[] = {
      {{1, 0, 0}, true, false},     // v·w > 0
      {{-1, 0, 0}, false, true},    // v·w < 0
      {{2, -1, 0}, false, false},   // v·w = 0 keeps v both ways
      {{kNaN, 0, 0}, false, false}, // a dot product that is not a number keeps v
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w = " << c.w);
    EXPECT_EQ(Vector_away(v, c.w), c.away_flips ? -v : v);
    EXPECT_EQ(Vector_towards(v, c.w), c.towards_flips ? -v : v);
  }
}

TEST(Vector, SnapRoundsToTheNearestStepHalvesUp) {
  // The results match floor(value / step + 0.5) · step. 2.25 / 0.5 = 4.5 goes up to 5 steps, 2.5,
  // while -4.5 goes up to -4 steps, -2.0: halves move towards plus infinity, not away from zero.
  struct Case {
    double value, step, expected;
  } cases[] = {
      {2.3, 0.5, 2.5}, {2.2, 0.5, 2.0}, {2.25, 0.5, 2.5}, {-2.25, 0.5, -2.0}, {-2.3, 0.5, -2.5}, {7, 3, 6},
      {7, 0, 7},  // a zero step leaves the value alone
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Snap(c.value, c.step), c.expected) << c.value << " by " << c.step;
}

TEST(Vector, SnapAndClampWorkPerComponent) {
  // Each component has its own step: 1.26 / 0.5 = 2.52 gives 3 steps, -0.74 / 0.25 = -2.96 gives
  // -3 steps, and 3 / 2 = 1.5 is a half that goes up to 2 steps.
  EXPECT_EQ(Vector_snap({1.26f, -0.74f, 3.0f}, {0.5f, 0.25f, 2.0f}), (vector_type{1.5f, -0.75f, 4.0f}));
  EXPECT_EQ(Vector_clamp({-2.0f, 0.5f, 9.0f}, {-1, -1, -1}, {1, 1, 1}), (vector_type{-1.0f, 0.5f, 1.0f}));
  // The limits also differ by component: 0 rises to 1, 5 drops to 4 and -5 rises to 3.
  EXPECT_EQ(Vector_clamp({0, 5, -5}, {1, 2, 3}, {4, 4, 4}), (vector_type{1, 4, 3}));
}

TEST(Vector, ParallelAndPerpendicularSplitAVector) {
  const vector_type v{1, 2, 3};
  // The parallel part is w · (v·w / w·w): for w = (0, 0, 2) that is 6 / 4 · 2 = 3 along z. The two
  // parts add up to v in every row; when w is too short to project on, the whole of v counts as
  // parallel and nothing as perpendicular.
  struct Case {
    vector_type w, parallel, perpendicular;
  } cases[] = {
      {{0, 0, 2}, {0, 0, 3}, {1, 2, 0}},
      {{4, 0, 0}, {1, 0, 0}, {0, 2, 3}},
      {{0.0005f, 0, 0}, v, {0, 0, 0}},  // w·w = 2.5e-7 is not above 1e-6: no projection
      {{0, 0, 0}, v, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w = " << c.w);
    EXPECT_TRUE(Near(Parallel(v, c.w), c.parallel, 1e-6f));
    EXPECT_TRUE(Near(Perpendicular(v, c.w), c.perpendicular, 1e-6f));
  }
}

TEST(Vector, DeterminantIsTheTripleProduct) {
  EXPECT_EQ(Determinant(x_vector, y_vector, z_vector), 1.0f);
  // Swapping two vectors flips the sign; in the last check below the second vector is twice the
  // first, so the volume is zero.
  EXPECT_EQ(Determinant(y_vector, x_vector, z_vector), -1.0f);
  EXPECT_EQ(Determinant({2, 0, 0}, {0, 3, 0}, {1, 1, 4}), 24.0f);
  EXPECT_EQ(Determinant({1, 2, 3}, {2, 4, 6}, {0, 0, 1}), 0.0f);
}

TEST(Vector, NormalizeInPlaceMakesUnitVectorsOrTheZAxis) {
  // A vector without a usable length becomes z_vector, so callers get a unit vector even from zero
  // or NaN input. The ordinary row divides by the length 5: (3, 0, 4) becomes (0.6, 0, 0.8).
  struct Case {
    vector_type v, expected;
  } cases[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, -2, 0}, {0, -1, 0}},
      {{0, 0, 0}, z_vector},
      {{kNaN, 1, 0}, z_vector},  // a sum that is not a number
  };
  for (const Case& c : cases) {
    vector_type v = c.v;
    NormalizeInPlace(&v);
    EXPECT_TRUE(Near(v, c.expected, 1e-7f)) << "from " << c.v;
  }
}

TEST(Vector, PlaneOperations) {
  const vector2_type a{3, 4}, b{1, -2};
  EXPECT_EQ(Difference2(a, b), (vector2_type{2, 6}));
  EXPECT_EQ(Scale2(a, 0.5f), (vector2_type{1.5f, 2}));
  EXPECT_EQ(Dot_product2(a, b), -5.0f);
  // The 2-D cross product is a signed number: 3 · (-2) - 4 · 1 = -10.
  EXPECT_EQ(Cross_product2(a, b), -10.0f);
  EXPECT_EQ(Vector_length2(a), 5.0f);
  vector2_type unit = Normalize2(a);
  EXPECT_FLOAT_EQ(unit.x, 0.6f);
  EXPECT_FLOAT_EQ(unit.y, 0.8f);
  // Unlike the 3-D normalisation, which falls back to the z axis, the 2-D one has no fallback
  // direction.
  EXPECT_EQ(Normalize2({0, 0}), (vector2_type{0, 0})) << "a zero vector stays zero";
}

TEST(Vector, ToRayKeepsOriginThenDirection) {
  const vector_type origin{1, 2, 3}, direction{0, 0, -5};
  ray_type ray = To_ray(&origin, &direction);
  EXPECT_EQ(ray.origin, origin);
  EXPECT_EQ(ray.direction, direction);
}

TEST(Binormal, TangentsOfAxisNormals) {
  // u is a unit tangent and v equals u × n, so v keeps the length of n: (1, 0, 0) × (0, 0, 2) =
  // (0, -2, 0). When n is parallel to u or zero, v collapses to zero, as in the last two rows.
  struct Case {
    vector_type n, u, v;
  } cases[] = {
      {{0, 0, 2}, {1, 0, 0}, {0, -2, 0}},         // u from x_vector
      {{5, 0, 0}, {0, 1, 0}, {0, 0, -5}},         // n along x: u from y_vector
      {{1e-7f, 0, 0}, {1, 0, 0}, {0, 0, 0}},      // every component at most 1e-6: u is x_vector
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n);
    binormal_type b = Normal_to_binormal(c.n);
    EXPECT_TRUE(Near(b.u, c.u, 1e-7f));
    EXPECT_TRUE(Near(b.v, c.v, 1e-7f));
  }
}

TEST(Binormal, RoundTripGivesTheReversedUnitNormal) {
  RandomGeometry random(1031);
  for (int i = 0; i < 500; ++i) {
    vector_type n = random.Vector(5);
    // For normals near zero u is simply x_vector and need not be perpendicular to n, so those are
    // skipped.
    if (Vector_length(n) < 0.01f) continue;
    binormal_type b = Normal_to_binormal(n);
    EXPECT_NEAR(Dot_product(b.u, n), 0.0f, 1e-4f) << n;
    EXPECT_NEAR(Dot_product(b.v, n), 0.0f, 1e-4f) << n;
    EXPECT_NEAR(Dot_product(b.u, b.v), 0.0f, 1e-4f) << n;
    // The sign flips because v is u × n, and u × (u × n) = -n for a unit u perpendicular to n. For
    // n = (0, 0, 2): (1, 0, 0) × (0, -2, 0) = (0, 0, -2), normalised to (0, 0, -1).
    EXPECT_TRUE(Near(Binormal_to_normal(b), -n * (1.0f / Vector_length(n)), 1e-5f));
  }
}

TEST(Binormal, NormalOfADegenerateBinormalIsTheZAxis) {
  // The cross product with a zero v has no direction, so the result is the same z axis fallback as
  // in normalising.
  EXPECT_EQ(Binormal_to_normal({x_vector, zero_vector}), z_vector);
}

TEST(Normalize, UnitLengthOrUpForZero) {
  struct {
    vector_type in, out;
  } const cases[] = {{{0, 0, 0}, {0, 0, 1}}, {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -2, 0}, {0, -1, 0}}};
  for (const auto& c : cases) {
    // The form that returns its result keeps the z axis fallback that NormalizeInPlace has.
    vector_type n = Normalize(c.in);
    EXPECT_NEAR(n.x, c.out.x, 1e-6f);
    EXPECT_NEAR(n.y, c.out.y, 1e-6f);
    EXPECT_NEAR(n.z, c.out.z, 1e-6f);
  }
}

}  // namespace
