#include "raytrace/quadric_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "distance_checks.h"
#include "ov_test.h"

namespace {

class QuadricTracer : public ::testing::Test {
 protected:
  void SetUp() override { Init_quadric_tracer(); }
};

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

const ray_type kFromMinusX = Ray({-5, 0, 0}, {1, 0, 0});

TEST_F(QuadricTracer, ArctanFollowsTheTruncatingTable) {
  EXPECT_EQ(Fast_arctan(0, 0), 0.0f);
  EXPECT_EQ(Fast_arctan(1, 1), Fast_arctan(-1, -1));
  EXPECT_NEAR(Fast_arctan(1, 1), 45.0f, 1e-5);
  EXPECT_EQ(Fast_arctan(1, -1), -Fast_arctan(1, 1));
  EXPECT_NEAR(Fast_arctan(1, 512), 0.1119057f, 1e-6);
  // Truncated, not rounded: just below one step gives 0.
  EXPECT_EQ(Fast_arctan(0.99f, 512), 0.0f);
  EXPECT_NEAR(Fast_arctan(512, 1), 90.0f - 0.1119057f, 1e-4);
  EXPECT_NEAR(Fast_arctan(-512, 1), 0.1119057f - 90.0f, 1e-4);
  EXPECT_EQ(Fast_arctan(NAN, 1), 0.0f);
}

TEST_F(QuadricTracer, LongitudeSweepsWrapAcrossZero) {
  auto at = [](float degrees) {
    const float radians = degrees * degrees_to_radians;
    return std::pair{std::cos(radians), std::sin(radians)};
  };
  for (float degrees : {350.0f, 30.0f}) {
    auto [x, y] = at(degrees);
    EXPECT_TRUE(Longitude_ok(x, y, 300, 60)) << degrees;
  }
  auto [x, y] = at(180);
  EXPECT_FALSE(Longitude_ok(x, y, 300, 60));
  // The y axis: 90 and 270 exactly.
  EXPECT_TRUE(Longitude_ok(0, 2, 90, 90));
  EXPECT_TRUE(Longitude_ok(0, -2, 270, 270));
  EXPECT_FALSE(Longitude_ok(0, -2, 0, 269.9f));
  EXPECT_TRUE(Longitude_ok(0, -2, 0, 360));
  EXPECT_TRUE(Lattitude_ok(0, 0, 1, 90, 90));
  EXPECT_TRUE(Lattitude_ok(0, 0, -1, -90, -90));
  EXPECT_FALSE(Lattitude_ok(1, 0, 0.1f, 10, 90));
}

TEST_F(QuadricTracer, ClosedFormDistances) {
  constexpr float miss = kMissDistance;
  auto sphere = [](intersection_type which) {
    return [which](ray_type r) { return Sphere_intersection(r, 1e-6f, miss, which, 0, 360, -90, 90); };
  };
  auto cylinder = [](ray_type r) { return Cylinder_intersection(r, 1e-6f, miss, closest_hit, 0, 360); };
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

TEST_F(QuadricTracer, AnUnknownCrossingIsABadCase) {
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
