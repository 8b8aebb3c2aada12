// The mesh octree and its walkers: the same hits as testing every face, the octree's shape, the mailboxes
// and the faces a ray leaves from.
#include "raytrace/mesh_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <random>

#include "brute_force_tracers.h"
#include "instances.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/geometry.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/topology.h"
#include "modeller/volumes.h"
#include "modeller_setup.h"
#include "raytrace/intersect.h"
#include "raytrace/mesh_octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"

namespace {

// The modeller's faceted surfaces at facet count 8, each with its mesh octree.
class MeshOctree : public ::testing::Test {
 protected:
  void SetUp() override {
    Start_modeller(8);
    Init_intersect();
    Init_walk_voxels();
  }
  void TearDown() override {
    for (ray_object_inst_type& inst : instances_) Free_ray_mesh_data(&inst.mesh_data);
    Init_mesh_voxel_pools();
    Free_surface(&torus_);
    Free_surface(&blob_);
    Free_metaballs(&metaballs_);
    Stop_modeller();
  }

  // Mesh data holding a counted copy of the surface, voxelized.
  ray_mesh_data_type* Voxelized(surface_type* surface) {
    ray_object_inst_type& inst = instances_.emplace_back(Instance(sphere_object));
    inst.mesh_data = New_ray_mesh_data();
    inst.mesh_data->surface = Copy_surface(surface);
    Voxelize_mesh(&inst, &unit_trans, &unit_trans);
    return inst.mesh_data;
  }
  surface_type* Sphere() { return Sphere_b_rep(0, 360, -90, 90); }
  surface_type* Torus() { return torus_ = Torus_b_rep(0.25f, 0, 360, -90, 90); }
  surface_type* Blob() {
    metaballs_ = New_metaball({0, 0, 0}, 1, 1);
    return blob_ = Blob_b_rep(metaballs_, 0.3f, {1, 1, 1});
  }

  std::deque<ray_object_inst_type> instances_;
  surface_type* torus_ = nullptr;
  surface_type* blob_ = nullptr;
  metaball_type* metaballs_ = nullptr;
};

// A new ray search, leaving from the source face and point set.
float Trace(const ray_type& ray, mesh_voxel_type* root, float t_min = 1e-6f) {
  face_type* const face = source_face_ptr;
  point_type* const point = source_point_ptr;
  Begin_primary_search();
  source_face_ptr = face;
  source_point_ptr = point;
  target_face_ptr = nullptr;
  return Fast_mesh_intersection(ray, t_min, kMissDistance, root);
}

void For_each_leaf(mesh_voxel_type* voxel, const std::function<void(mesh_voxel_type*)>& visit) {
  if (!voxel->subdivided) return visit(voxel);
  for (int c = 0; c < 8; c++) For_each_leaf(voxel->children[c >> 2][(c >> 1) & 1][c & 1], visit);
}

// Seeded rays at the cube from every side, rays lying in the centre planes, and rays starting inside.
std::vector<ray_type> Test_rays() {
  std::vector<ray_type> rays;
  std::mt19937 random(112);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int n = 0; n < 400; ++n) {
    const vector_type origin{unit(random) * 4, unit(random) * 4, unit(random) > 0 ? 3.0f : -3.0f};
    const vector_type target{unit(random) * 1.2f, unit(random) * 1.2f, unit(random) * 1.2f};
    rays.push_back({origin, (target - origin) * (1.5f + unit(random))});
  }
  for (int n = 0; n < 100; ++n) {
    const float a = unit(random), b = unit(random);
    rays.push_back({{-3, 0, a}, {1, 0, b * 0.3f}});   // in the plane y = 0
    rays.push_back({{a, -3, 0}, {b * 0.3f, 1, 0}});   // in z = 0
    rays.push_back({{0, a, 3}, {0, b * 0.3f, -1}});   // in x = 0
    rays.push_back({{0, 0, -3}, {0, 0, 1}});          // along an axis, through the octree's centre
    rays.push_back({{a * 0.5f, b * 0.5f, unit(random) * 0.5f}, {unit(random), unit(random), unit(random)}});
  }
  return rays;
}

