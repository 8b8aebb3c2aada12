#include "raytrace/mesh_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "instances.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "modeller_setup.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/triangle_tracer.h"

namespace {

// The modeller's faceted surfaces at facet count 8, bound for tracing.
class FacetedSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    Start_modeller(8);
    Init_intersect();
  }
  void TearDown() override {
    Free_triangles(&triangles_);
    Free_surface(&torus_);
    Stop_modeller();
  }

  // Binds a surface and keeps its triangles, the oracle of the faces.
  surface_type* Bind(surface_type* surface) {
    Free_triangles(&triangles_);
    triangles_ = Triangulate_mesh(surface);
    return surface;
  }
  surface_type* Sphere() { return Bind(Sphere_b_rep(0, 360, -90, 90)); }
  surface_type* Torus() {
    torus_ = Torus_b_rep(0.25f, 0, 360, -90, 90);
    return Bind(torus_);
  }

  float Triangles(const ray_type& ray) {
    vector_type normal;
    return Triangle_mesh_intersection(ray, 1e-6f, kMissDistance, triangles_, &normal, &last_ray_texture_interpolation,
                                      &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation);
  }

  triangle_type* triangles_ = nullptr;
  surface_type* torus_ = nullptr;
};

// How far p lies from the plane of a face.
float Off_plane(const face_type* face, vector_type p) {
  const directed_edge_type* first = face->first_cycle->first_directed_edge;
  const point_type* start = first->orientation ? first->edge->first_point : first->edge->second_point;
  return std::fabs(Dot_product(p - start->point_geometry->position, face->face_geometry->normal));
}

TEST_F(FacetedSurfaces, FacesAgreeWithTheirTriangles) {
  std::mt19937 random(112);
  std::uniform_real_distribution<float> unit(-1, 1);
  const std::function<surface_type*()> surfaces[] = {[this] { return Sphere(); }, [this] { return Torus(); },
                                                     [this] { return Bind(Cylinder_b_rep(0, 360)); },
                                                     [this] { return Bind(Block_b_rep()); }};
  for (const auto& make : surfaces) {
    surface_type* surface = make();
    int hits = 0;
    for (int n = 0; n < 300; ++n) {
      const vector_type origin{unit(random) * 4, unit(random) * 4, unit(random) > 0 ? 3.0f : -3.0f};
      const vector_type target{unit(random) * 1.2f, unit(random) * 1.2f, unit(random) * 1.2f};
      const ray_type ray{origin, (target - origin) * (1.5f + unit(random))};
      target_face_ptr = nullptr;
      const float t = Fast_mesh_intersection(ray, 1e-6f, kMissDistance, surface);
      const float expected = Triangles(ray);
      if (expected == kMissDistance) {
        EXPECT_EQ(t, kMissDistance) << n;
        continue;
      }
      ++hits;
      ASSERT_NEAR(t, expected, 1e-5f * expected) << n;
      ASSERT_NE(target_face_ptr, nullptr);
      EXPECT_LT(Off_plane(target_face_ptr, ray.origin + ray.direction * t), 1e-5f) << n;
    }
    EXPECT_GT(hits, 50);
  }
}

// The cube's faces each face one axis, so each coordinate plane of the inside test decides alone: the xy
// plane for the z faces, the yz plane for the x faces, the xz plane for the y faces.
TEST_F(FacetedSurfaces, EachCoordinatePlaneDecidesInside) {
  surface_type* block = Bind(Block_b_rep());
  struct axis_case {
    vector_type from, along, across;
  };
  const axis_case cases[] = {{{0, 0, -5}, z_vector, x_vector},
                             {{0, 0, 5}, {0, 0, -1}, y_vector},
                             {{-5, 0, 0}, x_vector, y_vector},
                             {{5, 0, 0}, {-1, 0, 0}, z_vector},
                             {{0, -5, 0}, y_vector, z_vector},
                             {{0, 5, 0}, {0, -1, 0}, x_vector}};
  for (const auto& c : cases) {
    EXPECT_EQ(Fast_mesh_intersection({c.from + c.across * 0.3f, c.along}, 1e-6f, kMissDistance, block), 4);
    EXPECT_EQ(Fast_mesh_intersection({c.from + c.across * 1.01f, c.along}, 1e-6f, kMissDistance, block),
              kMissDistance);
    EXPECT_EQ(Fast_mesh_intersection({c.from - c.across * 1.01f, c.along}, 1e-6f, kMissDistance, block),
              kMissDistance);
  }
  // The span's bounds count.
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, 4, block), 4);
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, 3.99f, block), kMissDistance);
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, kMissDistance, nullptr), kMissDistance);
}

