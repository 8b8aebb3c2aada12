// The render traversal: culling once per instance, user clipping planes in both
// coordinate kinds, small objects drawn as bounds, the vertex-array passes, the software choices with and
// without a parity buffer, the near and far planes, deep nesting and empty pictures.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/backend.h"
#include "raytrace/unit_lists.h"
#include "render/backend_window.h"
#include "display/layered_object.h"
#include "render/video_settings.h"
#include "foundation/transform_stack.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/bounds.h"
#include "modeller/clipping.h"
#include "modeller/extents.h"
#include "raytrace/shader_state.h"
#include "ov_test.h"
#include "render/graphics_pipeline.h"
#include "render/materials.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"

namespace {

backend_projection s_Projection;
std::vector<plane_type> s_PlanesAtMaterial;

// A software surface as its drawing left the state: its renderer, its point count and its clip flag.
struct Drawn {
  std::string renderer;
  int points;
  int clip;
};
std::vector<Drawn> s_Drawn;

void Keep_projection(const backend_projection& p) { s_Projection = p; }

// The renderer that drew the last surface, told by what it leaves: hiders the parity mode not_parity, the
// Phong renderers saved world positions, the flat ones oriented lighting.
std::string Last_renderer() {
  bool hider = Get_parity_mode() == not_parity;
  std::string kind = Point_data_count() > 0 && Get_point_data(0)->world_position.y != 0.0f ? "Phong"
                     : Get_lighting_mode() == oriented_lighting                            ? "Flat"
                                                                                           : "Gouraud";
  return kind + (hider ? "_hide_surface" : "_shade_surface");
}

// Called after every shaded software surface (with no material): notes the surface and the innermost user
// clipping plane in force.
void Note_planes(material_type* material, bool) {
  if (material) return;
  s_Drawn.push_back({Last_renderer(), Point_data_count(), z_clipping_enabled ? 1 : 0});
  if (clipping_planes_ptr) s_PlanesAtMaterial.push_back(clipping_planes_ptr->plane);
}

void Array_vertices(float*) {}

// The index arrays the array renderer drew triangles from (a face-shaded surface's run over its per-corner
// arrays).
std::vector<const unsigned*> s_TriangleDraws;
void Note_triangle_draw(int, const unsigned* indices) { s_TriangleDraws.push_back(indices); }
int Triangle_draws(const surface_type* surface = nullptr) {
  return int(std::count_if(s_TriangleDraws.begin(), s_TriangleDraws.end(), [&](const unsigned* indices) {
    const topologyArray* t = surface ? &surface->index_arrays : nullptr;
    return !t || indices == t->triangles || indices == t->flat_triangles;
  }));
}

trans_type At(vector_type origin) { return {origin, x_vector, y_vector, z_vector}; }

class Traversal : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_object_units();
    Init_state_vars();
    Init_viewing();
    Init_coords();
    Init_shading();
    Init_graphics_pipeline();
    Init_render_traversal();
    Init_clip_planes();
    Prepare_transport_noop();
    backend.Set_3d_projection = Keep_projection;
    backend.Set_material = Note_planes;
    s_PlanesAtMaterial.clear();
    s_Drawn.clear();
    s_TriangleDraws.clear();
    current_window_ptr = &window_;
    use_z_hardware = false;
    g_backend_caps = backend_caps{};
    Free_viewport(&current_viewport_ptr);  // the ones an earlier picture left
    Free_projection(&current_projection_ptr);
    current_projection_ptr = New_projection(perspective, 60, {0, 0, 640, 480}, 1);
    current_viewport_ptr = New_viewport(current_projection_ptr);
    render_mode = shaded;
    Init_z_buffer();
    Open_z_buffer({640, 480});
  }
  void TearDown() override {
    while (viewing_decls_ptr) {
      view_object_decl_type* decl = viewing_decls_ptr;
      Free_view_object(&decl);
    }
    if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
    Free_viewport(&current_viewport_ptr);
    Free_projection(&current_projection_ptr);
    current_window_ptr = nullptr;
    Prepare_transport_noop();
    Free_faceted_b_reps();  // the cached unit tessellations
  }

  // Opens a declaration with an extent box.
  static view_object_decl_type* Open(std::initializer_list<float> box) {
    view_object_decl_type* decl = New_view_object_decl();
    std::copy(box.begin(), box.end(), decl->extent_box);
    return decl;
  }

  static void Block(trans_type at, const object_attributes_type& a = null_attributes) {
    Inst_view_prim(Block_b_rep(), at, &a, unit_trans, nullptr, nullptr, box_bounds);
  }

  static view_object_inst_type* Root(view_object_decl_type* decl, trans_type at = unit_trans) {
    Inst_view_object(decl, at, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    return viewing_scene_ptr;
  }

  // Software surfaces drawn by the renderer, of the surface's point count when one is given.
  static int Drawn_count(const std::string& renderer, surface_type* surface = nullptr) {
    int count = 0;
    for (const Drawn& drawn : s_Drawn)
      count += drawn.renderer == renderer && (!surface || drawn.points == surface->topology->point_count);
    return count;
  }

  static std::vector<int> Clip_flags(const std::string& renderer) {
    std::vector<int> flags;
    for (const Drawn& drawn : s_Drawn)
      if (drawn.renderer == renderer) flags.push_back(drawn.clip);
    return flags;
  }

  backend_window window_{};
};

