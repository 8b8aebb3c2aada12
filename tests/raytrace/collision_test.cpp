// Collision and proximity queries: tessellated edges against exact ray-traced shapes, the hit point and
// normal of a traced ray, and the vertex nearest to a plane or a point.
#include "raytrace/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

#include "instances.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "modeller_setup.h"
#include "ov_test.h"
#include "foundation/transform_stack.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "render/shading_coords.h"
#include "raytrace/traverse.h"

namespace {

class Collisions : public ::testing::Test {
 protected:
  void SetUp() override {
    Start_modeller(8);
    Init_intersect();
    Init_walk_voxels();
    Init_coords();
  }
  void TearDown() override { Stop_modeller(); }

  // A shape of the kind placed by frame: its tessellation as a view instance linked to its exact ray-traced
  // instance.
  view_object_inst_type* Shape(object_kind_type kind, surface_type* surface, const trans_type& frame) {
    ray_object_inst_type& ray = rays_.emplace_back(Instance(kind, 0.5f, frame));
    ray.normal_axes = Normal_axes(ray.object_axes);
    view_object_inst_type& view = views_.emplace_back();
    view.trans = frame;
    view.kind = surface_view_inst;
    view.surface = surface;
    view.ray_object = &ray;
    return &view;
  }
  view_object_inst_type* Sphere(vector_type centre, float r) {
    return Shape(sphere_object, Sphere_b_rep(0, 360, -90, 90), {centre, x_vector * r, y_vector * r, z_vector * r});
  }
  view_object_inst_type* Block() { return Shape(block_object, Block_b_rep(), unit_trans); }
  // A view instance of sub-objects.
  view_object_inst_type* Group(std::initializer_list<view_object_inst_type*> members) {
    view_object_decl_type& decl = decls_.emplace_back();
    view_object_inst_type** tail = &decl.first;
    for (view_object_inst_type* member : members) {
      *tail = member;
      tail = &member->next;
    }
    view_object_inst_type& group = views_.emplace_back();
    group.kind = complex_view_inst;
    group.decl = &decl;
    return &group;
  }

