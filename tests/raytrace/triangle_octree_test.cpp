// The triangle octree: which voxels list a triangle, the same hits as testing every triangle, and the records
// a hit leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "brute_force_tracers.h"
#include "hand_triangles.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/geometry.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/polymeshes.h"
#include "modeller_setup.h"
#include "ov_test.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/ray_scene.h"
#include "raytrace/triangle_tracer.h"

namespace {

using TriangleVoxels = HandTriangles;

TEST_F(TriangleVoxels, WhichTrianglesMeetABox) {
  const float box[kExtentBoxSize] = {0, 1, 0, 1, 0, 1};
  struct {
    const char* what;
    vector_type a, b, c;
    bool meets;
  } const cases[] = {
      {"inside", {0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.2f, 0.8f, 0.5f}, true},
      {"an edge passes through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {2, 0.6f, 0.5f}, true},
      {"the box passes through it", {-5, -5, 0.5f}, {10, -5, 0.5f}, {-5, 10, 0.5f}, true},
      {"its plane cuts a corner", {2.2f, -1, -1}, {-1, 2.2f, -1}, {-1, -1, 2.2f}, true},
      {"beyond one side", {0.5f, 0.5f, 2}, {0.6f, 0.5f, 2}, {0.5f, 0.6f, 3}, false},
      {"its plane passes the far corner", {4.5f, -0.5f, -0.5f}, {-0.5f, 4.5f, -0.5f}, {-0.5f, -0.5f, 4.5f}, false},
  };
  for (const auto& c : cases) {
    Add(c.a, c.b, c.c);
    EXPECT_EQ(Triangle_in_extent_box(&triangles_.back(), box), c.meets) << c.what;
  }
  // A side number that does not exist is an impossible case.
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([&] { Triangle_beyond_side(&triangles_.front(), box, 6); }), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].text.find("renderer/tri_voxels"), std::string::npos) << ovtest::Alerts()[0].text;
}

TEST_F(TriangleVoxels, TheUnitTriangleCrossing) {
  struct {
    vector_type from, to;
    bool crosses;
  } const cases[] = {
      {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, true},
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 3}, false},   // ends before the plane
      {{0.6f, 0.6f, -1}, {0.6f, 0.6f, 1}, false},  // beyond the long edge
      {{0, 0.5f, -1}, {0, 0.5f, 1}, false},        // on an edge: strict
      {{0.2f, 0.2f, 0}, {0.8f, 0.2f, 0}, false},   // in the plane
  };
  for (const auto& c : cases) EXPECT_EQ(Line_in_unit_triangle(c.from, c.to), c.crosses);
}

// A ray starting 1e-7 above a triangle does not hit it, even with a span reaching behind the origin.
TEST_F(TriangleVoxels, HitsCloserThan1e6AreIgnored) {
  Add({0, 1, -0.5f}, {0, 0, -0.5f}, {1, 0, -0.5f});
  Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  triangle_voxel_type* root = Voxelized()->triangle_voxels;
  vector_type normal;
  Begin_primary_search();
  const float t = Triangle_mesh_intersection({{0.25f, 0.25f, 1e-7f}, {0, 0, -1}}, -1, kMissDistance, root, &normal,
                                             &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                             &last_ray_v_axis_interpolation);
  EXPECT_NEAR(t, 0.5f, 1e-6f);
}