TEST_F(Traversal, AnInstanceBehindTheEyeReachesNoDrawer) {
  view_object_decl_type* scene = Open({-1, 1, -12, 12, -1, 1});
  Block(At({0, -10, 0}));
  Block(At({0, 10, 0}));
  End_view_object_decl();
  Render_scene(Root(scene), unit_trans);
  EXPECT_EQ(Clip_flags("Flat_shade_surface"), std::vector<int>{0}) << "only the block ahead, wholly visible";
}

TEST_F(Traversal, MembersOfACompletelyVisibleParentAreNotTestedAgain) {
  view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});  // the box says: wholly ahead
  Block(At({0, -10, 0}));                                       // the member itself lies behind the eye
  End_view_object_decl();
  Render_scene(Root(scene), unit_trans);
  EXPECT_EQ(Drawn_count("Flat_shade_surface"), 1);
}

// A clipping plane inside an object acts on its ordinary members and their descendants, declared before or
// after it, and nothing outside; its normal keeps the world's side in both coordinate kinds.
TEST_F(Traversal, AClippingPlaneCutsItsObjectInBothCoordinateKinds) {
  std::vector<vector_type> normals;
  for (float mirror : {1.0f, -1.0f}) {
    s_Drawn.clear();
    s_PlanesAtMaterial.clear();
    view_object_decl_type* inner = Open({-1, 1, 9, 11, -1, 1});
    Block(At({0, 10, 0}));
    End_view_object_decl();
    view_object_decl_type* cut = Open({-1, 1, 9, 11, -1, 1});
    Block(At({0, 10, 0}));
    Inst_view_clip(At({0, 10, 0}), null_attributes, unit_trans, nullptr, nullptr);
    Inst_view_object(inner, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});
    Inst_view_object(cut, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    Block(At({0, 10, 0}));
    End_view_object_decl();
    trans_type W = {zero_vector, {mirror, 0, 0}, y_vector, z_vector};
    Render_scene(Root(scene), W);
    EXPECT_EQ(Clip_flags("Flat_shade_surface"), (std::vector<int>{1, 1, 0})) << mirror;
    ASSERT_EQ(s_PlanesAtMaterial.size(), 2u) << mirror;
    for (const plane_type& plane : s_PlanesAtMaterial) {
      EXPECT_EQ(plane.point.y, 10.0f);
      normals.push_back(plane.normal);
    }
    EXPECT_EQ(clipping_planes_ptr, nullptr) << "popped when the object ended";
  }
  ASSERT_EQ(normals.size(), 4u);
  for (const vector_type& n : normals) {
    EXPECT_EQ(n.x, normals[0].x);
    EXPECT_EQ(n.y, normals[0].y);
    EXPECT_EQ(n.z, normals[0].z) << "the same side of the scene in both kinds";
    EXPECT_NE(n.z, 0.0f);
  }
}