  std::deque<ray_object_inst_type> rays_;
  std::deque<view_object_inst_type> views_;
  std::deque<view_object_decl_type> decls_;
};

// The first edge of the unit sphere's tessellation, in topology order, that crosses the sphere of radius 1
// at c strictly between its ends, and where.
bool First_crossing(surface_type* sphere, vector_type c, vector_type* point, vector_type* start) {
  Bind_point_geometry(sphere, sphere->geometry);
  for (const edge_type* edge = sphere->topology->first_edge; edge; edge = edge->next) {
    const vector_type p1 = edge->first_point->point_geometry->position;
    const vector_type d = edge->second_point->point_geometry->position - p1;
    const double a = Dot_product(d, d), b = 2.0 * Dot_product(d, p1 - c), k = Dot_product(p1 - c, p1 - c) - 1.0;
    const double root = b * b - 4 * a * k;
    if (root < 0) continue;
    for (double t : {(-b - std::sqrt(root)) / (2 * a), (-b + std::sqrt(root)) / (2 * a)}) {
      if (t > 1e-6 && t < 1) {
        *point = p1 + d * static_cast<float>(t);
        *start = p1;
        return true;
      }
    }
  }
  return false;
}

TEST_F(Collisions, TwoUnitSpheresCollideWhenTheyOverlap) {
  view_object_inst_type* a = Sphere({0, 0, 0}, 1);
  view_object_inst_type* b = Sphere({1.5f, 0, 0}, 1);
  vector_type point, normal;
  ASSERT_TRUE(Object_hits_object(a, b, &point, &normal));
  vector_type expected, start;
  ASSERT_TRUE(First_crossing(a->surface, {1.5f, 0, 0}, &expected, &start));
  EXPECT_LT(Vector_length(point - expected), 1e-4f) << "the first crossing in a's edge order";
  EXPECT_NEAR(Vector_length(point - vector_type{1.5f, 0, 0}), 1, 1e-4f) << "on b's surface";
  EXPECT_NEAR(Vector_length(normal), 1, 1e-4f);
  EXPECT_GT(std::fabs(Dot_product(normal, point - vector_type{1.5f, 0, 0})), 0.999f) << "b's surface normal";
  EXPECT_GT(Dot_product(normal, start - point), 0) << "facing the edge's start";

  const vector_type untouched{7, 7, 7};
  point = normal = untouched;
  EXPECT_FALSE(Object_hits_object(a, Sphere({2.1f, 0, 0}, 1), &point, &normal));
  EXPECT_EQ(point, untouched);
  EXPECT_EQ(normal, untouched);
}

TEST_F(Collisions, OneObjectInsideAnotherDoesNotCollide) {
  view_object_inst_type* small = Sphere({0.1f, 0, 0}, 0.3f);
  view_object_inst_type* big = Sphere({0, 0, 0}, 2);
  vector_type point, normal;
  EXPECT_FALSE(Object_hits_object(small, big, &point, &normal));
  EXPECT_FALSE(Object_hits_object(big, small, &point, &normal));
}

// A small sphere whose leftmost vertex lies on the block's face x = 1: edges that start or end there do not
// collide; moved a little into the block, they do, and the block's edges are not needed.
TEST_F(Collisions, AnEdgeTouchingAtItsEndDoesNotCollide) {
  view_object_inst_type* block = Block();
  view_object_inst_type* touching = Sphere({1.5f, 0, 0}, 0.5f);
  const vector_type face_point{1, 0, 0};
  EXPECT_EQ(Closest_to_point_on_object(touching, &face_point).x, 1.0f);
  vector_type point, normal;
  EXPECT_FALSE(Object_hits_object(touching, block, &point, &normal));
  ASSERT_TRUE(Object_hits_object(Sphere({1.49f, 0, 0}, 0.5f), block, &point, &normal));
  EXPECT_FLOAT_EQ(point.x, 1);
  EXPECT_EQ(std::fabs(normal.x), 1.0f) << "the block's face";
}

// A nested group is walked in world coordinates.
TEST_F(Collisions, SubObjectsCollideInWorldCoordinates) {
  view_object_inst_type* inner = Sphere({0, 0, 0}, 1);
  view_object_inst_type* group = Group({inner});
  group->trans = {{3, 0, 0}, x_vector, y_vector, z_vector};
  vector_type point, normal;
  EXPECT_TRUE(Object_hits_object(group, Sphere({4.5f, 0, 0}, 1), &point, &normal));
  EXPECT_NEAR(Vector_length(point - vector_type{4.5f, 0, 0}), 1, 1e-4f);
  EXPECT_FALSE(Object_hits_object(group, Sphere({0.5f, 0, 0}, 1), &point, &normal));
}

// Groups nested deeper than a transformation stack holds are walked too, each frame composed into the next.
TEST_F(Collisions, GroupsNestedDeeperThanAFrameStackAreWalked) {
  view_object_inst_type* nested = Sphere({0, 0, 0}, 1);
  constexpr int kLevels = kMaxStackHeight + 6;
  for (int level = 0; level < kLevels; level++) {
    nested = Group({nested});
    nested->trans = {{0.1f, 0, 0}, x_vector, y_vector, z_vector};
  }
  const float centre = 0.1f * kLevels;
  const trans_mode_type mode = Get_trans_mode();
  const vector_type target{centre + 5, 0, 0};
  EXPECT_NEAR(Closest_to_point_on_object(nested, &target).x, centre + 1, 1e-4f);
  vector_type point, normal;
  EXPECT_TRUE(Object_hits_object(nested, Sphere({centre + 1.5f, 0, 0}, 1), &point, &normal));
  EXPECT_FALSE(Object_hits_object(nested, Sphere({centre + 2.5f, 0, 0}, 1), &point, &normal));
  EXPECT_EQ(Get_trans_mode(), mode);
}

// The normal of a traced ray's hit faces the ray's origin, from outside and from inside.
TEST_F(Collisions, ARayHitTurnsItsNormalAgainstTheRay) {
  Sphere({0, 0, 2}, 1);
  for (const ray_type& ray : {ray_type{{-5, 0.2f, 2.1f}, x_vector}, ray_type{{0, 0, 2}, {0.6f, 0, 0.8f}}}) {
    Begin_primary_search();
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    hit.primitive = &rays_.front();
    const float t = Object_intersection(ray, 1e-6f, kMissDistance, &hit);
    ASSERT_NE(t, kMissDistance);
    ray_type found = ray;
    Find_ray_object_intersection(&found, &hit, t);
    const vector_type radial = found.origin - vector_type{0, 0, 2};
    EXPECT_NEAR(Vector_length(radial), 1, 1e-4f);
    EXPECT_LT(Dot_product(found.direction, ray.direction), 0);
    EXPECT_GT(std::fabs(Dot_product(found.direction, radial)), 0.999f * Vector_length(found.direction));
  }
}

TEST_F(Collisions, TheNearestVertexToAPlaneOrAPoint) {
  view_object_inst_type* block = Block();
  surface_type* surface = block->surface;
  Bind_point_geometry(surface, surface->geometry);
  // Four corners tie for the plane z = -5 and all eight for the centre: the first in topology order wins.
  vector_type first_bottom{}, first = surface->topology->first_point->point_geometry->position;
  for (const point_type* p = surface->topology->first_point; p; p = p->next) {
    if (p->point_geometry->position.z == -1) {
      first_bottom = p->point_geometry->position;
      break;
    }
  }
  const vector_type below{0, 0, -5}, up{0, 0, 2}, centre{0, 0, 0};
  EXPECT_EQ(Closest_to_plane_on_object(block, &below, &up), first_bottom);
  EXPECT_EQ(Closest_to_point_on_object(block, &centre), first);
  // Nested: the second member, moved to x = 10, holds the nearest vertex.
  view_object_inst_type* far = Sphere({10, 0, 0}, 1);
  const vector_type target{8, 0, 0};
  const vector_type nearest = Closest_to_point_on_object(Group({Sphere({0, 0, 0}, 1), far}), &target);
  EXPECT_NEAR(nearest.x, 9, 1e-5f);
  const vector_type plane_point{12, 0, 0};
  EXPECT_NEAR(Closest_to_plane_on_object(far, &plane_point, &x_vector).x, 11, 1e-5f);
  // No vertex at all.
  view_object_inst_type* empty = Group({});
  EXPECT_EQ(Closest_to_point_on_object(empty, &target), zero_vector);
  EXPECT_EQ(Closest_to_plane_on_object(empty, &below, &up), zero_vector);
}

TEST_F(Collisions, AClippingPlaneIsAnImpossibleCase) {
  view_object_inst_type* clip = &views_.emplace_back();
  clip->kind = clip_view_inst;
  const vector_type target{0, 0, 0};
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([&] { Closest_to_point_on_object(clip, &target); }), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].text.find("renderer/collision"), std::string::npos) << ovtest::Alerts()[0].text;
  Set_trans_mode(premultiply_trans);
}

}  // namespace
