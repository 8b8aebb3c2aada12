// Affine transformations: application, composition order, inversion, normal transformations and frames.
#include "foundation/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry_checks.h"

namespace {

// Moves by (x, y, z).
trans_type Translation(float x, float y, float z) { return {{x, y, z}, x_vector, y_vector, z_vector}; }

// Scales each axis.
trans_type Scaling(float x, float y, float z) { return {zero_vector, {x, 0, 0}, {0, y, 0}, {0, 0, z}}; }

TEST(TransformConstants, NullAndUnit) {
  // The constants are compared only after this call, so the test pins the values that the
  // initialiser leaves behind.
  Init_transform();
  for (const vector_type* v : {&null_trans.origin, &null_trans.x_axis, &null_trans.y_axis, &null_trans.z_axis})
    EXPECT_EQ(*v, zero_vector);
  EXPECT_EQ(unit_trans.origin, zero_vector);
  EXPECT_EQ(unit_trans.x_axis, x_vector);
  EXPECT_EQ(unit_trans.y_axis, y_vector);
  EXPECT_EQ(unit_trans.z_axis, z_vector);
}

TEST(Transform, ToTransKeepsTheOrderOriginXYZ) {
  const vector_type o{1, 2, 3}, x{4, 5, 6}, y{7, 8, 9}, z{10, 11, 12};
  trans_type t = To_trans(&o, &x, &y, &z);
  // Reads the whole transformation as twelve consecutive floats starting at origin.x. This holds
  // only while the four vectors lie without padding in the order origin, x, y, z, so reordering or
  // widening the fields breaks it.
  const float* values = &t.origin.x;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(values[i], float(i + 1));
}

TEST(Transform, PointsTakeTheOriginDirectionsDoNot) {
  // No entry is symmetric, so swapped rows and columns would show. The point (1, 1, 1) becomes
  // origin + x + y + z = (1+2+0+1, 2+0+3+0, 3+0+1+4) = (4, 5, 8); the direction (1, 1, 1) leaves
  // out the origin and gives (3, 3, 5).
  const trans_type t{{1, 2, 3}, {2, 0, 0}, {0, 3, 1}, {1, 0, 4}};
  vector_type p{1, 1, 1};
  Transform_point(&p, &t);
  EXPECT_EQ(p, (vector_type{4, 5, 8}));
  ray_type ray{{1, 1, 1}, {1, 1, 1}};
  Transform_ray(&ray, &t);
  EXPECT_EQ(ray.origin, (vector_type{4, 5, 8}));
  EXPECT_EQ(ray.direction, (vector_type{3, 3, 5}));
}

TEST(Transform, TransformTransAppliesTheOldFirst) {
  trans_type a = Translation(1, 0, 0);
  const trans_type b = Scaling(2, 2, 2);
  // The result replaces the first argument and means "a, then b". The zero point moves to (1, 0,
  // 0) and is then doubled to (2, 0, 0); the opposite order would scale zero first and end at (1,
  // 0, 0).
  Transform_trans(&a, &b);
  vector_type p = zero_vector;
  Transform_point(&p, &a);
  EXPECT_EQ(p, (vector_type{2, 0, 0}));
  trans_type self = Translation(1, 2, 3);
  // Source and destination are one object here, so the composition must not read axes or an origin
  // it has already overwritten. Moving by (1, 2, 3) twice gives (2, 4, 6).
  Transform_trans(&self, &self);
  EXPECT_EQ(self.origin, (vector_type{2, 4, 6})) << "a transformation composed with itself";
}

TEST(Transform, ComposedTransformationMapsLikeTheSequence) {
  RandomGeometry random(17);
  for (int i = 0; i < 200; ++i) {
    trans_type a = random.Invertible_trans();
    const trans_type b = random.Invertible_trans();
    vector_type p = random.Vector(5), q = p;
    // The point has to go through a and b one after the other before a is overwritten by the
    // composition below; q keeps the starting value for the composed path.
    Transform_point(&p, &a);
    Transform_point(&p, &b);
    Transform_trans(&a, &b);
    Transform_point(&q, &a);
    // The two paths round differently, so they agree only within a tolerance and not bit for bit.
    EXPECT_TRUE(Near(q, p, 1e-3f));
  }
}

TEST(Inverse, OfTheIdentityIsAnExactCopy) {
  trans_type t = unit_trans;
  t.origin.x = -0.0f;  // equal to the identity, but not the same bits
  trans_type out = null_trans;
  Inverse_trans(&out, &t);
  // Negative zero compares equal to zero, so this check passes for a copied and for a computed
  // result alike; only the sign bit tested next tells them apart.
  EXPECT_TRUE(Equal_trans(&out, &unit_trans));
  EXPECT_TRUE(std::signbit(out.origin.x)) << "copied, not computed";
}

TEST(Inverse, HandComputedCases) {
  // Each inverse can be checked by hand. For "scale and move" the axes become 1/2, 1/8 and 1/4,
  // and the origin is minus (1, 1, 1) sent through them: (-0.5, -0.125, -0.25). In the singular
  // case the columns of the result are y × z = (0, -2, 0), z × x = (0, 1, 0) and x × y = 0, which
  // leaves (-2, 1, 0) as the only nonzero row.
  struct Case {
    const char* name;
    trans_type t, inverse;
  } cases[] = {
      {"scale and move", {{1, 1, 1}, {2, 0, 0}, {0, 8, 0}, {0, 0, 4}},
       {{-0.5f, -0.125f, -0.25f}, {0.5f, 0, 0}, {0, 0.125f, 0}, {0, 0, 0.25f}}},
      // the zero y axis is replaced by z × x = (0, 8, 0) first
      {"zero y axis", {{1, 1, 1}, {2, 0, 0}, {0, 0, 0}, {0, 0, 4}},
       {{-0.5f, -0.125f, -0.25f}, {0.5f, 0, 0}, {0, 0.125f, 0}, {0, 0, 0.25f}}},
      // replacements come from the original axes: with y and z zero, both stay zero
      {"only an x axis", {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}}, null_trans},
      {"null_trans", null_trans, null_trans},
      // singular: x and y parallel; the result is the undivided adjugate
      {"singular", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 0}, {-2, 1, 0}, {0, 0, 0}}},
      {"rotation", {{0, 0, 5}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 0, -5}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    trans_type out;
    Inverse_trans(&out, &c.t);
    EXPECT_TRUE(Near(out, c.inverse, 1e-7f)) << c.name;
  }
}

