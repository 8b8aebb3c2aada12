/*
 * Checks the calls that take a ray and an instance, choose the intersector by the instance's kind,
 * and give the ray parameter of the near or the far crossing. Expected distances come from simple
 * shapes met by axis-parallel rays, so each can be worked out by hand. A miss is reported as
 * kMissDistance, compared exactly. Near hits also feed a shared record, closest_t with
 * closest_local_ray, which outlives a single call, so the order of calls matters in the test that
 * reads it. The last test covers the clipping planes, which narrow a span of the ray instead of
 * giving a hit.
 */
#include "raytrace/intersect.h"

#include <gtest/gtest.h>

#include "foundation/coord_axes.h"
#include "modeller/volumes.h"
#include "instances.h"
#include "ov_test.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"

namespace {

// Init_intersect runs before each test, ahead of the first intersection call.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override { Init_intersect(); }
};

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

struct kind_case {
  object_kind_type kind;
  ray_type hit;
  // Ray parameter of the near crossing; the rays in the table have unit directions, so it is also
  // a length.
  float distance;
  ray_type miss;
};

// The curved kinds are met at z = 0 by a ray from x = -5, so the distance is 5 less the radius
// there. The cone at ratio 0.5 has radius 0.75 halfway up, giving 4.25; the paraboloid has the
// square root of 0.5, giving 4.2929.
TEST_F(Dispatch, EveryKindHitsAndMisses) {
  const ray_type across = Ray({-5, 0, 0}, {1, 0, 0});
  const ray_type across_high = Ray({-5, 0, 3}, {1, 0, 0});
  // The point (-0.5, -0.5) lies 0.71 from the centre, so it is inside the unit disk as well as in
  // the triangle and the parallelogram; (0.5, 0.5) is beyond the triangle's slanted edge. The ring
  // needs its own rays, since at ratio 0.5 its hole takes in x = 0.25 but not 0.75.
  const ray_type down = Ray({-0.5f, -0.5f, 5}, {0, 0, -1});
  const ray_type down_outside = Ray({3, 3, 5}, {0, 0, -1});
  const kind_case cases[] = {
      {complex_object, across, 4, across_high},
      {sphere_object, across, 4, across_high},
      {cylinder_object, across, 4, across_high},
      {cone_object, across, 4.25f, across_high},
      {paraboloid_object, across, 4.2928932f, across_high},
      {hyperboloid1_object, across, 4.3385622f, across_high},
      {hyperboloid2_object, across, 4.3876275f, across_high},
      {plane_object, down, 5, Ray({0, 0, 5}, {1, 0, 0})},
      {disk_object, down, 5, down_outside},
      {ring_object, Ray({0.75f, 0, 5}, {0, 0, -1}), 5, Ray({0.25f, 0, 5}, {0, 0, -1})},
      {triangle_object, down, 5, Ray({0.5f, 0.5f, 5}, {0, 0, -1})},
      {parallelogram_object, down, 5, down_outside},
      {torus_object, across, 4, across_high},
      {block_object, across, 4, across_high},
      {shaded_triangle_object, down, 5, Ray({0.5f, 0.5f, 5}, {0, 0, -1})},
      {blob_object, across, 4.4588039f, across_high},
  };
  triangle_normals_type normals{{z_vector, z_vector, z_vector}, nullptr};
  // One ball serves every instance of the loop, which merely point to it, so it is freed after the
  // last case.
  metaball_type* ball = New_metaball({0, 0, 0}, 1, 1);
  for (const auto& c : cases) {
    ray_object_inst_type inst = Instance(c.kind);
    inst.normals = &normals;
    inst.metaballs = ball;
    inst.threshold = 0.5f;
    inst.blob_scale = {1, 1, 1};
    EXPECT_NEAR(Closest_intersection(c.hit, 1e-6f, kMissDistance, &inst), c.distance, 1e-5) << c.kind;
    EXPECT_EQ(Closest_intersection(c.miss, 1e-6f, kMissDistance, &inst), kMissDistance) << c.kind;
  }
  Free_metaballs(&ball);
}