TEST_F(FacetedSurfaces, ARayLeavingAFaceOrAPointDoesNotHitItAgain) {
  surface_type* sphere = Sphere();
  const ray_type primary{{-5, 0.1f, 0.05f}, x_vector};
  const float t = Fast_mesh_intersection(primary, 1e-6f, kMissDistance, sphere);
  ASSERT_NE(t, kMissDistance);
  face_type* const face = target_face_ptr;
  // Just before the face, the same face is 1e-3 away; leaving it, the far side of the sphere is next.
  const ray_type secondary{primary.origin + primary.direction * (t - 1e-3f), x_vector};
  EXPECT_NEAR(Fast_mesh_intersection(secondary, 1e-6f, kMissDistance, sphere), 1e-3f, 1e-5);
  source_face_ptr = face;
  const float far = Fast_mesh_intersection(secondary, 1e-6f, kMissDistance, sphere);
  EXPECT_GT(far, 1.5f);
  EXPECT_NE(target_face_ptr, face);
  EXPECT_LT(Off_plane(target_face_ptr, secondary.origin + secondary.direction * far), 1e-5f);
  source_face_ptr = nullptr;

  // From beside a vertex of that face towards the centre: one of the faces around it is 1e-3 away, and none
  // of them is hit once the ray leaves the vertex's point.
  const directed_edge_type* edge = face->first_cycle->first_directed_edge;
  point_type* point = edge->orientation ? edge->edge->first_point : edge->edge->second_point;
  const vector_type p = point->point_geometry->position;
  const vector_type beside = p * 1.001f + Cross_product(p, {0.3f, 0.5f, 0.8f}) * 1e-3f;
  const ray_type inward{beside, p * -1.0f};
  EXPECT_LT(Fast_mesh_intersection(inward, 1e-6f, kMissDistance, sphere), 0.01f);
  source_point_ptr = point;
  EXPECT_GT(Fast_mesh_intersection(inward, 1e-6f, kMissDistance, sphere), 1.5f);
  source_point_ptr = nullptr;

  // A ray that misses the cube around the surface misses every face.
  EXPECT_EQ(Fast_mesh_intersection({{-5, 2, 0}, x_vector}, 1e-6f, kMissDistance, sphere), kMissDistance);
}

// An instance of a curved kind with a tessellated form is traced from its facets, for either crossing.
TEST_F(FacetedSurfaces, TheDispatchTracesCurvedKindsFromTheirFacets) {
  ray_mesh_data_type data{};
  for (object_kind_type kind : {sphere_object, cylinder_object, cone_object, paraboloid_object, hyperboloid1_object,
                                hyperboloid2_object, torus_object, blob_object}) {
    data.surface = kind == torus_object ? Torus() : Sphere();
    ray_object_inst_type inst = Instance(kind);
    inst.mesh_data = &data;
    const ray_type ray{{-5, 0.1f, 0.05f}, x_vector};
    const float t = Closest_intersection(ray, 1e-6f, kMissDistance, &inst);
    EXPECT_NEAR(t, Triangles(ray), 1e-5) << kind;
    face_type* const face = target_face_ptr;
    source_face_ptr = face;
    const ray_type secondary{ray.origin + ray.direction * t, x_vector};
    const float far = Second_closest_intersection(secondary, 1e-6f, kMissDistance, &inst);
    EXPECT_NE(far, kMissDistance) << kind;
    EXPECT_NE(target_face_ptr, face) << kind;
    source_face_ptr = nullptr;
  }
}

}  // namespace