TEST_F(Traversal, SmallObjectsAreDrawnAsTheirBounds) {
  struct {
    const char* name;
    float min_feature_size;
    int members;
    bool simplified;
  } const cases[] = {{"no minimum", 0, 6, false},
                     {"many members, small", 1e6f, 6, true},
                     {"four members", 1e6f, 4, false},
                     {"large enough", 1e-6f, 6, false}};
  for (const auto& c : cases) {
    s_Drawn.clear();
    min_feature_size = c.min_feature_size;
    view_object_decl_type* group = Open({-1, 1, -1, 1, -1, 1});
    for (int i = 0; i < c.members; i++) Block(At({0, 0, 0}));
    End_view_object_decl();
    view_object_decl_type* scene = Open({-1, 1, 19, 21, -1, 1});
    Inst_view_object(group, At({0, 20, 0}), null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    Render_scene(Root(scene), unit_trans);
    EXPECT_EQ(Drawn_count("Flat_shade_surface"), c.simplified ? 1 : c.members) << c.name << ", once, in the main walk";
  }
}

TEST_F(Traversal, APlainSquareAndUnboundedOrUnboxedInstancesAreNeverSimplified) {
  min_feature_size = 1e6f;
  view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});
  Inst_view_prim(Parallelogram_b_rep(), At({0, 10, 0}), &null_attributes, unit_trans, nullptr, nullptr,
                 square_bounds);
  Inst_view_prim(Block_b_rep(), At({0, 10, 0}), &null_attributes, unit_trans, nullptr, nullptr, unbounded_solid);
  Inst_view_prim(Block_b_rep(), At({0, 10, 0}), &null_attributes, unit_trans, nullptr, nullptr, no_bounds);
  End_view_object_decl();
  Render_scene(Root(scene), unit_trans);
  EXPECT_EQ(Drawn_count("Flat_shade_surface", Parallelogram_b_rep()), 1);
  EXPECT_EQ(Drawn_count("Flat_shade_surface", Block_b_rep()), 2);
}

TEST_F(Traversal, VertexArraysDrawLayersOnlyInTheirPassesAndPixelShadingInEveryShadedMode) {
  backend.SetVertexArray = Array_vertices;
  backend.DrawTriangleArray = Note_triangle_draw;
  s_TriangleDraws.clear();
  object_attributes_type under, over, pixel;
  Set_draw_layer_attributes(&under, -1);
  Set_draw_layer_attributes(&over, 2);
  Set_shading_attributes(&pixel, pixel_shading);
  surface_type* square = Parallelogram_b_rep();
  view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});
  Inst_view_prim(Triangle_b_rep(), At({0, 10, 0}), &under, unit_trans, nullptr, nullptr, square_bounds);
  Inst_view_prim(Block_b_rep(), At({0, 10, 0}), &over, unit_trans, nullptr, nullptr, box_bounds);
  Inst_view_prim(square, At({0, 10, 0}), &pixel, unit_trans, nullptr, nullptr, square_bounds);
  End_view_object_decl();
  view_object_inst_type* root = Root(scene);
  Render_scene(root, unit_trans);
  EXPECT_EQ(Triangle_draws(Triangle_b_rep()), 1) << "the underlay pass";
  EXPECT_EQ(Triangle_draws(Block_b_rep()), 1) << "the overlay pass";
  EXPECT_GE(Triangle_draws(square), 1) << "pixel shading is filled";
  EXPECT_EQ(GetNumUnderlayObjects() + GetNumOverlayObjects(), 0) << "the queues are emptied with the frame";
  s_TriangleDraws.clear();
  render_mode = shaded_line;
  Render_scene(root, unit_trans);
  EXPECT_EQ(Triangle_draws(Triangle_b_rep()) + Triangle_draws(Block_b_rep()), 2) << "once each, in their passes";
  EXPECT_GE(Triangle_draws(square), 1);
}

