// Every kind of member over a mirror, drawn at 8 facets, at 16 (with or without reflections) and at 8 again:
// the last picture and the mirror's view of the member are the first ones, whatever tessellations the facet
// changes released in between, and none of them is left unreleased.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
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
#include "render/scene_objects.h"

namespace {

// Makes a square of side 2 * half at height y, centred on x = 0, z = 1.5. With half 1 it spans z
// 0.5 to 2.5 and so stays clear of the mirror at z = 0.
polygon_type* Square(float half, float y) {
  polygon_type* square = New_polygon();
  const float xs[4] = {-1, 1, 1, -1}, zs[4] = {-1, -1, 1, 1};
  for (int k = 0; k < 4; k++) Add_polygon_vertex(square, {xs[k] * half, y, 1.5f + zs[k] * half}, zero_vector);
  return square;
}

object_inst_type* Polygon() { return Init_polygon(Square(1, 0)); }

object_inst_type* Polygon_with_hole() {
  polygon_type* outer = Square(1, 0);
  // The hole is a second contour linked behind the outer one. It leaves a ring between 0.4 and 1
  // from the centre, which is why this member is aimed at x = 0.7.
  outer->next = Square(0.4f, 0);
  return Init_polygon(outer);
}

// A pentagon with a square hole, its normals leaning outwards.
object_inst_type* Shaded_polygon_with_hole() {
  shaded_polygon_type* outer = New_shaded_polygon();
  const float xs[5] = {-1.2f, 1.2f, 1.3f, 0, -1.3f}, zs[5] = {0.4f, 0.4f, 2, 2.8f, 2};
  // The x part of each normal follows the vertex's own x, so the shading varies over the face
  // although the polygon itself is flat.
  for (int k = 0; k < 5; k++) Add_shaded_polygon_vertex(outer, {xs[k], 0, zs[k]}, {xs[k] * 0.3f, -1, 0}, zero_vector);
  outer->next = New_shaded_polygon();
  const float hx[4] = {-0.4f, 0.4f, 0.4f, -0.4f}, hz[4] = {1.1f, 1.1f, 1.9f, 1.9f};
  for (int k = 0; k < 4; k++) Add_shaded_polygon_vertex(outer->next, {hx[k], 0, hz[k]}, {0, -1, 0}, zero_vector);
  return Init_shaded_polygon(outer);
}

// A pyramid of four triangles.
object_inst_type* Mesh() {
  mesh_type* mesh = New_mesh();
  const vector_type corners[5] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}, {0, 0, 2.5f}};
  for (const vector_type& p : corners) Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  // Vertices and edges are numbered from 1. Edges 1 to 4 run round the base, the last one closing
  // from corner 4 to corner 1, and edges 5 to 8 climb from corners 1 to 4 to the apex, vertex 5.
  for (int k = 1; k <= 4; k++) Add_mesh_edge(mesh, k, k % 4 + 1);
  for (int k = 1; k <= 4; k++) Add_mesh_edge(mesh, k, 5);
  for (int k = 1; k <= 4; k++) {
    Add_mesh_face(mesh, true);
    Add_mesh_edge_index(mesh, k);
    Add_mesh_edge_index(mesh, 4 + k % 4 + 1);
    // A negative index walks an edge backwards, which closes the loop at the corner where it
    // began. Face 1 is edges 1, 6 and -5, that is corners 1, 2, apex, 1; face 4 wraps round to
    // edges 4, 5 and -8.
    Add_mesh_edge_index(mesh, -(4 + k));
  }
  return Init_mesh(mesh, true, true, false);
}

// A dense centre in 3 × 3 × 3 samples.
object_inst_type* Volume() {
  volume_type* volume = New_volume(0.5f, false, true);
  volume->densities = New_density_array(3, 3, 3);
  *Index_density_array(volume->densities, 1, 1, 1) = 1;
  return Init_volume(volume);
}

object_inst_type* Blob() {
  metaball_type* balls = New_metaball({-0.4f, 0, 1.5f}, 1, 1);
  // The centres are about 0.95 apart with radii 1 and 0.8, so the metaballs overlap and their
  // densities add up between them.
  balls->next = New_metaball({0.5f, 0, 1.8f}, 0.8f, 1);
  return Init_blob(balls, 0.4f);
}

object_inst_type* Disk() { return Init_disk({0, 0, 1.5f}, {0, -1, 0.3f}, 1.2f, 0, 360); }
// The sweep covers 220 degrees, so the centre is the corner where the two cut edges meet; the aim
// for this member lies off it at x = -0.5.
object_inst_type* Partial_disk() { return Init_disk({0, 0, 1.5f}, {0, -1, 0.3f}, 1.2f, 30, 250); }
object_inst_type* Upright_plane() { return Init_plane({0, 2, 0}, {0, -1, 0}); }
object_inst_type* Block() { return Init_block({-0.8f, -0.8f, 0.7f}, {1.6f, 0, 0}, {0, 1.6f, 0}, {0.3f, 0, 1.6f}); }
object_inst_type* Torus() { return Init_torus({0, 0, 1.5f}, {0, -1, 0.5f}, 0.4f, 1.2f, 0, 360, 0, 360); }
object_inst_type* Partial_torus() { return Init_torus({0, 0, 1.5f}, {0, -1, 0.5f}, 0.4f, 1.2f, 20, 280, -90, 120); }
object_inst_type* Cone() { return Init_cone({0, 0, 0.5f}, {0, 0, 2.5f}, 1, 0.3f, 0, 360); }
object_inst_type* Partial_cone() { return Init_cone({0, 0, 0.5f}, {0, 0, 2.5f}, 1, 0.3f, 40, 300); }
object_inst_type* Partial_sphere() { return Init_sphere({0, 0, 1.5f}, 1, 0, 300, -90, 60); }