TEST_F(MeshOctree, TheOctreeFindsWhatEveryFaceGives) {
  const std::function<surface_type*()> surfaces[] = {[this] { return Sphere(); }, [this] { return Torus(); },
                                                     [this] { return Blob(); }};
  for (const auto& make : surfaces) {
    surface_type* surface = make();
    mesh_voxel_type* root = Voxelized(surface)->mesh_voxels;
    int hits = 0, ties = 0;
    const std::vector<ray_type> rays = Test_rays();
    for (size_t n = 0; n < rays.size(); ++n) {
      const ray_type& ray = rays[n];
      face_type* expected_face;
      const float expected = Brute_force_mesh_intersection(ray, 1e-6f, kMissDistance, surface, &expected_face);
      const float t = Trace(ray, root);
      ASSERT_NEAR(t, expected, expected * 1e-6f) << n;  // faces meeting at an edge agree to rounding
      if (t == kMissDistance) continue;
      ++hits;
      if (target_face_ptr != expected_face) {
        ties += n < 400;  // a seeded ray through an edge that two faces share (the planar rays run along edges)
        Begin_primary_search();
        EXPECT_EQ(Face_intersection(ray, 1e-6f, kMissDistance, target_face_ptr), t) << n;
      }
    }
    EXPECT_GT(hits, 200);
    EXPECT_LT(ties, hits / 10);
  }
}

TEST_F(MeshOctree, LeavesHoldAtMostTwelveFacesInFiveLevels) {
  for (surface_type* surface : {Sphere(), Torus()}) {
    mesh_voxel_type* root = Voxelized(surface)->mesh_voxels;
    ASSERT_TRUE(root->subdivided);
    int leaves = 0;
    For_each_leaf(root, [&](mesh_voxel_type* leaf) {
      leaves++;
      EXPECT_LE(leaf->level, 5);
      int faces = 0;
      for (face_node_ref_type* ref = leaf->faces; ref; ref = ref->next) faces++;
      if (leaf->level < 5) {
        EXPECT_LE(faces, kMaxLeafItems);
      }
      // Each neighbour link leads across the side to a voxel at least as large.
      for (int side = 0; side < kExtentBoxSize; side++) {
        mesh_voxel_type* across = leaf->neighbours[side];
        const bool boundary = leaf->extent[side] == (side % 2 ? 1.0f : -1.0f);
        ASSERT_EQ(across == nullptr, boundary) << side;
        if (!across) continue;
        EXPECT_EQ(across->extent[side ^ 1], leaf->extent[side]);
        EXPECT_LE(across->level, leaf->level);
      }
    });
    EXPECT_GT(leaves, 8);
  }
  // A surface of few faces still splits the root once.
  mesh_voxel_type* block = Voxelized(Block_b_rep())->mesh_voxels;
  ASSERT_TRUE(block->subdivided);
  For_each_leaf(block, [](mesh_voxel_type* leaf) { EXPECT_EQ(leaf->level, 2); });
}

// Rays missing the cube visit no face; a face listed in several leaves along a ray is tested once per
// search, and again in the next search.
TEST_F(MeshOctree, MailboxesTestAFaceOncePerRaySearch) {
  ray_mesh_data_type* data = Voxelized(Sphere());
  auto tests = [data] {
    std::map<face_node_type*, uint32_t> counts;
    for (face_node_type* node = data->face_nodes; node; node = node->next) counts[node] = node->mailbox.tests;
    return counts;
  };
  EXPECT_EQ(Trace({{-5, 2, 0}, x_vector}, data->mesh_voxels), kMissDistance);
  EXPECT_EQ(Trace({{-5, 1.01f, 0}, {1, 0, 0.001f}}, data->mesh_voxels), kMissDistance);
  for (const auto& [node, count] : tests()) EXPECT_EQ(count, 0u);

  int retested = 0;
  for (const ray_type& ray : Test_rays()) {
    for (bool mailboxes : {true, false}) {
      g_use_mailboxes = mailboxes;
      const auto before = tests();
      const float t = Trace(ray, data->mesh_voxels);
      for (const auto& [node, count] : tests()) {
        const uint32_t more = count - before.at(node);
        if (mailboxes) {
          ASSERT_LE(more, 1u);
        }
        if (more > 1) retested++;
      }
      g_use_mailboxes = true;
      ASSERT_EQ(Trace(ray, data->mesh_voxels), t);
    }
  }
  EXPECT_GT(retested, 10) << "without mailboxes faces listed in two leaves are tested twice";
}