TEST(Inverse, RoundTripsPointsAndComposesToTheIdentity) {
  RandomGeometry random(2024);
  for (int i = 0; i < 500; ++i) {
    trans_type t = random.Invertible_trans(), inverse;
    Inverse_trans(&inverse, &t);
    vector_type p = random.Vector(10), q = p;
    // First the point goes there and back, then the two transformations are composed. The order
    // matters because Transform_trans overwrites t, which the point check and its failure message
    // still need.
    Transform_point(&q, &t);
    Transform_point(&q, &inverse);
    EXPECT_TRUE(Near(q, p, 2e-3f)) << t;
    Transform_trans(&t, &inverse);
    EXPECT_TRUE(Near(t, unit_trans, 2e-3f));
  }
}

TEST(Inverse, OutputMayBeTheInput) {
  trans_type t{{1, 2, 3}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 4}}, expected;
  // The expected value comes from a call with a separate output, made first because the second
  // call destroys its own input. The comparison has no tolerance: aliasing must not change a
  // single value.
  Inverse_trans(&expected, &t);
  Inverse_trans(&t, &t);
  EXPECT_TRUE(Equal_trans(&t, &expected));
}

TEST(NormalTrans, CrossProductsOfTheOtherAxes) {
  // The new x axis is y × z = (0, 3, 0) × (0, 0, 4) = (12, 0, 0); likewise z × x = (0, 8, 0) and x
  // × y = (0, 0, 6). The products are not divided by the determinant, and the origin (5, 5, 5) is
  // dropped. All three forms of the function must agree on this.
  const trans_type t{{5, 5, 5}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  const trans_type expected{zero_vector, {12, 0, 0}, {0, 8, 0}, {0, 0, 6}};
  trans_type out;
  Normal_trans(&out, &t);
  EXPECT_TRUE(Equal_trans(&out, &expected));
  trans_type value = Normal_trans(&t);
  EXPECT_TRUE(Equal_trans(&value, &expected));
  trans_type in_place = t;
  NormalInPlace_trans(&in_place);
  EXPECT_TRUE(Equal_trans(&in_place, &expected));
}

TEST(NormalTrans, ZeroProductKeepsTheAxis) {
  // x and y parallel: x × y is zero, so z stays.
  const trans_type t{{1, 1, 1}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}};
  // Only the axis whose product vanishes keeps its old value: y × z = (0, -2, 0) and z × x = (0,
  // 1, 0) are still replaced.
  const trans_type expected{zero_vector, {0, -2, 0}, {0, 1, 0}, {0, 0, 1}};
  trans_type out = Normal_trans(&t);
  EXPECT_TRUE(Equal_trans(&out, &expected)) << out;
}