// Both records of a hit describe the hit triangle, also when its distance comes from its mailbox; the
// first vertex, where the blend weight is 0/0, gives that vertex's values.
TEST_F(TriangleVoxels, RecordsDescribeTheNearestTriangle) {
  Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  Add({1, 0, -0.5f}, {1, 1, -0.5f}, {0, 1, -0.5f});
  triangle_voxel_type* root = Voxelized()->triangle_voxels;
  const ray_type ray = Down(0.25f, 0.25f);
  Begin_primary_search();
  interpolation_type normal{};
  EXPECT_EQ(Smooth_triangle_mesh_intersection(ray, 0, kMissDistance, root, &normal, &last_ray_texture_interpolation,
                                              &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation),
            5);
  const vector_type texture = Interpolate(last_ray_texture_interpolation);
  const vector_type blended = Interpolate(normal);
  // Another triangle's hit overwrites the shared records; the same ray in the same search answers from the
  // mailbox and fills them for its own triangle again.
  Fill_triangle_blends(&triangles_.back(), 0.9f, 0.05f, &normal, &last_ray_texture_interpolation,
                       &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation);
  const uint32_t tests = data_.triangle_nodes->mailbox.tests;
  EXPECT_EQ(Smooth_triangle_mesh_intersection(ray, 0, kMissDistance, root, &normal, &last_ray_texture_interpolation,
                                              &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation),
            5);
  EXPECT_EQ(data_.triangle_nodes->mailbox.tests, tests) << "answered from the mailbox";
  EXPECT_EQ(Interpolate(last_ray_texture_interpolation), texture);
  EXPECT_EQ(Interpolate(normal), blended);
  EXPECT_NEAR(texture.x, 0.25f, 1e-6f);
  EXPECT_NEAR(blended.x, 1 * 0.5f + 2 * 0.25f, 1e-6f);

  // At the first vertex, on a ray that the outline rule passes through the triangle there.
  Begin_primary_search();
  EXPECT_EQ(Smooth_triangle_mesh_intersection({{0.5f, 0.5f, 5}, {-0.5f, 0.5f, -5}}, 0, kMissDistance, root, &normal,
                                              &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                              &last_ray_v_axis_interpolation),
            1);
  EXPECT_EQ(Interpolate(last_ray_texture_interpolation), (vector_type{0, 1, 0}));
  EXPECT_EQ(Interpolate(normal), (vector_type{0, 0, 1}));
}

// A smooth wavy sheet of 100 × 100 squares cut into 20,000 triangles, inside the unit cube.
mesh_type* Wavy_sheet() {
  constexpr int kSide = 101;  // vertices along each edge
  mesh_type* mesh = New_mesh();
  for (int i = 0; i < kSide; i++)
    for (int j = 0; j < kSide; j++) {
      const float x = -0.9f + 1.8f * i / (kSide - 1), y = -0.9f + 1.8f * j / (kSide - 1);
      Add_mesh_vertex(mesh, {x, y, 0.3f * std::sin(7 * x) * std::cos(5 * y)}, zero_vector, {x, y, 0}, zero_vector);
    }
  std::map<std::pair<int, int>, int> edges;
  auto triangle = [&](int a, int b, int c) {
    Add_mesh_face(mesh, true);
    for (const auto& [from, to] : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)}) {
      auto [entry, added] = edges.emplace(std::make_pair(std::min(from, to), std::max(from, to)), mesh->edge_count + 1);
      if (added) Add_mesh_edge(mesh, entry->first.first, entry->first.second);
      Add_mesh_edge_index(mesh, from < to ? entry->second : -entry->second);
    }
  };
  auto at = [](int i, int j) { return i * kSide + j + 1; };
  for (int i = 0; i + 1 < kSide; i++)
    for (int j = 0; j + 1 < kSide; j++) {
      triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return mesh;
}

// The sheet as a smooth mesh's surface and triangles, with its triangle octree.
class TriangleMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    Start_modeller(8);
    Init_intersect();
    Init_walk_voxels();
    mesh_ = Wavy_sheet();
    surface_type* surface = Mesh_b_rep(mesh_, true, false, false, true);
    inst_.mesh_data = New_ray_mesh_data();
    data_ = inst_.mesh_data;
    data_->surface = surface;
    Set_geometry(surface->geometry);
    Bind_point_geometry(surface, surface->geometry);
    Bind_vertex_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
    Find_mesh_face_normals(surface);
    Find_mesh_vertex_normals(surface);
    Find_mesh_uv_vectors(surface);
    data_->triangles = Triangulate_mesh(surface);
    Voxelize_triangles(&inst_, &unit_trans, &unit_trans);
  }
  void TearDown() override {
    Free_ray_mesh_data(&inst_.mesh_data);
    Free_mesh(&mesh_);
    Init_mesh_voxel_pools();
    Stop_modeller();
  }

  float Trace(const ray_type& ray, interpolation_type* normal) {
    Begin_primary_search();
    target_face_ptr = nullptr;
    return Smooth_triangle_mesh_intersection(ray, 1e-6f, kMissDistance, data_->triangle_voxels, normal,
                                             &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                             &last_ray_v_axis_interpolation);
  }

  mesh_type* mesh_ = nullptr;
  ray_object_inst_type inst_{};
  ray_mesh_data_type* data_ = nullptr;
};

vector_type Position(const triangle_type* triangle, int n) {
  return triangle->vertices[n]->point->point_geometry->position;
}