// A mailbox answers only the search that filled it: the search after one that left from a point tests the
// faces around that point again.
TEST_F(MeshOctree, ARayLeavingAFaceOrAPointDoesNotHitItAgain) {
  surface_type* sphere = Sphere();
  mesh_voxel_type* root = Voxelized(sphere)->mesh_voxels;
  const ray_type primary{{-5, 0.1f, 0.05f}, x_vector};
  const float t = Trace(primary, root);
  ASSERT_NE(t, kMissDistance);
  face_type* const face = target_face_ptr;
  // Just before the face, the same face is 1e-3 away; leaving it, the far side of the sphere is next.
  const ray_type secondary{primary.origin + primary.direction * (t - 1e-3f), x_vector};
  EXPECT_NEAR(Trace(secondary, root), 1e-3f, 1e-5);
  source_face_ptr = face;
  const float far = Trace(secondary, root);
  EXPECT_GT(far, 1.5f);
  EXPECT_NE(target_face_ptr, face);
  source_face_ptr = nullptr;

  // From beside a vertex of that face towards the centre: one of the faces around it is 1e-3 away, and none
  // of them is hit once the ray leaves the vertex's point.
  const directed_edge_type* edge = face->first_cycle->first_directed_edge;
  point_type* point = edge->orientation ? edge->edge->first_point : edge->edge->second_point;
  const vector_type p = point->point_geometry->position;
  const vector_type beside = p * 1.001f + Cross_product(p, {0.3f, 0.5f, 0.8f}) * 1e-3f;
  const ray_type inward{beside, p * -1.0f};
  source_point_ptr = point;
  EXPECT_GT(Trace(inward, root), 1.5f);
  source_point_ptr = nullptr;
  EXPECT_LT(Trace(inward, root), 0.01f) << "a mailbox of the search from the point answered";
}

// A ray along an axis meets the block's face that it looks at, inside its square, and misses beside it; the
// faces along the ray, seen edge on, hold nothing.
TEST_F(MeshOctree, ARayAlongAnAxisMeetsTheFaceItLooksAt) {
  mesh_voxel_type* block = Voxelized(Block_b_rep())->mesh_voxels;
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
    EXPECT_EQ(Trace({c.from + c.across * 0.3f, c.along}, block), 4);
    EXPECT_EQ(target_face_ptr->face_geometry->normal, c.along * -1.0f);
    EXPECT_EQ(Trace({c.from + c.across * 1.01f, c.along}, block), kMissDistance);
    EXPECT_EQ(Trace({c.from - c.across * 1.01f, c.along}, block), kMissDistance);
  }
  // The span's bounds count.
  Begin_primary_search();
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, 4, block), 4);
  Begin_primary_search();
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, 3.99f, block), kMissDistance);
  EXPECT_EQ(Fast_mesh_intersection({{-5, 0.3f, 0}, x_vector}, 0, kMissDistance, nullptr), kMissDistance);
}

// The faces that a ray meets within a millionth of the distance t.
int Faces_met_at(const ray_type& ray, float t, surface_type* surface) {
  int met = 0;
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    Begin_primary_search();
    const float w = Face_intersection(ray, 1e-6f, kMissDistance, face);
    met += std::fabs(w - t) <= 1e-6f * t;
  }
  return met;
}

// Whether every face around the point faces the same way along the ray, clearly: not on an outline.
bool Faces_alike_around(const point_type* point, vector_type direction, surface_type* surface) {
  int front = 0, back = 0;
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    bool around = false;
    for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next)
      around |= d->edge->first_point == point || d->edge->second_point == point;
    if (!around) continue;
    const float facing = Dot_product(face->face_geometry->normal, direction) / Vector_length(direction);
    front += facing < -0.05f;
    back += facing > 0.05f;
    if (std::fabs(facing) <= 0.05f) return false;
  }
  return front == 0 || back == 0;
}

