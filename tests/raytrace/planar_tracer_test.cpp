/*
 * Checks where rays meet flat regions and the unit cube, mostly through tables that pair a ray and
 * a tracing call with the expected distance. Distances count in lengths of the ray's direction,
 * and kMissDistance stands for no hit. The cases concentrate on limits: rims, edges, corners, the
 * ends of the allowed span and starts on a face. The last test also reads the state that a
 * triangle hit leaves behind for interpolating normals.
 */
#include "raytrace/planar_tracer.h"

#include <gtest/gtest.h>

#include <functional>

#include "distance_checks.h"
#include "ov_test.h"
#include "raytrace/last_hit.h"
#include "raytrace/quadric_tracer.h"

namespace {

// Gives each test a freshly initialised quadric tracer before its first ray.
class PlanarTracer : public ::testing::Test {
 protected:
  void SetUp() override { Init_quadric_tracer(); }
};

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

const ray_type kDown = Ray({0, 0, 5}, {0, 0, -1});

TEST_F(PlanarTracer, RegionsAndTheirBounds) {
  constexpr float miss = kMissDistance;
  auto plane = [](ray_type r) { return Plane_intersection(r, 0, miss); };
  auto disk = [](ray_type r) { return Disk_intersection(r, 0, miss, 0, 360); };
  auto ring = [](ray_type r) { return Ring_intersection(r, 0, miss, 0.5f, 0, 360); };
  auto triangle = [](ray_type r) { return Triangle_intersection(r, 0, miss); };
  auto parallelogram = [](ray_type r) { return Parallelogram_intersection(r, 0, miss); };
  // The first ray drops 5 at a speed of 2, hence 2.5. The grazing ray would reach the plane at
  // about 0.1, yet counts as parallel. A hit exactly at the span's end counts for the plane. Disk
  // and ring include their rims, whereas the triangle and the parallelogram exclude their edges:
  // the origin lies on the hypotenuse x + y = 0 and misses. The point (-0.5, 0) sits at 180
  // degrees, outside a sweep of 0 to 90.
  const traced_case cases[] = {
      {"plane", plane, Ray({3, 4, 5}, {0, 0, -2}), 2.5f},
      {"plane grazing", plane, Ray({0, 0, 1e-7f}, {1, 0, -9.9e-7f}), miss},
      {"plane at span end", [](ray_type r) { return Plane_intersection(r, 0, 5); }, kDown, 5},
      {"plane past span end", [](ray_type r) { return Plane_intersection(r, 0, 4.999f); }, kDown, miss},
      {"disk rim", disk, Ray({1, 0, 5}, {0, 0, -1}), 5},
      {"disk beyond rim", disk, Ray({1.0001f, 0, 5}, {0, 0, -1}), miss},
      {"disk outside sweep", [](ray_type r) { return Disk_intersection(r, 0, miss, 0, 90); },
       Ray({-0.5f, 0, 5}, {0, 0, -1}), miss},
      {"ring inner rim", ring, Ray({0.5f, 0, 5}, {0, 0, -1}), 5},
      {"ring hole", ring, Ray({0.25f, 0, 5}, {0, 0, -1}), miss},
      {"ring outer rim", ring, Ray({0, -1, 5}, {0, 0, -1}), 5},
      {"triangle inside", triangle, Ray({-0.5f, -0.5f, 5}, {0, 0, -1}), 5},
      {"triangle hypotenuse", triangle, kDown, miss},
      {"triangle edge", triangle, Ray({-1, -0.5f, 5}, {0, 0, -1}), miss},
      {"parallelogram inside", parallelogram, Ray({0.9f, -0.9f, 5}, {0, 0, -1}), 5},
      {"parallelogram edge", parallelogram, Ray({1, 0, 5}, {0, 0, -1}), miss},
  };
  for (const auto& c : cases) Expect_distance(c.trace(c.ray), c.expected, c.name);
}

TEST_F(PlanarTracer, UnitCube) {
  constexpr float miss = kMissDistance;
  // From the centre: the face it leaves through.
  EXPECT_EQ(Unit_cube_intersection(Ray({0, 0, 0}, {1, 0, 0}), 1e-6f, miss, closest_hit), 1);
  EXPECT_EQ(Unit_cube_intersection(Ray({-5, 0.5f, 0}, {1, 0, 0}), 1e-6f, miss, closest_hit), 4);
  // Bounds strict: the entry at exactly t_max does not count, nor a ray along a face.
  EXPECT_EQ(Unit_cube_intersection(Ray({-5, 0, 0}, {1, 0, 0}), 0, 4, closest_hit), miss);
  EXPECT_EQ(Unit_cube_intersection(Ray({-5, 1, 0}, {1, 0, 0}), 0, miss, closest_hit), miss);
  // From a face, the opposite face is where the ray leaves (glass blocks must not act as sheets).
  EXPECT_NEAR(Unit_cube_intersection(Ray({-1, 0.2f, 0.3f}, {1, 0, 0}), 1e-6f, miss, second_closest_hit), 2, 1e-6);
  // The slanted ray leaves through y = 1 at (1 - 0.2) / 0.5 = 1.6, before it would reach x = 1 at
  // 2.
  EXPECT_NEAR(Unit_cube_intersection(Ray({-1, 0.2f, 0.3f}, {1, 0.5f, 0}), 1e-6f, miss, second_closest_hit), 1.6f,
              1e-6);
  // Leaving at once through the start face is no far side.
  EXPECT_EQ(Unit_cube_intersection(Ray({-1, 0.2f, 0.3f}, {-1, 0, 0}), 1e-6f, miss, second_closest_hit), miss);
  // A start that rounds to just outside its face (a glass block's hit carried into the cube) heads inside: the
  // far side is where it leaves, as from the face itself.
  for (float y : {-1.0f, -1.00000012f, -1.0001f}) {
    // The distance counts from the actual start, so -1.0001 gives 2.0001. The entry just ahead of
    // such a start must not be taken for the far side.
    EXPECT_NEAR(Unit_cube_intersection(Ray({0.2f, y, 0.3f}, {0, 1, 0}), 1e-6f, miss, second_closest_hit), -y + 1,
                1e-6) << y;
    // Here x decides, (1 - 0.2) / 0.5 = 1.6, so the shift in y changes nothing.
    EXPECT_NEAR(Unit_cube_intersection(Ray({0.2f, y, 0.3f}, {0.5f, 1, 0}), 1e-6f, miss, second_closest_hit), 1.6f,
                1e-6) << y;
  }
  // An intersection type outside the handled ones must end in a failing status instead of yielding
  // a distance.
  EXPECT_NE(ovtest::Exit_status([] {
              Unit_cube_intersection(Ray({-5, 0, 0}, {1, 0, 0}), 0, miss, static_cast<intersection_type>(3));
            }),
            0);
}

// A ray through the inside of the cube meets it where it enters, also when it enters or leaves through an edge
// or a corner; one that only touches the boundary (along a face, an edge or at a single point) misses.
TEST_F(PlanarTracer, UnitCubeEdgesAndCorners) {
  constexpr float miss = kMissDistance;
  auto closest = [](ray_type r) { return Unit_cube_intersection(r, 1e-6f, miss, closest_hit); };
  auto closest_before_4 = [](ray_type r) { return Unit_cube_intersection(r, 1e-6f, 4, closest_hit); };
  auto far_side = [](ray_type r) { return Unit_cube_intersection(r, 1e-6f, miss, second_closest_hit); };
  // Components of unit vectors along a face diagonal and a body diagonal. They are rounded, so
  // crossings that fall together on paper may not do so exactly in float.
  const float h = 0.70710677f, c = 0.57735026f;
  // A ray is inside from its last entry to its first exit over the three axes, and that stretch
  // must have some length. Just inside an edge, x enters at 4 and y at 3.99, so the answer is 4.
  // With y starting at -2.99, y leaves at 3.99 before x enters at 4: a miss. Starting at -3 both
  // happen at 4, a mere touch, which misses too.
  const traced_case cases[] = {
      {"diagonal plane, edge to edge", closest, Ray({-5, -5, 0}, {1, 1, 0}), 4},
      {"diagonal plane, unit direction", closest, Ray({-5, -5, 0.3f}, {h, h, 0}), 4 / h},
      {"diagonal plane, entering at t_max", closest_before_4, Ray({-5, -5, 0}, {1, 1, 0}), miss},
      {"body diagonal, corner to corner", closest, Ray({-5, -5, -5}, {1, 1, 1}), 4},
      {"body diagonal, unit direction", closest, Ray({-5, -5, -5}, {c, c, c}), 4 / c},
      {"in through an edge, out through a face", closest, Ray({-2, -1.5f, 0}, {1, 0.5f, 0}), 1},
      {"in through a face, out through a corner", closest, Ray({-3, -1, -1}, {2, 1, 1}), 1},
      {"from the centre to a corner", closest, Ray({0, 0, 0}, {1, 1, 1}), 1},
      {"from the centre to an edge", closest, Ray({0, 0, 0.3f}, {-1, 1, 0}), 1},
      {"just inside an edge", closest, Ray({-5, -4.99f, 0}, {1, 1, 0}), 4},
      {"just outside an edge", closest, Ray({-5, -2.99f, 0}, {1, 1, 0}), miss},
      {"touching an edge only", closest, Ray({-5, -3, 0}, {1, 1, 0}), miss},
      {"touching a corner only", closest, Ray({-3, -3, -1}, {1, 1, 0}), miss},
      {"along an edge", closest, Ray({-5, 1, 1}, {1, 0, 0}), miss},
      {"along a face diagonal", closest, Ray({-5, -5, 1}, {1, 1, 0}), miss},
      {"far side from a face, through an edge", far_side, Ray({-1, -0.5f, 0}, {1, 0.75f, 0}), 2},
      {"far side from a face, through a corner", far_side, Ray({-1, 0, 0}, {2, 1, 1}), 1},
      {"far side from an edge, through the opposite edge", far_side, Ray({-1, -1, 0.2f}, {1, 1, 0}), 2},
      {"far side from a start rounded outside, through an edge", far_side, Ray({-1.0000001f, -0.5f, 0}, {1, 0.75f, 0}),
       2},
  };
  for (const auto& k : cases) Expect_distance(k.trace(k.ray), k.expected, k.name);
}

TEST_F(PlanarTracer, ShadedTriangleBlendsItsCornerNormals) {
  // With the three axes as corner normals, the blended normal's components are the weights of the
  // corners themselves.
  const triangle_normals_type normals{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, nullptr};
  struct corner {
    float x, y;
    vector_type expected;
  };
  const float third = 1.0f / 3.0f;
  // The points sit slightly inside the corners, since the edges do not count as hits. The last one
  // is the centroid, where each weight is a third; the expected vector shows that the blend is not
  // normalised.
  const corner corners[] = {{-0.99999f, -0.99999f, {1, 0, 0}},
                            {0.99998f, -0.99999f, {0, 1, 0}},
                            {-0.99999f, 0.99998f, {0, 0, 1}},
                            {-third, -third, {third, third, third}}};
  for (const auto& c : corners) {
    // The hit must be certain before going on, because the interpolation below is only meaningful
    // for the triangle just struck.
    ASSERT_EQ(Shaded_triangle_intersection(Ray({c.x, c.y, 1}, {0, 0, -1}), 0, kMissDistance, &normals), 1);
    // The tracer returns just the distance and leaves the weights in
    // last_ray_normal_interpolation, so they are read before another ray is traced.
    const vector_type n = Interpolate(last_ray_normal_interpolation);
    EXPECT_NEAR(n.x, c.expected.x, 1e-4);
    EXPECT_NEAR(n.y, c.expected.y, 1e-4);
    EXPECT_NEAR(n.z, c.expected.z, 1e-4);
  }
}

}  // namespace