TEST_F(Dispatch, FlatKindsHaveNoFarSideAndPointsAndLinesAreInvisible) {
  const ray_type down = Ray({-0.5f, -0.5f, 5}, {0, 0, -1});
  triangle_normals_type normals{{z_vector, z_vector, z_vector}, nullptr};
  for (object_kind_type kind :
       {plane_object, disk_object, ring_object, triangle_object, parallelogram_object, shaded_triangle_object}) {
    ray_object_inst_type inst = Instance(kind);
    inst.normals = &normals;
    // Asserts a near hit first, so that the missing far side below cannot come from a ray that
    // passes the shape by.
    ASSERT_EQ(Closest_intersection(down, 1e-6f, kMissDistance, &inst), 5) << kind;
    EXPECT_EQ(Second_closest_intersection(down, 1e-6f, kMissDistance, &inst), kMissDistance) << kind;
  }
  for (object_kind_type kind : {points_object, lines_object}) {
    ray_object_inst_type inst = Instance(kind);
    EXPECT_EQ(Closest_intersection(down, 0, kMissDistance, &inst), kMissDistance) << kind;
    EXPECT_EQ(Second_closest_intersection(down, 0, kMissDistance, &inst), kMissDistance) << kind;
  }
  ray_object_inst_type sphere = Instance(sphere_object);
  // The ray starts on the sphere at y = -1, where the near crossing is at 0; the far one is a
  // diameter away, at 2.
  EXPECT_NEAR(Second_closest_intersection(Ray({0, -1, 0}, {0, 1, 0}), 1e-6f, kMissDistance, &sphere), 2, 1e-6);
}