// A ray through a vertex or an edge that faces share meets exactly one of them there: the sphere's pole, a
// vertex on its equator, the block's corner and the middle of an edge, and rays from one eye through every
// vertex and the middle of every edge of the closed sphere and torus, on the near side and the far, wherever the
// faces around are not on an outline. The ray's direction reaches the point at t = 1.
TEST_F(MeshOctree, ARayThroughAVertexOrAnEdgeMeetsExactlyOneFaceThere) {
  surface_type* block = Block_b_rep();
  surface_type* sphere = Sphere();
  mesh_voxel_type* sphere_root = Voxelized(sphere)->mesh_voxels;
  mesh_voxel_type* block_root = Voxelized(block)->mesh_voxels;
  const struct {
    mesh_voxel_type* root;
    surface_type* surface;
    ray_type ray;
  } cases[] = {{sphere_root, sphere, {{0, 0, 5}, {0, 0, -4}}},  {sphere_root, sphere, {{0, 0, -5}, {0, 0, 4}}},
               {sphere_root, sphere, {{5, 0, 0}, {-4, 0, 0}}},  {block_root, block, {{5, 5, 5}, {-4, -4, -4}}},
               {block_root, block, {{5, 5, 0.3f}, {-4, -4, 0}}}, {block_root, block, {{0.3f, -5, -5}, {0, 4, 4}}}};
  for (const auto& c : cases) {
    EXPECT_EQ(Trace(c.ray, c.root), 1) << c.ray.origin.x << " " << c.ray.origin.y;
    EXPECT_EQ(Faces_met_at(c.ray, 1, c.surface), 1) << c.ray.origin.x << " " << c.ray.origin.y;
  }
  surface_type* torus = torus_ = Torus_b_rep(0.25f, 0, 360, 0, 360);  // closed: its tube swept all round
  Voxelized(torus);
  const vector_type eye{0.37f, -4.1f, 1.3f};
  for (surface_type* surface : {sphere, torus}) {
    int vertices = 0, edges = 0;
    for (face_type* face = surface->topology->first_face; face; face = face->next)
      for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) {
        const point_type* point = d->edge->first_point;
        const vector_type at = point->point_geometry->position;
        const vector_type middle = (at + d->edge->second_point->point_geometry->position) * 0.5f;
        if (Faces_alike_around(point, at - eye, surface)) {
          vertices++;
          EXPECT_EQ(Faces_met_at({eye, at - eye}, 1, surface), 1) << "vertex " << at.x << " " << at.y << " " << at.z;
        }
        if (Faces_alike_around(point, middle - eye, surface) &&
            Faces_alike_around(d->edge->second_point, middle - eye, surface)) {
          edges++;
          EXPECT_EQ(Faces_met_at({eye, middle - eye}, 1, surface), 1)
              << "edge " << middle.x << " " << middle.y << " " << middle.z;
        }
      }
    EXPECT_GT(vertices, 100);
    EXPECT_GT(edges, 100);
  }
}

// An instance of a curved kind with a tessellated form is traced from its facets, for either crossing.
TEST_F(MeshOctree, TheDispatchTracesCurvedKindsFromTheirFacets) {
  ray_mesh_data_type* sphere = Voxelized(Sphere());
  ray_mesh_data_type* torus = Voxelized(Torus());
  for (object_kind_type kind : {sphere_object, cylinder_object, cone_object, paraboloid_object, hyperboloid1_object,
                                hyperboloid2_object, torus_object, blob_object}) {
    ray_mesh_data_type* data = kind == torus_object ? torus : sphere;
    ray_object_inst_type inst = Instance(kind);
    inst.mesh_data = data;
    const ray_type ray{{-5, 0.1f, 0.05f}, x_vector};
    Begin_primary_search();
    const float t = Closest_intersection(ray, 1e-6f, kMissDistance, &inst);
    face_type* expected_face;
    EXPECT_EQ(t, Brute_force_mesh_intersection(ray, 1e-6f, kMissDistance, data->surface, &expected_face)) << kind;
    face_type* const face = target_face_ptr;
    const ray_type secondary{ray.origin + ray.direction * t, x_vector};
    Begin_primary_search();
    source_face_ptr = face;
    const float far = Second_closest_intersection(secondary, 1e-6f, kMissDistance, &inst);
    EXPECT_NE(far, kMissDistance) << kind;
    EXPECT_NE(target_face_ptr, face) << kind;
    source_face_ptr = nullptr;
  }
}

// The two walkers that blend vertex values find the distance the fast walker finds.
TEST_F(MeshOctree, TheBlendingWalkersAgreeWithTheFastOne) {
  ray_mesh_data_type* data = Voxelized(Sphere());
  mesh_voxel_type* root = data->mesh_voxels;
  Bind_vertex_geometry(data->surface, data->surface->geometry);
  std::mt19937 random(6112);
  std::uniform_real_distribution<float> unit(-0.9f, 0.9f);
  for (int n = 0; n < 100; ++n) {
    const ray_type ray{{-4, unit(random), unit(random)}, {1, unit(random) * 0.1f, unit(random) * 0.1f}};
    const float t = Trace(ray, root);
    if (t == kMissDistance) continue;
    face_type* const face = target_face_ptr;
    interpolation_type normal{}, texture{};
    Begin_primary_search();
    EXPECT_NEAR(Smooth_mesh_intersection(ray, 1e-6f, kMissDistance, root, &normal, &texture), t, 1e-4f * t) << n;
    // The sphere's vertex normals point out of it, as the blend does at the hit.
    const vector_type hit = ray.origin + ray.direction * t;
    EXPECT_GT(Dot_product(Interpolate(normal), hit), 0.9f * Vector_length(Interpolate(normal))) << n;
    vector_type flat;
    Begin_primary_search();
    EXPECT_NEAR(Mesh_intersection(ray, 1e-6f, kMissDistance, root, &flat, &texture), t, 1e-4f * t) << n;
    EXPECT_EQ(flat, face->face_geometry->normal) << n;
  }
}

}  // namespace