// Each sphere is its own picture, so that what its renderer left behind tells which one it was.
TEST_F(Traversal, SoftwareLinePicturesUseTheHidersWithAParityBufferAndTheShadersWithout) {
  view_object_inst_type* roots[3];
  for (int s = 0; s < 3; s++) {
    object_attributes_type a;
    Set_shading_attributes(&a, shading_type(s));
    view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});
    Inst_view_prim(Sphere_b_rep(0, 360, -90, 90), At({0, 10, 0}), &a, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    roots[s] = Root(scene);
    viewing_scene_ptr = nullptr;
  }
  shading = pixel_shading;
  struct {
    render_mode_type mode;
    bool parity;
    std::vector<std::string> expected;
  } const cases[] = {
      {hidden_line, false, {"Flat_shade_surface", "Gouraud_shade_surface", "Phong_shade_surface"}},
      {shaded_line, false, {"Flat_shade_surface", "Gouraud_shade_surface", "Phong_shade_surface"}},
      {hidden_line, true, {"Flat_hide_surface", "Flat_hide_surface", "Flat_hide_surface"}},
      {shaded_line, true, {"Flat_hide_surface", "Gouraud_hide_surface", "Phong_hide_surface"}},
  };
  for (const auto& c : cases) {
    if (c.parity && Get_parity_buffer() == 0) Set_parity_buffer(Open_parity_buffer({640, 480}));
    render_mode = c.mode;
    std::vector<std::string> drawn;
    for (view_object_inst_type* root : roots) {
      Render_scene(root, unit_trans);
      drawn.push_back(Last_renderer());
    }
    EXPECT_EQ(drawn, c.expected) << c.mode << " parity " << c.parity;
  }
  for (view_object_inst_type*& root : roots) Free_view_object_inst(&root);
}

// Silhouette wireframes on the software path go to the software line drawer, never to the array drawer.
TEST_F(Traversal, SoftwareSilhouetteWireframesUseTheSoftwareDrawer) {
  object_attributes_type a;
  Set_render_mode_attributes(&a, wireframe);
  Set_edge_mode_attributes(&a, silhouette_edges);
  view_object_decl_type* scene = Open({-1, 1, 9, 11, -1, 1});
  Block(At({0, 10, 0}), a);
  End_view_object_decl();
  Block_b_rep()->edge_arrays.AddSil(zero_vector, y_vector);  // left by an earlier collection
  Render_scene(Root(scene), unit_trans);
  EXPECT_EQ(Point_data_count(), Block_b_rep()->topology->point_count) << "the block's edges were prepared";
  EXPECT_EQ(Block_b_rep()->edge_arrays.sil_count, 0) << "drawn and emptied by the software drawer";
  EXPECT_EQ(Triangle_draws(), 0);
}

TEST_F(Traversal, NearAndFarPlanesAreRoundedOutwards) {
  use_z_hardware = true;
  g_backend_caps.hardware_projection = 1;
  struct {
    const char* name;
    std::initializer_list<float> box;
    float near, far;
  } const cases[] = {{"0.3 to 5", {-0.1f, 0.1f, 0.3f, 4.997f, -0.1f, 0.1f}, 0.25f, 8},
                     {"the eye inside the box", {-1, 1, -1, 4, -1, 1}, 0.03125f, 8}};
  for (const auto& c : cases) {
    view_object_decl_type* scene = Open(c.box);
    End_view_object_decl();
    Render_scene(Root(scene), unit_trans);
    EXPECT_EQ(s_Projection.near, c.near) << c.name;
    EXPECT_EQ(s_Projection.far, c.far) << c.name;
  }
  g_manualNearFar = 1;
  Render_scene(viewing_scene_ptr, unit_trans);
  EXPECT_FLOAT_EQ(s_Projection.near, 0.01f);
  EXPECT_FLOAT_EQ(s_Projection.far, 1000.0f);
  EXPECT_EQ(use_z_hardware, true) << "restored";
}

// Manual planes replace the derived 0.25 to 8 only while on and 0 < near < far, both finite.
TEST_F(Traversal, ManualPlanesServeOnlyAsAUsableRange) {
  use_z_hardware = true;
  g_backend_caps.hardware_projection = 1;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct {
    bool on;
    float near, far, used_near, used_far;
  } const cases[] = {{true, 0.5f, 200, 0.5f, 200}, {false, 0.5f, 200, 0.25f, 8}, {true, 0, 10, 0.25f, 8},
                     {true, -1, 10, 0.25f, 8},     {true, 5, 2, 0.25f, 8},        {true, 3, 3, 0.25f, 8},
                     {true, 1, kInf, 0.25f, 8},    {true, std::nanf(""), 10, 0.25f, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.near) + " " + std::to_string(c.far));
    view_object_decl_type* scene = Open({-0.1f, 0.1f, 0.3f, 4.997f, -0.1f, 0.1f});
    End_view_object_decl();
    g_manualNearFar = c.on;
    g_z_near = c.near;
    g_z_far = c.far;
    Render_scene(Root(scene), unit_trans);
    EXPECT_EQ(s_Projection.near, c.used_near);
    EXPECT_EQ(s_Projection.far, c.used_far);
  }
}

