// Meshes and polygons in pictures: traced through their triangle lists and octrees (facets 0) they cover the
// pixels the z-buffer covers drawing their tessellations (facets 8), to within one pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"
#include "ray_picture.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/traverse.h"
#include "render/attributes.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/scene_objects.h"

namespace {

class RayMeshes : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
  }

  // A pyramid of four triangles on the left, a flat pentagon on the right, no lights.
  static void Build_scene() {
    mesh_type* mesh = New_mesh();
    const vector_type corners[5] = {{-3, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {-3, 1, -1}, {-2, 0, 1.5f}};
    for (const vector_type& p : corners) Add_mesh_vertex(mesh, p * 0.6f, zero_vector, zero_vector, zero_vector);
    for (int k = 1; k <= 4; k++) Add_mesh_edge(mesh, k, k % 4 + 1);  // the base, edges 1 to 4
    for (int k = 1; k <= 4; k++) Add_mesh_edge(mesh, k, 5);          // the sides, edges 5 to 8
    for (int k = 1; k <= 4; k++) {
      Add_mesh_face(mesh, true);
      Add_mesh_edge_index(mesh, k);
      Add_mesh_edge_index(mesh, 4 + k % 4 + 1);
      Add_mesh_edge_index(mesh, -(4 + k));
    }
    polygon_type* pentagon = New_polygon();
    const float xs[5] = {1, 3, 3.3f, 2, 0.8f}, zs[5] = {-1.5f, -1.2f, 0.5f, 1.6f, 0.4f};
    for (int k = 0; k < 5; k++) Add_polygon_vertex(pentagon, vector_type{xs[k], 0.5f, zs[k]} * 0.6f, zero_vector);
    Begin_object_group(1);
    object_decl_type* scene = New_object();
    Inst_geom_prim(Init_mesh(mesh, false, false, false));
    Inst_geom_prim(Init_polygon(pentagon));
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
  }
};

TEST_F(RayMeshes, TracedMeshesAndPolygonsCoverWhatTheZBufferCovers) {
  Build_scene();
  facets = 0;
  const std::vector<bool> traced = Coverage();
  EXPECT_NE(scan_buffer_, 0) << "traced";
  facets = 8;
  const std::vector<bool> drawn = Coverage();
  EXPECT_NE(z_buffer_, 0) << "drawn";
  const int covered = int(std::count(traced.begin(), traced.end(), true));
  EXPECT_GT(covered, 500);
  EXPECT_LT(covered, 160 * 120 / 2);
  EXPECT_EQ(Strays(traced, drawn, 160, 120), 0);
  EXPECT_EQ(Strays(drawn, traced, 160, 120), 0);
}

// With facets and reflections the z-buffer draws the picture and the ray structures serve secondary rays:
// a ray leaving the mirror plane upwards meets the sphere's facets, not its exact surface.
TEST_F(RayMeshes, AMirrorSeesTheFacetedSphere) {
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Inst_geom_prim(Init_sphere({0, 0, 1.5f}, 1, 0, 360, -90, 90));
  Inst_geom_prim(Init_plane({0, 0, 0}, {0, 0, 1}));
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  facets = 8;
  Coverage();
  EXPECT_EQ(scan_buffer_, 0) << "drawn through the z-buffer";
  hierarchical_object_type mirror, seen;
  Init_hierarchical_obj(&mirror);
  Init_hierarchical_obj(&seen);
  const vector_type below{0.25f, 0.1f, -5};
  ASSERT_NEAR(Primary_ray_intersection({below, z_vector}, 1e-6f, kMissDistance, &mirror), 5, 1e-5f);
  ASSERT_EQ(mirror.primitive->kind, plane_object);
  const ray_type reflected{{0.25f, 0.1f, 0}, z_vector};
  const float t = Secondary_ray_intersection(reflected, 1e-6f, kMissDistance, &seen, &mirror);
  ASSERT_NE(seen.primitive, nullptr);
  EXPECT_EQ(seen.primitive->kind, sphere_object);
  EXPECT_NE(seen.face, nullptr) << "a face of the facets";
  const float exact = 1.5f - std::sqrt(1 - 0.25f * 0.25f - 0.1f * 0.1f);
  EXPECT_GT(std::fabs(t - exact), 1e-3f);
  EXPECT_LT(std::fabs(t - exact), 0.1f);
}

// A blob drawn from facets keeps one surface per metaball, each cut at that metaball's box. A row of three
// joined metaballs reaches well beyond any one box, so rays at every lobe must meet the facets near where
// they meet the exact surface.
TEST_F(RayMeshes, RaysMeetEveryMetaballOfAFacetedBlob) {
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  metaball_type* balls = nullptr;
  for (float x : {-1.2f, 0.0f, 1.2f}) {
    metaball_type* ball = New_metaball({x, 0, 0}, 1, 1);
    ball->next = balls;
    balls = ball;
  }
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Inst_geom_prim(Init_blob(balls, 0.4f));
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  const float xs[] = {-1.6f, -1.2f, -0.6f, 0.0f, 0.6f, 1.2f, 1.6f};
  auto distances = [&]() {
    Coverage();
    std::vector<float> ts;
    for (float x : xs) {
      hierarchical_object_type hit;
      Init_hierarchical_obj(&hit);
      ts.push_back(Primary_ray_intersection({{x, 0.05f, -5}, z_vector}, 1e-6f, kMissDistance, &hit));
      EXPECT_TRUE(hit.primitive && hit.primitive->kind == blob_object) << "x " << x;
    }
    return ts;
  };
  facets = 0;
  const std::vector<float> exact = distances();
  facets = 8;
  scan_buffer_ = 0;
  const std::vector<float> faceted = distances();
  EXPECT_EQ(scan_buffer_, 0) << "drawn through the z-buffer";
  for (size_t k = 0; k < exact.size(); k++) {
    ASSERT_LT(exact[k], 5) << "x " << xs[k];
    EXPECT_NEAR(faceted[k], exact[k], 0.03f) << "x " << xs[k];
  }
}

}  // namespace
