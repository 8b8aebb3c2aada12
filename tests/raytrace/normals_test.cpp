/*
 * Compares surface normals, uv mappings and tangent vectors with independently worked values.
 * Seeded random rays hit the implicit shapes: a fine march over each shape's equation confirms the
 * tracer's distance, and the equation's numeric gradient confirms the normal at the hit. Blobs and
 * texture coordinates use hand-worked points instead, and kinds without an answer must end in a
 * failing exit status. Init_intersect has to run before the rays are traced.
 */
#include "raytrace/normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "modeller/volumes.h"
#include "instances.h"
#include "ov_test.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"

namespace {

using field = std::function<double(double, double, double)>;

// A shape paired with its equation. The field has to be negative inside and positive outside: the
// march looks for its sign changes, and its gradient must point the same way as the outward
// normal.
struct implicit_case {
  object_kind_type kind;
  float ratio;
  field surface;  // zero on the surface, written from the shapes' definitions
  bool cut;       // open surface cut to -1 <= z <= 1
};

double Square(double v) { return v * v; }

// Every implicit kind: hits of random rays lie on the surface, no earlier crossing is skipped, and the
// normal is parallel to the finite-difference gradient.
TEST(SurfaceNormals, ImplicitKindsAgreeWithTheirEquations) {
  Init_intersect();
  // With these constants each cut shape has radius 1 at z = -1. At z = 1 the cone narrows to 1 -
  // 0.25 * 2 = 0.5, which is k, and hyperboloid1_object widens to the root of 4, its ratio 2.
  const double r = 0.25, k = 0.5, q = (2.0 * 2.0 - 1) / 4, s = (k - 1) / 2, e = 1, m = 2 * e + 1;
  const implicit_case cases[] = {
      {sphere_object, 0, [](double x, double y, double z) { return x * x + y * y + z * z - 1; }, false},
      {cylinder_object, 0, [](double x, double y, double) { return x * x + y * y - 1; }, true},
      {cone_object, 0.5f, [=](double x, double y, double z) { return x * x + y * y - Square(1 + s * (z + 1)); }, true},
      {paraboloid_object, 0, [](double x, double y, double z) { return x * x + y * y - (1 - z) / 2; }, true},
      {hyperboloid1_object, 2, [=](double x, double y, double z) { return x * x + y * y + q * Square(1 - z) - 4; },
       true},
      {hyperboloid2_object, 1,
       [=](double x, double y, double z) { return x * x + y * y - (Square(1 - z) + 4 * e * (1 - z)) / (4 * m); }, true},
      {torus_object, 0.25f,
       [=](double x, double y, double z) {
         // The tube's centre circle has radius 0.75 and the tube radius 0.25, so the rim reaches
         // 1. Scaling z by r stretches the tube until it fills -1 to 1.
         return Square(std::sqrt(x * x + y * y) - (1 - r)) + Square(r * z) - r * r;
       },
       false},
  };
  std::mt19937 random(114);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (const auto& c : cases) {
    ray_object_inst_type inst = Instance(c.kind, c.ratio);
    int hits = 0;
    for (int n = 0; n < 300; ++n) {
      // From around the shape towards a point of its box, with a direction of any length.
      const vector_type origin{unit(random) * 3, unit(random) * 3, unit(random) * 3};
      const vector_type target{unit(random), unit(random), unit(random)};
      // The factor lies between 0.5 and 2.5, which puts the target at t = 2 down to 0.4. Distances
      // that assumed a unit direction would be wrong here.
      const ray_type ray{origin, (target - origin) * (0.5f + unit(random) + 1)};
      const float t = Closest_intersection(ray, 1e-6f, kMissDistance, &inst);
      auto at = [&](double u) {
        return std::array<double, 3>{ray.origin.x + u * ray.direction.x, ray.origin.y + u * ray.direction.y,
                                     ray.origin.z + u * ray.direction.z};
      };
      // The first crossing by a march in double, counting only the part of the surface that exists.
      double first = kMissDistance;
      // After a hit the march stops just short of t, because the crossing at t is the expected
      // one. After a miss it covers 20 in steps of 0.005.
      const double end = t == kMissDistance ? 20.0 : t * 0.999;
      for (int i = 0; i < 4000 && first == kMissDistance; ++i) {
        const auto a = at(end * i / 4000), b = at(end * (i + 1) / 4000);
        if ((c.surface(a[0], a[1], a[2]) < 0) == (c.surface(b[0], b[1], b[2]) < 0)) continue;
        if (c.cut && std::fabs(b[2]) > 1) continue;
        first = end * i / 4000;
      }
      EXPECT_EQ(first, kMissDistance) << c.kind << " ray " << n << " skips a crossing before " << t;
      if (t == kMissDistance) continue;
      ++hits;
      const auto p = at(t);
      EXPECT_NEAR(c.surface(p[0], p[1], p[2]), 0, 1e-4) << c.kind << " ray " << n;
      // The differences are taken in double: a step of 1e-5 is too close to float rounding near 1
      // to give a usable quotient.
      const double h = 1e-5;
      const vector_type gradient{
          static_cast<float>((c.surface(p[0] + h, p[1], p[2]) - c.surface(p[0] - h, p[1], p[2])) / (2 * h)),
          static_cast<float>((c.surface(p[0], p[1] + h, p[2]) - c.surface(p[0], p[1] - h, p[2])) / (2 * h)),
          static_cast<float>((c.surface(p[0], p[1], p[2] + h) - c.surface(p[0], p[1], p[2] - h)) / (2 * h))};
      const vector_type normal =
          Find_surface_normal(&inst, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
      // Dividing by both lengths lets the normal have any length. A cosine of 1 rather than -1
      // also fixes its side: outwards, where the field grows.
      const float cosine = Dot_product(normal, gradient) / (Vector_length(normal) * Vector_length(gradient));
      EXPECT_NEAR(cosine, 1, 1e-3) << c.kind << " ray " << n;
    }
    EXPECT_GT(hits, 20) << c.kind;
  }
}

TEST(SurfaceNormals, ABlobNormalFollowsItsBoxScale) {
  ray_object_inst_type inst = Instance(blob_object, 0);
  inst.metaballs = New_metaball({0, 0, 0}, 1, 1);
  inst.threshold = 0.5f;
  inst.blob_scale = {1.5f, 1, 1};
  const trans_type stretched{{0, 0, 0}, {1.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A point at 45 degrees in metaball space; in local coordinates the gradient tilts by the scale.
  const vector_type p{0.3f / 1.5f, 0.3f, 0};
  const vector_type n = Find_surface_normal(&inst, p);
  auto density = [&](vector_type local) {
    return Metaball_density(inst.metaballs, {local.x * 1.5f, local.y, local.z});
  };
  const float h = 1e-3f;
  // Only ratios are compared, since density falls away from the centre: the gradient points
  // against the outward normal and has another length, and both cancel out.
  const float gx = (density({p.x + h, p.y, 0}) - density({p.x - h, p.y, 0})) / (2 * h);
  const float gy = (density({p.x, p.y + h, 0}) - density({p.x, p.y - h, 0})) / (2 * h);
  EXPECT_NEAR(n.x / n.y, gx / gy, 1e-3);
  EXPECT_NEAR(n.x / n.y, 1.5f, 1e-4);
  // The box frame stretches x by 1.5, so p is the world point (0.3, 0.3, 0) of a round metaball; carried by
  // the frame's normal axes, the normal points radially there, at 45 degrees.
  Trans_to_axes(&inst.object_axes, &stretched);
  vector_type world = n;
  // Normal axes divide where the frame multiplies, so (1.5, 1) becomes (1, 1) up to length. The
  // object axes would give 2.25 to 1.
  const coord_axes_type normal_axes = Normal_axes(inst.object_axes);
  Transform_vector_from_axes(&world, &normal_axes);
  EXPECT_NEAR(world.x / world.y, 1, 1e-4);
  EXPECT_EQ(world.z, 0);
  EXPECT_GT(world.x, 0);
  // Outside every sphere of influence: no normal.
  EXPECT_EQ(Find_surface_normal(&inst, {1, 1, 1}), zero_vector);
  Free_metaballs(&inst.metaballs);
}

TEST(SurfaceNormals, RowsOfTheKinds) {
  ray_object_inst_type torus = Instance(torus_object, 0.25f);
  const vector_type equator{1, 0, 0};
  // The result is not of unit length: it runs from the tube's centre at x = 0.75 to the point at x
  // = 1.
  EXPECT_EQ(Find_surface_normal(&torus, equator), (vector_type{0.25f, 0, 0}));
  EXPECT_EQ(Find_uv_mapping(&torus, equator).y, 0.5f);  // tube angle 0 within the sweep -90..90

  ray_object_inst_type plane = Instance(plane_object, 0);
  EXPECT_EQ(Find_uv_mapping(&plane, {2.25f, 0, 0}).x, 0.25f);
  // The fraction counts up from the next lower integer, -0.75 - (-1) = 0.25, so the pattern does
  // not mirror at the origin.
  EXPECT_EQ(Find_uv_mapping(&plane, {-0.75f, 0, 0}).x, 0.25f);

  ray_object_inst_type block = Instance(block_object, 0);
  const vector_type face_point{0.9f, 0.5f, 0.2f};
  EXPECT_EQ(Find_surface_normal(&block, face_point), x_vector);
  // The largest coordinate, x, picks the face. The other two map from -1..1 to 0..1: (0.5 + 1) / 2
  // = 0.75 and (0.2 + 1) / 2 = 0.6.
  const vector_type uv = Find_uv_mapping(&block, face_point);
  EXPECT_NEAR(uv.x, 0.75f, 1e-6);
  EXPECT_NEAR(uv.y, 0.6f, 1e-6);

  ray_object_inst_type sphere = Instance(sphere_object, 0);
  EXPECT_EQ(Find_surface_normal(&sphere, {0, 0, -1}), (vector_type{0, 0, -1}));
  EXPECT_EQ(Find_uv_mapping(&sphere, {1, 0, 0}).x, 0);
  // The seam is at -x, where u jumps between 0.5 and -0.5 with the sign of y.
  EXPECT_NEAR(Find_uv_mapping(&sphere, {-1, 1e-7f, 0}).x, 0.5f, 1e-6);
  EXPECT_NEAR(Find_uv_mapping(&sphere, {-1, -1e-7f, 0}).x, -0.5f, 1e-6);

  vector_type u, v;
  Find_surface_vectors(&sphere, {1, 0, 0}, {1, 0, 0}, &u, &v);
  EXPECT_EQ(u, (vector_type{0, 1, 0}));
  EXPECT_EQ(v, (vector_type{0, 0, 1}));
}

TEST(SurfaceNormals, AComplexObjectHasNoNormal) {
  ray_object_inst_type inst = Instance(complex_object, 0);
  EXPECT_NE(ovtest::Exit_status([&] { Find_surface_normal(&inst, {0, 0, 0}); }), 0);
  inst.kind = static_cast<object_kind_type>(26);
  EXPECT_NE(ovtest::Exit_status([&] { Find_uv_mapping(&inst, {0, 0, 0}); }), 0);
}

}  // namespace
