/*
 * Checks the ray tracer's quadric distance functions, and the angle tests that cut their sweeps,
 * against values worked out independently. The expected distances come either from closed forms
 * written into a table or from the same quadratic solved in long double. The miss distance plays
 * two parts throughout: it ends the span in which a crossing may lie, and it is the value expected
 * back when there is none. The last test runs calls that must end in a failing exit status instead
 * of returning a distance.
 */
#include "raytrace/quadric_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "distance_checks.h"
#include "ov_test.h"

namespace {

// Runs the tracer's initialisation ahead of every test body, so no test relies on another having
// run first.
class QuadricTracer : public ::testing::Test {
 protected:
  void SetUp() override { Init_quadric_tracer(); }
};

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

// The direction has length 1, so the nearest distance is 5 minus the quadric's radius at height 0:
// a radius of 1.5 gives 3.5.
const ray_type kFromMinusX = Ray({-5, 0, 0}, {1, 0, 0});

TEST_F(QuadricTracer, ArctanFollowsTheTruncatingTable) {
  EXPECT_EQ(Fast_arctan(0, 0), 0.0f);
  // Only the quotient of the two arguments counts, so opposite quadrants share a result; this is
  // not a full-circle angle.
  EXPECT_EQ(Fast_arctan(1, 1), Fast_arctan(-1, -1));
  EXPECT_NEAR(Fast_arctan(1, 1), 45.0f, 1e-5);
  EXPECT_EQ(Fast_arctan(1, -1), -Fast_arctan(1, 1));
  // The first argument is the numerator: the arctangent of 1/512 is about 0.00195 radians, or
  // 0.1119 degrees.
  EXPECT_NEAR(Fast_arctan(1, 512), 0.1119057f, 1e-6);
  // Truncated, not rounded: just below one step gives 0.
  EXPECT_EQ(Fast_arctan(0.99f, 512), 0.0f);
  // Quotients above 1 are expected to mirror those below: 90 degrees less the angle of the
  // inverted quotient.
  EXPECT_NEAR(Fast_arctan(512, 1), 90.0f - 0.1119057f, 1e-4);
  EXPECT_NEAR(Fast_arctan(-512, 1), 0.1119057f - 90.0f, 1e-4);
  EXPECT_EQ(Fast_arctan(NAN, 1), 0.0f);
}

TEST_F(QuadricTracer, LongitudeSweepsWrapAcrossZero) {
  auto at = [](float degrees) {
    const float radians = degrees * degrees_to_radians;
    return std::pair{std::cos(radians), std::sin(radians)};
  };
  // A start greater than the end means the sweep passes through 0: 300 to 60 takes in 350 and 30
  // but not 180.
  for (float degrees : {350.0f, 30.0f}) {
    auto [x, y] = at(degrees);
    EXPECT_TRUE(Longitude_ok(x, y, 300, 60)) << degrees;
  }
  auto [x, y] = at(180);
  EXPECT_FALSE(Longitude_ok(x, y, 300, 60));
  // The y axis: 90 and 270 exactly.
  EXPECT_TRUE(Longitude_ok(0, 2, 90, 90));
  // A sweep of no width admits its angle only if both bounds are inclusive and the angle comes out
  // as exactly 270.
  EXPECT_TRUE(Longitude_ok(0, -2, 270, 270));
  EXPECT_FALSE(Longitude_ok(0, -2, 0, 269.9f));
  EXPECT_TRUE(Longitude_ok(0, -2, 0, 360));
  EXPECT_TRUE(Lattitude_ok(0, 0, 1, 90, 90));
  EXPECT_TRUE(Lattitude_ok(0, 0, -1, -90, -90));
  // The latitude here is the arctangent of 0.1, about 5.7 degrees, which is below the start of 10.
  EXPECT_FALSE(Lattitude_ok(1, 0, 0.1f, 10, 90));
}

TEST_F(QuadricTracer, ClosedFormDistances) {
  constexpr float miss = kMissDistance;
  // The crossing is captured by value because the returned lambda outlives this call.
  auto sphere = [](intersection_type which) {
    return [which](ray_type r) { return Sphere_intersection(r, 1e-6f, miss, which, 0, 360, -90, 90); };
  };
  auto cylinder = [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, closest_hit, 0, 360); };
  // The distances follow from the unit shapes. The paraboloid has x² + y² = (1 - z) / 2, so at
  // height 0 its radius is 0.7071 and the ray from -5 travels 4.2929. The cone of ratio 2 has
  // radius 1.5 + z / 2, which gives 3.5. A zero direction must yield a miss, not a NaN from
  // dividing by zero.
  const traced_case cases[] = {
      {"sphere", sphere(closest_hit), kFromMinusX, 4},
      {"sphere far side", sphere(second_closest_hit), Ray({0, -1, 0}, {0, 1, 0}), 2},
      {"sphere tangent", sphere(closest_hit), Ray({1, -5, 0}, {0, 1, 0}), 5},
      {"sphere outside", sphere(closest_hit), Ray({1.001f, -5, 0}, {0, 1, 0}), miss},
      {"sphere zero direction", sphere(closest_hit), Ray({0, 0, 0}, {0, 0, 0}), miss},
      {"cylinder", cylinder, Ray({-5, 0, 0.5f}, {1, 0, 0}), 4},
      {"cylinder rim", cylinder, Ray({-5, 0, 1}, {1, 0, 0}), 4},
      {"cylinder above rim", cylinder, Ray({-5, 0, 1.0001f}, {1, 0, 0}), miss},
      {"cylinder along axis", cylinder, Ray({0.5f, 0, -5}, {0, 0, 1}), miss},
      // A ray along the paraboloid's axis, or parallel to a line of a cone, crosses it once.
      {"paraboloid down its axis", [](ray_type r) { return Paraboloid_intersection(r, 1e-6f, miss, closest_hit, 0, 360); },
       Ray({0, 0, 5}, {0, 0, -1}), 4},
      {"paraboloid up its axis", [](ray_type r) { return Paraboloid_intersection(r, 1e-6f, miss, closest_hit, 0, 360); },
       Ray({0.5f, 0, -5}, {0, 0, 1}), 5.5f},
      {"cone parallel to a line", [](ray_type r) { return Cone_intersection(r, 1e-6f, miss, closest_hit, 2, 0, 360); },
       Ray({-3, 0, -1.5f}, {0.5f, 0, 1}), 2.25f},
      {"cone along a line", [](ray_type r) { return Cone_intersection(r, 1e-6f, miss, closest_hit, 2, 0, 360); },
       Ray({-1, 0, -1}, {-0.5f, 0, 1}), miss},
      {"paraboloid's far side along its axis",
       [](ray_type r) { return Paraboloid_intersection(r, 1e-6f, miss, second_closest_hit, 0, 360); },
       Ray({0, 0, 1}, {0, 0, -1}), miss},
      {"cone", [](ray_type r) { return Cone_intersection(r, 1e-6f, miss, closest_hit, 2, 0, 360); }, kFromMinusX, 3.5f},
      {"paraboloid", [](ray_type r) { return Paraboloid_intersection(r, 1e-6f, miss, closest_hit, 0, 360); },
       kFromMinusX, 4.2928932f},
      {"hyperboloid1", [](ray_type r) { return Hyperboloid1_intersection(r, 1e-6f, miss, closest_hit, 2, 0, 360); },
       kFromMinusX, 3.1972244f},
      {"hyperboloid2", [](ray_type r) { return Hyperboloid2_intersection(r, 1e-6f, miss, closest_hit, 1, 0, 360); },
       kFromMinusX, 4.3545028f},
      // The near wall lies at longitude 180, outside the sweep: the far wall is hit.
      {"cut cylinder", [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, closest_hit, 300, 60); },
       Ray({-5, 0, 0}, {1, 0, 0}), 6},
      // A span bound counts.
      {"span end counts", [](ray_type r) { return Cylinder_intersection(r, 0, 4, closest_hit, 0, 360); },
       Ray({-5, 0, 0}, {1, 0, 0}), 4},
      {"cylinder far wall", [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, second_closest_hit, 0, 360); },
       Ray({-1, 0, 0}, {1, 0, 0}), 2},
      {"cylinder far wall above rim",
       [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, second_closest_hit, 0, 360); },
       Ray({-1, 0, 0.5f}, {1, 0, 1}), miss},
  };
  for (const auto& c : cases) Expect_distance(c.trace(c.ray), c.expected, c.name);
}