TEST(NormalTrans, CarriesSurfaceNormals) {
  RandomGeometry random(77);
  for (int i = 0; i < 300; ++i) {
    const trans_type t = random.Invertible_trans();
    vector_type a = random.Vector(1), b = random.Vector(1);
    // Uses the identity Ma × Mb = cof(M)(a × b): the cross product of two edges, sent through the
    // normal transformation, must equal the cross product of the transformed edges, in length as
    // well as in direction.
    vector_type n = Cross_product(a, b);
    trans_type normal = Normal_trans(&t);
    // With a zero origin Transform_point acts as a pure direction transformation, which is what a
    // normal needs.
    normal.origin = zero_vector;
    Transform_point(&n, &normal);
    Transform_point(&a, &t);
    Transform_point(&b, &t);
    // The edges were transformed as points and so carry the origin; taking it off again leaves the
    // transformed directions.
    vector_type expected = Cross_product(a - t.origin, b - t.origin);
    // The tolerance grows with the size of the result, because float error is relative: a normal
    // of length 9 may be off by 0.01, a very short one by about 0.001.
    EXPECT_TRUE(Near(n, expected, 1e-3f * (1.0f + Vector_length(expected))));
  }
}

TEST(EqualTrans, ComparesAllTwelveValues) {
  const trans_type base{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  EXPECT_TRUE(Equal_trans(&base, &base));
  // Changes one value at a time, so a comparison that skips any of the twelve fails with the index
  // of the skipped value.
  for (int i = 0; i < 12; ++i) {
    trans_type other = base;
    (&other.origin.x)[i] += 0.5f;
    EXPECT_FALSE(Equal_trans(&base, &other)) << "value " << i;
  }
  // NaN is unequal to itself, so the answer must be false even though both arguments are the same
  // object. A shortcut on equal pointers or equal bytes would fail here.
  trans_type nan = base;
  nan.z_axis.z = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Equal_trans(&nan, &nan));
}

TEST(VectorToTrans, HandComputedFrames) {
  const vector_type origin{1, 2, 3};
  // The x axis is a reference axis with its part along the direction removed, then normalised; the
  // y axis is the normalised direction × x. For (1, 1e-7, 0) the reference y_vector gives (0, 1,
  // 0) - 1e-7 · (1, 1e-7, 0), about (-1e-7, 1, 0). For (1, 2e-6, 0) the reference x_vector leaves
  // (0, -2e-6, 0), which normalises to (0, -1, 0).
  struct Case {
    const char* name;
    vector_type direction, x_axis, y_axis, z_axis;
  } cases[] = {
      {"zero direction", {0, 0, 0}, x_vector, y_vector, {0, 0, 1e-6f}},
      {"along z", {0, 0, 2}, x_vector, y_vector, {0, 0, 2}},
      {"along x: y_vector is the reference", {3, 0, 0}, y_vector, z_vector, {3, 0, 0}},
      // tiny directions: the projection is skipped, the reference cancels and x normalises to z_vector
      {"(1e-7, 0, 0)", {1e-7f, 0, 0}, z_vector, neg_y_vector, {1e-7f, 0, 0}},
      {"(0, 2e-6, 0)", {0, 2e-6f, 0}, z_vector, x_vector, {0, 2e-6f, 0}},
      // y = 1e-7 is at most 1e-6: the reference is y_vector
      {"(1, 1e-7, 0)", {1, 1e-7f, 0}, {-1e-7f, 1, 0}, {0, 0, 1}, {1, 1e-7f, 0}},
      // y = 2e-6 is above 1e-6: the reference is x_vector
      {"(1, 2e-6, 0)", {1, 2e-6f, 0}, {0, -1, 0}, {0, 0, -1}, {1, 2e-6f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trans_type t = Vector_to_trans(&origin, &c.direction);
    // Origin and z axis are compared exactly since they are passed through: the direction keeps
    // its length, as (0, 0, 2) shows. The sole change is for a zero direction, which becomes (0,
    // 0, 1e-6).
    EXPECT_EQ(t.origin, origin);
    EXPECT_TRUE(Near(t.x_axis, c.x_axis, 1e-6f));
    EXPECT_TRUE(Near(t.y_axis, c.y_axis, 1e-6f));
    EXPECT_EQ(t.z_axis, c.z_axis);
  }
}

TEST(VectorToTrans, MakesARightHandedOrthonormalBase) {
  RandomGeometry random(5);
  for (int i = 0; i < 500; ++i) {
    const vector_type origin = random.Vector(10), d = random.Vector(3);
    // Very short directions take the fallbacks listed in the hand-computed frames, where the axes
    // need not be perpendicular to the direction, so they are left out here.
    if (Vector_length(d) < 0.01f) continue;
    trans_type t = Vector_to_trans(&origin, &d);
    SCOPED_TRACE(testing::Message() << "direction " << d);
    EXPECT_EQ(t.z_axis, d);
    EXPECT_NEAR(Vector_length(t.x_axis), 1.0f, 1e-6f);
    EXPECT_NEAR(Vector_length(t.y_axis), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot_product(t.x_axis, d), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot_product(t.y_axis, d), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot_product(t.x_axis, t.y_axis), 0.0f, 1e-5f);
    // A positive triple product means right-handed. It is compared with 0 and not with 1 because
    // the z axis keeps the length of d.
    EXPECT_GT(Determinant(t.x_axis, t.y_axis, d), 0.0f);
  }
}

}  // namespace