// Each level turns its member half a turn about (1, 1, 1), so its declaration's box, which holds the member's
// box turned, is 5/3 times as wide: forty levels make it some 10^9 across around two blocks 10 and 20 ahead.
TEST_F(Traversal, BoxesGrownByNestingLeaveTheSurfacesBetweenTheNearAndFarPlanes) {
  use_z_hardware = true;
  g_backend_caps.hardware_projection = 1;
  const trans_type turn = {{0, 0, 0}, {-1 / 3.0f, 2 / 3.0f, 2 / 3.0f}, {2 / 3.0f, -1 / 3.0f, 2 / 3.0f},
                           {2 / 3.0f, 2 / 3.0f, -1 / 3.0f}};
  float box[6] = {-1, 1, -1, 11, -1, 1};
  view_object_decl_type* inner = Open({box[0], box[1], box[2], box[3], box[4], box[5]});
  Block(At({0, 10, 0}));
  Block(unit_trans);
  End_view_object_decl();
  for (int level = 1; level <= 40; level++) {
    trans_type member_box;
    Extent_box_trans(&member_box, box);
    Transform_trans(&member_box, &turn);
    bounding_type bounds;
    Make_bounds(&bounds, box_bounds, &member_box);
    Init_extent_box(box);
    Extend_extent_box_to_bounds(box, &bounds);
    view_object_decl_type* outer = Open({box[0], box[1], box[2], box[3], box[4], box[5]});
    Inst_view_object(inner, turn, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    inner = outer;
  }
  ASSERT_GT(box[1], 1e8f);
  Render_scene(Root(inner, At({0, 10, 0})), unit_trans);
  EXPECT_LE(s_Projection.near, 8) << "the nearer block's nearest face lies at 9";
  EXPECT_GE(s_Projection.near, 1) << "the boxes hold no surface nearer than 9";
  EXPECT_EQ(s_Projection.far, 32) << "the farther block's farthest corner at 21.05";
}

// A plane is drawn as its unit square, which its declaration's box holds: its far corner, not the nearer
// block's, sets the far plane.
TEST_F(Traversal, AnUnboundedPlaneStaysInsideTheFarPlane) {
  use_z_hardware = true;
  g_backend_caps.hardware_projection = 1;
  view_object_decl_type* scene = Open({-10, 10, 0, 20, -1, 1});
  Block(At({0, 3, 0}));
  trans_type plane = {{0, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 1}};
  Inst_view_prim(Plane_b_rep(), plane, &null_attributes, unit_trans, nullptr, nullptr, unbounded_plane);
  End_view_object_decl();
  Render_scene(Root(scene), unit_trans);
  EXPECT_EQ(s_Projection.far, 32) << "the plane's farthest corner at 22.4";
}

// The software path draws a surface however near the eye, and the backend is asked for as much: with a block
// whose top face holds the eye the near plane goes to the least positive depth, with a plane drawn as its square
// just under it to the nearest depth of the square in view (rounded down), not to far / 100. A block around the
// eye brings it to its nearest face seen, 2 ahead, not to the eye its bounds hold. A block 10 ahead sets the far
// plane (its farthest corner at 11.09, 16 rounded).
TEST_F(Traversal, SurfacesReachingTheEyeBringTheNearPlaneToTheirNearestDepth) {
  use_z_hardware = true;
  g_backend_caps.hardware_projection = 1;
  const trans_type around_the_eye = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  const trans_type below_the_eye = {{0, 0, -2}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  const trans_type under_the_eye = {{0, 4, -1e-5f}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}};
  const struct {
    const char* name;
    std::function<void()> add;
    float near;
  } cases[] = {{"block around the eye", [&] { Block(around_the_eye); }, 2},
               {"block just below the eye", [&] { Block(below_the_eye); }, std::numeric_limits<float>::min()},
               {"plane under the eye",
                [&] {
                  Inst_view_prim(Plane_b_rep(), under_the_eye, &null_attributes, unit_trans, nullptr, nullptr,
                                 unbounded_plane);
                },
                std::exp2(-16.0f)}};
  for (const auto& c : cases) {
    view_object_decl_type* scene = Open({-4, 4, -4, 11, -4, 2});
    c.add();
    Block(At({0, 10, 0}));
    End_view_object_decl();
    Render_scene(Root(scene), unit_trans);
    EXPECT_EQ(s_Projection.far, 16) << c.name;
    EXPECT_EQ(s_Projection.near, c.near) << c.name;
  }
}

TEST_F(Traversal, RoundingCoversTheDepthRange) {
  struct {
    float near, far, rounded_near, rounded_far;
  } const cases[] = {{0.3f, 5, 0.25f, 8}, {2, 3, 2, 4}, {0.5f, 0.7f, 0.5f, 1}, {0, 50, 0.5f, 64},
                     {NAN, 3, 0.015625f, 4}};
  for (const auto& c : cases) {
    float near = c.near, far = c.far;
    Round_z_range(&near, &far);
    EXPECT_EQ(near, c.rounded_near) << c.near;
    EXPECT_EQ(far, c.rounded_far) << c.far;
    EXPECT_GE(far, c.far);
  }
}

TEST_F(Traversal, FortyNestedObjectsKeepThePathWithinItsSlots) {
  view_object_decl_type* inner = Open({-1, 1, 9, 11, -1, 1});
  Block(At({0, 10, 0}));
  End_view_object_decl();
  for (int level = 1; level < 40; level++) {
    view_object_decl_type* outer = Open({-1, 1, 9, 11, -1, 1});
    Inst_view_object(inner, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    inner = outer;
  }
  Render_scene(Root(inner), unit_trans);
  EXPECT_EQ(Drawn_count("Flat_shade_surface"), 1);
  EXPECT_EQ(hierarchical_obj.depth, 0);
}

// Nesting deeper than the traversal's stacks ends the run in the middle of the frame; the reset at the end of
// the run frees what the frame held, its materials' references too.
TEST_F(Traversal, AFrameEndedByAnErrorIsReleasedByTheResetOfTheRun) {
  material_type* material = New_material({1, 0, 0}, {}, 0, {}, {}, {}, {}, nullptr, false);
  object_attributes_type a;
  Set_material_attributes(&a, material);
  view_object_decl_type* inner = Open({-1, 1, 9, 11, -1, 1});
  Block(At({0, 10, 0}), a);
  End_view_object_decl();
  for (int level = 1; level < kMaxAttributesLevel + 4; level++) {
    view_object_decl_type* outer = Open({-1, 1, 9, 11, -1, 1});
    Inst_view_object(inner, unit_trans, a, unit_trans, nullptr, nullptr, box_bounds);
    End_view_object_decl();
    inner = outer;
  }
  view_object_inst_type* root = Root(inner);
  int32_t held = material->references;
  ovtest::ExitReport report = ovtest::Run_to_exit([&] { Render_scene(root, unit_trans); });
  EXPECT_NE(report.output.find("stack overflow"), std::string::npos) << report.output;
  Init_render_traversal();
  EXPECT_EQ(material->references, held);
  EXPECT_EQ(attributes_stack_ptr, nullptr);
  EXPECT_EQ(trans_stack_ptr, nullptr);
  EXPECT_EQ(Get_attributes_mode(), parent_attributes_first);
  EXPECT_EQ(Get_trans_mode(), premultiply_trans);
  Free_material(material);
}

TEST_F(Traversal, EmptyPicturesDrawNothingAndStayFinite) {
  use_z_hardware = true;
  view_object_decl_type* empty = New_view_object_decl();
  Init_extent_box(empty->extent_box);
  End_view_object_decl();
  view_object_decl_type* lights_only = New_view_object_decl();  // its lights made no members
  End_view_object_decl();
  for (view_object_decl_type* decl : {static_cast<view_object_decl_type*>(nullptr), empty, lights_only}) {
    s_Drawn.clear();
    Render_scene(decl ? Root(decl) : nullptr, unit_trans);
    EXPECT_TRUE(std::isfinite(s_Projection.near) && std::isfinite(s_Projection.far));
    EXPECT_GT(s_Projection.far, s_Projection.near);
    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_EQ(Triangle_draws(), 0);
  }
}

}  // namespace