// The quadrics 3000 times their size from the ray's origin, hit near the middle and near the rim: each
// distance is that of the quadratic solved in long double from the same ray. In floats the large, nearly
// equal coefficients cancel and leave noise of the size of the quadric.
TEST_F(QuadricTracer, DistantQuadricsKeepTheirDistances) {
  constexpr float miss = kMissDistance;
  struct quadric_case {
    const char* name;
    // Hides the differing parameter lists, so one loop can trace all the quadrics.
    std::function<float(ray_type)> trace;
    long double a, b, c;  // the quadratic's coefficients in x² + y² + a z² + b z + c, with z the ray's height
    bool cut;             // to -1 <= z <= 1
  };
  // The cone's radius is s z + (s + 1). Squaring it and moving it to the left side gives a =
  // -0.25, b = -1.5 and c = -2.25.
  const long double s = 0.5L;  // the cone of ratio 2
  const quadric_case cases[] = {
      {"sphere", [](ray_type r) { return Sphere_intersection(r, 1e-6f, miss, closest_hit, 0, 360, -90, 90); }, 1, 0,
       -1, false},
      {"cone", [](ray_type r) { return Cone_intersection(r, 1e-6f, miss, closest_hit, 2, 0, 360); }, -s * s,
       -2 * s * (s + 1), -(s + 1) * (s + 1), true},
      {"cylinder", [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, closest_hit, 0, 360); }, 0, 0, -1,
       true},
  };
  for (const quadric_case& q : cases) {
    int hits = 0;
    // The offsets approach the rim of the sphere and cylinder, where the discriminant nears 0 and
    // rounding matters most.
    for (float across : {0.0f, 0.3f, 0.9f, 0.99f, 0.999f}) {
      const vector_type origin{0.013f, -3000, 0.25f};
      // Aiming at an inside point guarantees a real crossing, and the ray is so nearly level there
      // that it meets the walls close to height 0.
      const long double target[3] = {across, 0, 0};  // a point of the middle plane y = 0, inside each quadric
      const long double d[3] = {target[0] - origin.x, target[1] - origin.y, target[2] - origin.z};
      const long double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const vector_type direction{float(d[0] / length), float(d[1] / length), float(d[2] / length)};
      // The reference starts from the rounded floats the tracer receives, so the comparison leaves
      // out the error of rounding the direction.
      const long double o[3] = {origin.x, origin.y, origin.z}, u[3] = {direction.x, direction.y, direction.z};
      // Putting o + t u into the quadric's equation gives qa t² + qb t + qc = 0.
      const long double qa = u[0] * u[0] + u[1] * u[1] + q.a * u[2] * u[2];
      const long double qb = 2 * (o[0] * u[0] + o[1] * u[1] + q.a * o[2] * u[2]) + q.b * u[2];
      const long double qc = o[0] * o[0] + o[1] * o[1] + q.a * o[2] * o[2] + q.b * o[2] + q.c;
      // The ray runs almost along y, so qa is close to 1 and positive, and the minus sign picks
      // the nearer root, about 2999 for the middle of the sphere.
      const long double expected = (-qb - std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
      const float t = q.trace(Ray(origin, direction));
      // Floats near 3000 are about 0.00024 apart, so the tolerance allows roughly four steps.
      EXPECT_NEAR(t, double(expected), 1e-3) << q.name << " across " << across;
      hits += t != miss;
    }
    // One hit for each offset in the loop above; changing that list changes this count.
    EXPECT_EQ(hits, 5) << q.name;
  }
}

TEST_F(QuadricTracer, AnUnknownCrossingIsABadCase) {
  // This ray does meet the sphere, at distance 4, so a miss cannot hide the unknown crossing
  // value.
  EXPECT_NE(ovtest::Exit_status([] {
              Sphere_intersection(kFromMinusX, 0, kMissDistance, static_cast<intersection_type>(2), 0, 360, -90, 90);
            }),
            0);
  EXPECT_NE(ovtest::Exit_status([] {
              Cylinder_intersection(kFromMinusX, 0, kMissDistance, static_cast<intersection_type>(2), 0, 360);
            }),
            0);
}

}  // namespace