TEST_F(TriangleMesh, TheOctreeFindsWhatEveryTriangleGives) {
  int count = 0;
  for (const triangle_type* t = data_->triangles; t; t = t->next) count++;
  ASSERT_GE(count, 20000);
  std::vector<ray_type> rays;
  std::mt19937 random(113);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int n = 0; n < 2000; ++n) {
    const vector_type origin{unit(random) * 4, unit(random) * 4, unit(random) * 4};
    const vector_type target{unit(random), unit(random), unit(random) * 0.3f};
    rays.push_back({origin, target - origin});
  }
  // Rays at vertices and at the middles of edges, which two triangles or more share.
  int n = 0;
  for (const triangle_type* t = data_->triangles; t; t = t->next, n++) {
    if (n % 97 != 0) continue;
    const vector_type origin{unit(random) * 4, unit(random) * 4, 3};
    for (vector_type target : {Position(t, 0), Position(t, 1), (Position(t, 1) + Position(t, 2)) * 0.5f})
      rays.push_back({origin, target - origin});
  }
  int hits = 0;
  for (size_t r = 0; r < rays.size(); ++r) {
    interpolation_type normal;
    const triangle_type* expected_triangle;
    const float expected = Brute_force_triangle_intersection(rays[r], 1e-6f, kMissDistance, data_->triangles,
                                                             &expected_triangle);
    const float t = Trace(rays[r], &normal);
    ASSERT_EQ(t, expected) << r;
    if (t == kMissDistance) continue;
    hits++;
    EXPECT_NE(target_face_ptr, nullptr);
  }
  EXPECT_GT(hits, 1000);
}

// At a vertex the blended normal is that vertex's own.
TEST_F(TriangleMesh, ASmoothNormalAtAVertexIsTheVertexNormal) {
  int n = 0, checked = 0;
  for (const triangle_type* t = data_->triangles; t; t = t->next, n++) {
    if (n % 211 != 0) continue;
    for (int corner = 0; corner < 3; corner++) {
      const vector_type p = Position(t, corner);
      const ray_type ray{p + vector_type{0.2f, 0.1f, 3}, vector_type{-0.2f, -0.1f, -3}};
      interpolation_type normal;
      const float hit = Trace(ray, &normal);
      if (std::fabs(hit - 1) > 1e-4f) continue;  // the vertex is hidden behind a wave
      const vector_type expected = t->vertex_data[corner]->normal, blended = Interpolate(normal);
      EXPECT_NEAR(blended.x, expected.x, 1e-3f) << n;
      EXPECT_NEAR(blended.y, expected.y, 1e-3f) << n;
      EXPECT_NEAR(blended.z, expected.z, 1e-3f) << n;
      checked++;
    }
  }
  EXPECT_GT(checked, 30);
}

// Rays through the sheet's corners and along its edges, from near and from thousands of sizes away, each meet
// exactly one of the triangles around them: the walk finds no crack between them.
TEST_F(TriangleMesh, RaysThroughSharedEdgesAndCornersMeetOneTriangle) {
  std::map<const point_type*, std::vector<const triangle_type*>> around;
  for (const triangle_type* t = data_->triangles; t; t = t->next)
    for (const vertex_type* vertex : t->vertices) around[vertex->point].push_back(t);
  for (float distance : {3.0f, 10000.0f}) {
    SCOPED_TRACE(distance);
    const vector_type origin = vector_type{0.06f, -0.03f, 1} * distance;
    int n = 0, cracks = 0, doubles = 0;
    for (const triangle_type* t = data_->triangles; t; t = t->next, n++) {
      if (n % 13 != 0) continue;
      for (float along : {0.0f, 0.13f, 0.5f}) {
        const vector_type target = Position(t, 0) + (Position(t, 1) - Position(t, 0)) * along;
        if (std::fabs(target.x) > 0.89f || std::fabs(target.y) > 0.89f) continue;  // the sheet's own border
        const ray_type ray{origin, target - origin};
        interpolation_type normal;
        cracks += Trace(ray, &normal) == kMissDistance;
        int met = 0;
        for (const triangle_type* u : around[t->vertices[0]->point]) {
          float hit, x, y;
          met += Mesh_triangle_hit(ray, 1e-6f, kMissDistance, u, &hit, &x, &y);
        }
        doubles += met > 1;
      }
    }
    EXPECT_EQ(cracks, 0);
    EXPECT_EQ(doubles, 0);
  }
}

}  // namespace
