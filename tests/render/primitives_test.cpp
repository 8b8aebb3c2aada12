// Primitive constructors: the frames they give, their sweeps and data, the shapes they refuse, and the key
// points of each unit shape landing on the shape described.
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/coord_axes.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/render_state.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override { Start_units(); }
  void TearDown() override { Start_units(); }

  // The scene units and the object identities that the picture units start.
  static void Start_units() {
    Init_object_units();
    Init_anim();
  }

  // Frees an instance a test made.
  static void Drop(object_inst_type* inst) {
    if (inst) Free_geom_object_inst(&inst);
  }
};

vector_type Map(const trans_type& t, vector_type p) {
  Transform_point(&p, &t);
  return p;
}

void Expect_near(vector_type a, vector_type b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

constexpr vector_type kOrigin{0, 0, 0};
constexpr vector_type kUp{0, 0, 1};

TEST_F(Primitives, SweepsFoldIntoOneTurn) {
  struct sweep_case {
    float start, end, min, max;
  };
  for (const sweep_case& c : {sweep_case{-90, 90, 270, 90}, sweep_case{0, 360, 0, 360}, sweep_case{360, 720, 0, 360},
                              sweep_case{-720, -360, 0, 360}, sweep_case{450, 30, 90, 30}}) {
    object_inst_type* disk = Init_disk(kOrigin, kUp, 1, c.start, c.end);
    EXPECT_FLOAT_EQ(disk->longitude_min, c.min) << c.start << ".." << c.end;
    EXPECT_FLOAT_EQ(disk->longitude_max, c.max) << c.start << ".." << c.end;
    Drop(disk);
  }
  object_inst_type* sphere = Init_sphere(kOrigin, 1, 0, 360, -100, 100);
  EXPECT_FLOAT_EQ(sphere->latitude_min, -80);
  EXPECT_FLOAT_EQ(sphere->latitude_max, 80);
  Drop(sphere);
}

TEST_F(Primitives, FramesAndDataOfTheExamples) {
  object_inst_type* triangle = Init_triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
  EXPECT_EQ(triangle->trans.origin, (vector_type{1, 1, 0}));
  EXPECT_EQ(triangle->trans.x_axis, (vector_type{1, 0, 0}));
  EXPECT_EQ(triangle->trans.y_axis, (vector_type{0, 1, 0}));
  EXPECT_EQ(triangle->trans.z_axis, (vector_type{0, 0, 1}));
  Drop(triangle);

  vector_type a{1, 2, 3}, b{4, 6, 3};
  object_inst_type* cone = Init_cone(a, b, 1, 0, 0, 360);
  object_inst_type* mirrored = Init_cone(b, a, 0, 1, 0, 360);
  EXPECT_EQ(cone->datum, 0.0f);
  Expect_near(Map(cone->trans, kUp), b);  // the narrow end, toward radius 0
  EXPECT_TRUE(Equal_trans(&cone->trans, &mirrored->trans));
  EXPECT_EQ(cone->datum, mirrored->datum);
  Drop(cone);
  Drop(mirrored);

  object_inst_type* torus = Init_torus(kOrigin, kUp, 1, 3, 0, 360, 0, 360);
  EXPECT_FLOAT_EQ(torus->datum, 1.0f / 3.0f);
  Expect_near(torus->trans.z_axis, {0, 0, 1});  // the tube's half height: outer × datum
  Drop(torus);

  object_inst_type* sphere = Init_sphere({1, 1, 1}, -2, 0, 360, -90, 90);
  EXPECT_EQ(sphere->trans.x_axis, (vector_type{-2, 0, 0}));
  EXPECT_EQ(sphere->trans.z_axis, (vector_type{0, 0, -2}));
  Drop(sphere);
}

// A cone or one-sheet hyperboloid takes its radii by magnitude, as a sphere or cylinder does: any signs give
// the instance of the positive radii.
TEST_F(Primitives, TaperedShapesTakeTheirRadiiByMagnitude) {
  vector_type a{1, 2, 3}, b{4, 6, 3};
  using make_type = object_inst_type* (*)(vector_type, vector_type, float, float, float, float);
  for (make_type make : {make_type(Init_cone), make_type(Init_hyperboloid1)}) {
    for (auto [r1, r2] : {std::pair{-5.0f, 0.0f}, {0.0f, -5.0f}, {-5.0f, 2.0f}, {5.0f, -2.0f}, {-2.0f, -5.0f}}) {
      SCOPED_TRACE(testing::Message() << r1 << ", " << r2);
      object_inst_type* signed_radii = make(a, b, r1, r2, 0, 360);
      object_inst_type* magnitudes = make(a, b, std::fabs(r1), std::fabs(r2), 0, 360);
      ASSERT_NE(signed_radii, nullptr);
      EXPECT_TRUE(Equal_trans(&signed_radii->trans, &magnitudes->trans));
      EXPECT_EQ(signed_radii->datum, magnitudes->datum);
      Drop(signed_radii);
      Drop(magnitudes);
    }
  }
}

// Shapes that cannot be drawn give null: the Part's cases and the mended ones.
TEST_F(Primitives, DegenerateShapesAreAbsent) {
  struct absent_case {
    const char* what;
    std::function<object_inst_type*()> make;
  };
  vector_type e1{0, 0, -1}, e2{0, 0, 1};
  std::vector<absent_case> cases = {
      {"tiny sphere", [] { return Init_sphere(kOrigin, 5e-7f, 0, 360, -90, 90); }},
      {"tiny cylinder", [&] { return Init_cylinder(e1, e2, 5e-7f, 0, 360); }},
      {"cone without radii", [&] { return Init_cone(e1, e2, 0, 5e-7f, 0, 360); }},
      {"tiny disk", [] { return Init_disk(kOrigin, kUp, -5e-7f, 0, 360); }},
      {"ring of equal radii", [] { return Init_ring(kOrigin, kUp, 2, 2, 0, 360); }},
      {"ring without outer radius", [] { return Init_ring(kOrigin, kUp, 1, 0, 0, 360); }},
      {"torus of equal radii", [] { return Init_torus(kOrigin, kUp, 2, 2, 0, 360, 0, 360); }},
      {"torus without outer radius", [] { return Init_torus(kOrigin, kUp, 1, 0, 0, 360, 0, 360); }},
      {"torus without a tube", [] { return Init_torus(kOrigin, kUp, -2, 2, 0, 360, 0, 360); }},
      {"two-sheet hyperboloid of shape -0.5", [&] { return Init_hyperboloid2(e1, e2, 1, -0.5f, 0, 360); }},
      {"two-sheet hyperboloid of shape -1", [&] { return Init_hyperboloid2(e1, e2, 1, -1, 0, 360); }},
      {"no points", [] { return Init_points(nullptr); }},
      {"no blob", [] { return Init_blob(nullptr, 0.5f); }},
  };
  for (const absent_case& c : cases) EXPECT_EQ(c.make(), nullptr) << c.what;
  mesh_type* empty = New_mesh();
  EXPECT_EQ(Init_mesh(empty, false, false, false), nullptr);
  Free_mesh(&empty);
}

// A ring or torus whose inner radius exceeds its outer is the one between the same radii the right way round,
// in the same frame turn; the torus's tube sweep is turned half round with its tube.
TEST_F(Primitives, InsideOutRingsAndToriAreTheShapesBetweenTheirRadii) {
  const struct {
    object_inst_type *inside_out, *regular;
  } cases[] = {
      {Init_ring(kOrigin, kUp, 3, 1, 20, 80), Init_ring(kOrigin, kUp, 1, 3, 20, 80)},
      {Init_ring(kOrigin, kUp, -3, 1, 0, 360), Init_ring(kOrigin, kUp, 1, 3, 0, 360)},
      {Init_torus(kOrigin, kUp, 3, 1, 0, 360, 0, 360), Init_torus(kOrigin, kUp, 1, 3, 0, 360, 0, 360)},
      {Init_torus(kOrigin, kUp, 3, -1, 10, 50, 30, 120), Init_torus(kOrigin, kUp, 1, -3, 10, 50, 210, 300)},
      {Init_torus(kOrigin, kUp, 3, 1, 0, 360, 300, 20), Init_torus(kOrigin, kUp, 1, 3, 0, 360, 120, 200)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Equal_trans(&c.inside_out->trans, &c.regular->trans));
    EXPECT_EQ(c.inside_out->datum, c.regular->datum);
    EXPECT_EQ(c.inside_out->longitude_min, c.regular->longitude_min);
    EXPECT_EQ(c.inside_out->longitude_max, c.regular->longitude_max);
    EXPECT_EQ(c.inside_out->latitude_min, c.regular->latitude_min);
    EXPECT_EQ(c.inside_out->latitude_max, c.regular->latitude_max);
    Drop(c.inside_out);
    Drop(c.regular);
  }
}

TEST_F(Primitives, PolygonsNeedThreeOuterVertices) {
  for (int count = 0; count < 3; count++) {
    polygon_type* polygon = New_polygon();
    for (int i = 0; i < count; i++) Add_polygon_vertex(polygon, {float(i), 0, 0}, {});
    EXPECT_EQ(Init_polygon(polygon), nullptr) << count << " vertices";
    Free_polygon(&polygon);
  }
}

// Flat data keeps a usable frame: its thin side gets a scale of 1e-6 and its points lie at 0 there.
TEST_F(Primitives, FlatMeshLiesInItsUnitBox) {
  mesh_type* mesh = New_mesh();
  for (vector_type p : {vector_type{0, 0, 5}, vector_type{4, 0, 5}, vector_type{0, 2, 5}})
    Add_mesh_vertex(mesh, p, {0, 0, 1}, {}, {});
  object_inst_type* inst = Init_mesh(mesh, true, false, true);
  ASSERT_NE(inst, nullptr);
  EXPECT_FLOAT_EQ(inst->trans.z_axis.z, 1e-6f);
  EXPECT_FLOAT_EQ(inst->trans.origin.z, 5);
  for (mesh_vertex_type* v = mesh->vertices; v; v = v->next) {
    EXPECT_EQ(v->position.z, 0.0f);
    Expect_near(Map(inst->trans, v->position), {v->position.x * 2 + 2, v->position.y + 1, 5});
  }
  EXPECT_TRUE(inst->smooth && !inst->weld_vertices && inst->closed);
  Drop(inst);
}

// A normal of an instance's local frame carried back to the world by the instance's normal transformation.
vector_type World_normal(const object_inst_type* inst, vector_type local) {
  trans_type normals = Normal_trans(&inst->trans);
  Transform_point(&local, &normals);
  return local * (1.0f / Vector_length(local));
}

// A tilted shaded polygon whose vertex normals are its plane's normal shades with that normal, exactly as
// a shaded triangle over the same vertices does (both carry normals into their frame through a binormal,
// which turns them round, so both come back as the reversed plane normal).
TEST_F(Primitives, ShadedPolygonNormalsFollowTheirPlane) {
  vector_type a{1, 0, 0}, b{0, 2, 1}, c{-1, 1, 3};
  vector_type plane_normal = Cross_product(a - b, c - b);
  plane_normal *= 1.0f / Vector_length(plane_normal);
  shaded_polygon_type* polygon = New_shaded_polygon();
  for (vector_type p : {c, b, a}) Add_shaded_polygon_vertex(polygon, p, plane_normal, {});  // listed a, b, c
  object_inst_type* inst = Init_shaded_polygon(polygon);
  object_inst_type* triangle = Init_shaded_triangle(a, b, c, plane_normal, plane_normal, plane_normal);
  ASSERT_NE(inst, nullptr);
  vector_type from_triangle = World_normal(triangle, triangle->normals->normals[0]);
  Expect_near(from_triangle, -plane_normal);
  const vector_type expected_positions[] = {a, b, c};
  int i = 0;
  for (shaded_polygon_vertex_type* v = polygon->vertices; v; v = v->next, i++) {
    Expect_near(World_normal(inst, v->normal), from_triangle);
    Expect_near(Map(inst->trans, v->position), expected_positions[i]);
  }
  Drop(inst);
  Drop(triangle);
}

// Seeded property: each unit shape's key points, mapped by the instance's frame, land on the points that
// described the shape.
TEST_F(Primitives, UnitShapesLandOnTheirInputs) {
  std::mt19937 random(19);
  std::uniform_real_distribution<float> coordinate(-5, 5), size(0.5f, 3);
  auto point = [&] { return vector_type{coordinate(random), coordinate(random), coordinate(random)}; };
  for (int round = 0; round < 50; round++) {
    vector_type p = point(), q = point(), r = point(), s = point();
    float radius = size(random), other = size(random) + 3.5f;
    SCOPED_TRACE(round);

    object_inst_type* cylinder = Init_cylinder(p, q, radius, 0, 360);
    Expect_near(Map(cylinder->trans, {0, 0, 1}), p);
    Expect_near(Map(cylinder->trans, {0, 0, -1}), q);
    EXPECT_NEAR(Vector_length(Map(cylinder->trans, {1, 0, 1}) - p), radius, 1e-4f);
    EXPECT_NEAR(Vector_length(Map(cylinder->trans, {0, 1, -1}) - q), radius, 1e-4f);

    object_inst_type* cone = Init_cone(p, q, other, radius, 0, 360);  // wide at p
    Expect_near(Map(cone->trans, {0, 0, -1}), p);
    Expect_near(Map(cone->trans, {0, 0, 1}), q);
    EXPECT_NEAR(Vector_length(Map(cone->trans, {1, 0, -1}) - p), other, 1e-4f);
    EXPECT_NEAR(cone->datum, radius / other, 1e-6f);

    object_inst_type* block = Init_block(p, q, r, s);
    Expect_near(Map(block->trans, {-1, -1, -1}), p);
    Expect_near(Map(block->trans, {1, 1, 1}), p + q + r + s);
    Expect_near(Map(block->trans, {1, -1, 1}), p + q + s);

    object_inst_type* triangle = Init_triangle(p, q, r);
    Expect_near(Map(triangle->trans, {-1, -1, 0}), p);
    Expect_near(Map(triangle->trans, {1, -1, 0}), q);
    Expect_near(Map(triangle->trans, {-1, 1, 0}), r);

    vector_type normal = point();
    object_inst_type* disk = Init_disk(p, normal, radius, 0, 360);
    vector_type rim = Map(disk->trans, {0.6f, 0.8f, 0}) - p;
    EXPECT_NEAR(Vector_length(rim), radius, 1e-4f);
    EXPECT_NEAR(Dot_product(rim, normal), 0, 1e-3f);

    object_inst_type* sphere = Init_sphere(p, radius, 0, 360, -90, 90);
    EXPECT_NEAR(Vector_length(Map(sphere->trans, {0, 0.6f, 0.8f}) - p), radius, 1e-4f);

    for (object_inst_type* inst : {cylinder, cone, block, triangle, disk, sphere}) Drop(inst);
  }
}

TEST_F(Primitives, LightsCarryBrightnessInTheirAxes) {
  object_inst_type* spot = Init_spot_light({0, 0, -4}, 2, 30, true);
  Expect_near(spot->trans.z_axis, {0, 0, -2});
  EXPECT_EQ(spot->trans.origin, kOrigin);
  EXPECT_NEAR(Vector_length(spot->trans.x_axis), 2, 1e-5f);
  EXPECT_TRUE(spot->shadows);
  EXPECT_EQ(spot->spot_angle, 30);
  object_inst_type* point = Init_point_light(3, false);
  EXPECT_EQ(point->trans.y_axis, (vector_type{0, 3, 0}));
  Drop(spot);
  Drop(point);
}

}  // namespace