struct member_trip {
  const char* name;
  // A maker is kept instead of a finished instance because the parameters are built before the
  // fixture's set-up has run, and because each scene needs two separate members.
  object_inst_type* (*make)();
  vector_type aim;  // a point of the member that a ray from the mirror meets
};

// The second parameter says whether the drawing at 16 facets keeps its reflections.
class MemberFacetRoundTrips : public RayPicture,
                              public ::testing::WithParamInterface<std::tuple<member_trip, bool>> {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
    eye_point = {1.5f, -9, 6};  // above the mirror
    lookat_point = {1.5f, 0, 0.5f};
    // The eye and the point looked at have to be in place before the viewing is set from them.
    Set_window_viewing();
    Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  }

  // The member above a mirror plane, lit, once in the scene and once more in an object of its own off to the side.
  static void Build_scene(object_inst_type* (*make)()) {
    Begin_object_group(1);
    object_decl_type* scene = New_object();
    // The side object is opened while the scene is still open, so the first member goes into it.
    // The first End_object closes the side and returns to the scene, which then takes the side's
    // instance, the second member, the mirror and the light.
    object_decl_type* side = New_object();
    Inst_geom_prim(make());
    End_object();
    Inst_geom_object(side, trans_type{{3, 0, 0}, x_vector, y_vector, z_vector});
    Inst_geom_prim(make());
    Inst_geom_prim(Init_plane({0, 0, 0}, {0, 0, 1}));
    Inst_geom_prim(Init_distant_light({1, 2, -3}, 1, true));
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
  }

  // The distance along a ray from the mirror at (aim.x, -4, 0) to the aim; -1 when it meets nothing or the
  // mirror is not where it lies.
  static float Distance_from_mirror(vector_type aim) {
    hierarchical_object_type mirror, seen;
    Init_hierarchical_obj(&mirror);
    Init_hierarchical_obj(&seen);
    // The ray starts 5 below the mirror plane, so a distance other than 5 means something else was
    // hit or the mirror is missing. The search also fills in mirror, which the second ray needs as
    // the surface it leaves.
    if (std::fabs(Primary_ray_intersection({{aim.x, -4, -5}, z_vector}, 1e-6f, kMissDistance, &mirror) - 5) > 1e-5f)
      return -1;
    const vector_type from{aim.x, -4, 0};
    vector_type along = aim - from;
    // With a direction of length 1 the returned t is a true distance.
    along = along * (1 / std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z));
    const float t = Secondary_ray_intersection({from, along}, 1e-6f, kMissDistance, &seen, &mirror);
    return seen.primitive ? t : -1;
  }

  std::vector<uint32_t> Draw() {
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    return Window_pixels();
  }

  // The same three variables go into every drawing of a test, so whatever Draw_picture keeps in
  // them carries over from one facet count to the next.
  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

TEST_P(MemberFacetRoundTrips, TheFirstPictureAgain) {
  const auto& [member, mirror_between] = GetParam();
  Build_scene(member.make);
  facets = 8;
  const std::vector<uint32_t> first = Draw();
  const float first_t = Distance_from_mirror(member.aim);
  // Rules out the -1 of a failed probe; otherwise two misses would compare equal at the end and
  // prove nothing.
  ASSERT_GT(first_t, 0);
  facets = 16;
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), mirror_between);
  // The pixels are dropped: this drawing is there only to make the members change their
  // tessellation and come back.
  Draw();
  // Reflections are restored before the last drawing, since a picture without them could not equal
  // the first.
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  facets = 8;
  // Comparing inside EXPECT_TRUE keeps a failure from printing every pixel of both pictures.
  EXPECT_TRUE(Draw() == first) << "the picture at 8 facets drawn again";
  // The distance must match exactly, without a tolerance, because the same facet count has to
  // rebuild the same geometry.
  EXPECT_EQ(Distance_from_mirror(member.aim), first_t);
}

// Fifteen members, each with and without reflections in between, make thirty tests.
INSTANTIATE_TEST_SUITE_P(
    Members, MemberFacetRoundTrips,
    ::testing::Combine(::testing::Values(member_trip{"Polygon", Polygon, {0.7f, 0, 1.5f}},
                                         member_trip{"PolygonWithHole", Polygon_with_hole, {0.7f, 0, 1.5f}},
                                         member_trip{"ShadedPolygonWithHole", Shaded_polygon_with_hole, {0.8f, 0, 1.5f}},
                                         member_trip{"Mesh", Mesh, {0, 0, 1.5f}},
                                         member_trip{"Blob", Blob, {-0.4f, 0, 1.5f}},
                                         member_trip{"Volume", Volume, {0, 0, 0.3f}},
                                         member_trip{"Disk", Disk, {0, 0, 1.5f}},
                                         member_trip{"PartialDisk", Partial_disk, {-0.5f, 0, 1.5f}},
                                         member_trip{"Plane", Upright_plane, {0, 2, 1}},
                                         member_trip{"Block", Block, {0, 0, 1.5f}},
                                         member_trip{"Torus", Torus, {0.8f, 0, 1.5f}},
                                         member_trip{"PartialTorus", Partial_torus, {0.8f, 0, 1.5f}},
                                         member_trip{"Cone", Cone, {0, 0, 1.5f}},
                                         member_trip{"PartialCone", Partial_cone, {0, 0, 1.5f}},
                                         member_trip{"PartialSphere", Partial_sphere, {0, 0, 1.5f}}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<member_trip, bool>>& info) {
      // The suffix keeps the two runs of a member apart, as in DiskMirroredBetween and
      // DiskPlainBetween; test names must be unique and hold only letters, digits and underscores.
      const bool mirrored = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + (mirrored ? "MirroredBetween" : "PlainBetween");
    });

}  // namespace