TEST_F(Dispatch, TheNearestHitIsRecordedInItsLocalFrame) {
  // A sphere stretched threefold along x, and a unit sphere further along the ray.
  const trans_type stretched{{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const trans_type moved{{5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Its near end is at x = -3, 7 from the ray's origin at -10; the sphere moved to x = 5 begins at
  // 4, a distance of 14.
  ray_object_inst_type near_sphere = Instance(sphere_object, 0.5f, stretched);
  ray_object_inst_type far_sphere = Instance(sphere_object, 0.5f, moved);
  const ray_type ray = Ray({-10, 0, 0}, {1, 0, 0});
  EXPECT_NEAR(Closest_intersection(ray, 1e-6f, kMissDistance, &far_sphere), 14, 1e-5);
  EXPECT_NEAR(Closest_intersection(ray, 1e-6f, kMissDistance, &near_sphere), 7, 1e-5);
  // Repeating the farther hit after the nearer one shows that a call still returns its own
  // distance while the record keeps 7.
  EXPECT_NEAR(Closest_intersection(ray, 1e-6f, kMissDistance, &far_sphere), 14, 1e-5);
  EXPECT_NEAR(closest_t, 7, 1e-5);
  // The local ray is not normalised: the hit lies on the unit sphere.
  const vector_type p = closest_local_ray.origin + closest_local_ray.direction * closest_t;
  // The x axis of length 3 divides x by 3: the local origin is -10/3 and the direction 1/3, so t =
  // 7 gives -10/3 + 7/3 = -1. The same t therefore serves the world ray and the local one.
  EXPECT_NEAR(p.x, -1, 1e-5);
  EXPECT_NEAR(closest_local_ray.direction.x, 1.0f / 3.0f, 1e-6);
  // An equally near hit (the same sphere mirrored, so its local ray runs the other way) does not replace
  // the first.
  const trans_type mirrored{{0, 0, 0}, {-3, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  ray_object_inst_type twin = Instance(sphere_object, 0.5f, mirrored);
  EXPECT_EQ(Closest_intersection(ray, 1e-6f, kMissDistance, &twin), closest_t);
  // Had the twin replaced the record, this would be -1/3.
  EXPECT_NEAR(closest_local_ray.direction.x, 1.0f / 3.0f, 1e-6);
}

// These kinds end the program with a non-zero status rather than count as a miss, so each call is
// run through Exit_status.
TEST_F(Dispatch, AKindWithoutAnIntersectorIsABadCase) {
  for (object_kind_type kind : {clipping_plane, distant_light, spot_light}) {
    ray_object_inst_type inst = Instance(kind);
    EXPECT_NE(ovtest::Exit_status([&] { Closest_intersection(Ray({0, 0, 0}, {1, 0, 0}), 0, 1, &inst); }), 0);
    EXPECT_NE(ovtest::Exit_status([&] { Second_closest_intersection(Ray({0, 0, 0}, {1, 0, 0}), 0, 1, &inst); }),
              0);
  }
}

struct span_case {
  const char* name;
  ray_type ray;
  float entry_min, entry_max;  // the span before the plane narrows it
  // The span expected afterwards; a t_min of kMissDistance means that nothing of the ray is left.
  float t_min, t_max;
};

TEST_F(Dispatch, ClippingPlanesKeepTheHalfOppositeTheirNormal) {
  // The plane z = 0 with normal +z: z > 0 is removed.
  ray_object_inst_type plane = Instance(clipping_plane);
  // Crossings are in ray parameters, not lengths: from z = -5 with direction z = 2 the plane is
  // reached at 5 / 2 = 2.5. A crossing outside the entry span changes nothing if the span lies in
  // the kept half, as with 5 against the span 1 to 3.
  const span_case cases[] = {
      {"kept side looking away", Ray({0, 0, -5}, {0, 0, -1}), 0, 100, 0, 100},
      {"removed side looking away", Ray({0, 0, 5}, {0, 0, 1}), 0, 100, kMissDistance, 100},
      {"crossing into the kept side", Ray({0, 0, 5}, {0, 0, -1}), 0, 100, 5, 100},
      {"crossing into the removed side", Ray({0, 0, -5}, {0, 0, 2}), 0, 100, 0, 2.5f},
      {"parallel in the kept side", Ray({0, 0, -5}, {1, 0, 0}), 0, 100, 0, 100},
      {"parallel in the removed side", Ray({0, 0, 5}, {1, 0, 0}), 0, 100, kMissDistance, 100},
      // A span that an enclosing group's planes narrowed already.
      {"in the kept side from the span's start", Ray({0, 0, 5}, {0, 0, -1}), 7, 100, 7, 100},
      {"removed side looking away, narrowed", Ray({0, 0, 5}, {0, 0, 1}), 7, 100, kMissDistance, 100},
      {"leaving the kept side after the span", Ray({0, 0, -5}, {0, 0, 1}), 1, 3, 1, 3},
  };
  for (const auto& c : cases) {
    ray_type ray = c.ray;
    float t_min = c.entry_min, t_max = c.entry_max;
    Find_clipping_span(&ray, &t_min, &t_max, &plane);
    EXPECT_EQ(t_min, c.t_min) << c.name;
    // An emptied span is marked by t_min alone, so t_max is left unchecked there.
    if (c.t_min != kMissDistance) {
      EXPECT_EQ(t_max, c.t_max) << c.name;
    }
  }
  ray_type ray = Ray({0, 0, 5}, {0, 0, 1});
  float t_min = 1, t_max = 2;
  // With an empty list of planes the span stays as it was.
  Find_clipping_span(&ray, &t_min, &t_max, nullptr);
  EXPECT_EQ(t_min, 1);
  EXPECT_EQ(t_max, 2);
  // Two planes whose kept halves do not meet leave nothing.
  const trans_type facing{{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  ray_object_inst_type second = Instance(clipping_plane, 0.5f, facing);
  // Planes are chained through next, and one call narrows the span by the whole list.
  plane.next = &second;
  ray = Ray({0, 0, -5}, {0, 0, 1});
  t_min = 0;
  t_max = 100;
  Find_clipping_span(&ray, &t_min, &t_max, &plane);
  EXPECT_EQ(t_min, kMissDistance);
}

}  // namespace
