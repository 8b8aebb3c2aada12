// The renderer's state: every start value after Init_state_vars, the kept starting frame, the picking
// lists, the exit handler registered at load, and both unit start-up lists in their order and running end to end.
#include <initializer_list>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "render/display_calls.h"
#include "foundation/coord_axes.h"
#include "foundation/exit.h"
#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"
#include "host/device_layer.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/clipping.h"
#include "modeller/extents.h"
#include "modeller/geometry.h"
#include "modeller/grid_prims.h"
#include "modeller/isosurfaces.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "modeller/volumes.h"
#include "raytrace/intersect.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/shader_state.h"
#include "render/shading_coords.h"
#include "render/attributes.h"
#include "render/display_colors.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/object_identity.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/surface_data.h"
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_vertices.h"

namespace {

// Checks the renderer's global state after start-up and the order in which its units start. The
// variables are shared by the whole process, so a test puts in the values it depends on before it
// calls Init_state_vars, and what it leaves behind is seen by later tests. The picking lists are
// tried on a local list as well as through the global heads. The start-up lists are first compared
// entry by entry without being run, then both are run twice, object units before picture units.
TEST(RenderState, InitStateVarsSetsEveryStartValue) {
  // These values differ from the start values, so that a match afterwards shows a real assignment
  // and not a leftover: facets, for instance, goes from 0 to 8.
  render_mode = shaded;
  facets = 0;
  fog_factor = 2.0f;
  background_color = {1, 1, 1};
  window_name = "old";
  // The exception among these: the format is not reset, and the table below expects the 3 to
  // survive.
  saved_image_format = 3;
  selectedObject_overlay = 9;
  picking_shape = true;
  show_pictures = false;
  sphere_color = {1, 0, 0};
  // Zero stands for no choice made and comes back as 1; a chosen frame such as 12 is kept, as the
  // next test shows.
  starting_frame_number = 0;
  Init_state_vars();
  // The variables are copied when the array is built, so it has to come after Init_state_vars.
  // Converting everything to double lets flags, enums, integers and floats share one row type. An
  // expected value that a float cannot hold exactly must be written as a float first: 1e-5f
  // widened to double is not the double 1e-5, and EXPECT_DOUBLE_EQ would tell them apart.
  struct {
    const char* name;
    double value, expected;
  } const cases[] = {
      {"screen_physical_aspect_ratio", double(screen_physical_aspect_ratio), double(0.75)},
      {"screen_pixel_aspect_ratio", double(screen_pixel_aspect_ratio), double(0.75)},
      {"pixel_aspect_ratio", double(pixel_aspect_ratio), double(1)},
      {"projection_kind", double(projection_kind), double(perspective)},
      {"field_of_view", double(field_of_view), double(0)},
      {"render_mode", double(render_mode), double(wireframe)},
      {"edge_mode", double(edge_mode), double(outline_edges)},
      {"edge_orientation", double(edge_orientation), double(front_edges)},
      {"outline_kind", double(outline_kind), double(bold_outline)},
      {"shading", double(shading), double(face_shading)},
      {"shadows", double(shadows), double(0)},
      {"reflections", double(reflections), double(0)},
      {"refractions", double(refractions), double(0)},
      {"antialiasing", double(antialiasing), double(0)},
      {"supersampling", double(supersampling), double(1)},
      {"facets", double(facets), double(8)},
      {"scanning", double(scanning), double(1)},
      {"max_reflections", double(max_reflections), double(5)},
      {"max_refractions", double(max_refractions), double(5)},
      {"min_ray_weight", double(min_ray_weight), double(0)},
      {"min_ray_weight_squared", double(min_ray_weight_squared), double(0)},
      {"min_feature_size", double(min_feature_size), double(0)},
      {"fog_factor", double(fog_factor), double(0)},
      {"background red", double(background_color.red), double(0)},
      {"ambient green", double(ambient_color.green), double(0)},
      {"left blue", double(left_color.blue), double(0)},
      {"right red", double(right_color.red), double(0)},
      {"double_buffer_mode", double(double_buffer_mode), double(0)},
      {"cursor_displayed", double(cursor_displayed), double(1)},
      {"show_pictures", double(show_pictures), double(1)},
      {"save_pictures", double(save_pictures), double(0)},
      {"saved_image_format (kept)", double(saved_image_format), double(3)},
      {"window_placement h", double(window_placement.h), double(0)},
      {"window_placement v", double(window_placement.v), double(0)},
      {"frame_number", double(frame_number), double(1)},
      {"starting_frame_number", double(starting_frame_number), double(1)},
      {"animating", double(animating), double(0)},
      {"rendering", double(rendering), double(0)},
      {"doSolidClipping", double(doSolidClipping), double(1)},
      {"enableTextures", double(enableTextures), double(1)},
      {"edgeWidth", double(edgeWidth), double(1)},
      {"silWidth", double(silWidth), double(2)},
      {"mendingTolerance", double(mendingTolerance), double(1e-5f)},
      {"meshCreaseAngle", double(meshCreaseAngle), double(89)},
      {"oglShadow", double(oglShadow), double(0)},
      {"useNvidia", double(useNvidia), double(1)},
      {"mouseX", double(mouseX), double(0)},
      {"mouseY", double(mouseY), double(0)},
      {"selectedObject_shape", double(selectedObject_shape), double(-1)},
      {"selectedObject_overlay", double(selectedObject_overlay), double(-1)},
      {"selectedObject_underlay", double(selectedObject_underlay), double(-1)},
      {"selectedObjectDepth_shape", double(selectedObjectDepth_shape), double(-1)},
      {"selectedObjectDepth_overlay", double(selectedObjectDepth_overlay), double(-1)},
      {"selectedObjectDepth_underlay", double(selectedObjectDepth_underlay), double(-1)},
      {"picking_shape", double(picking_shape), double(0)},
      {"picking_overlay", double(picking_overlay), double(0)},
      {"picking_underlay", double(picking_underlay), double(0)},
      {"processPicking", double(processPicking), double(0)},
      {"glNear", double(glNear), double(0)},
      {"glFar", double(glFar), double(0)},
      {"numRenderPass", double(numRenderPass), double(0)},
      {"arbMultisampleSupported", double(arbMultisampleSupported), double(0)},
      {"useDepthBuffer_shape", double(useDepthBuffer_shape), double(0)},
      {"sphere_color red", double(sphere_color.red), double(0)},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
  // Strings do not fit the table of doubles and are checked on their own.
  EXPECT_EQ(window_name, "");
  EXPECT_EQ(saved_image_name, "");
  // An empty list is still a node: its head exists, with id -1 and no successor. The null check
  // uses ASSERT because the lines after it read through the pointer.
  for (PickingObjects* list : {pickingObjects_shape, pickingObjects_overlay, pickingObjects_underlay}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->id, -1);
    EXPECT_EQ(list->next, nullptr);
  }
}

// The 12 stays in the global when this test ends, and Init_state_vars will not clear it. A test
// that expects frame 1 must set the variable to 0 beforehand, as the first test does.
TEST(RenderState, AChosenStartingFrameIsKept) {
  starting_frame_number = 12;
  Init_state_vars();
  EXPECT_EQ(starting_frame_number, 12);
}

// The first id is stored in the head itself and later ones are appended behind it, so pushing 7,
// 7, 3 gives a head and two more nodes. Duplicates are not merged.
TEST(RenderState, PickingListsKeepDuplicatesInOrderAndReset) {
  PickingObjects list;
  list.pushObject(7);
  list.pushObject(7);
  list.pushObject(3);
  ASSERT_NE(list.next, nullptr);
  EXPECT_EQ(list.id, 7);
  EXPECT_EQ(list.next->id, 7);
  EXPECT_EQ(list.next->next->id, 3);
  EXPECT_TRUE(list.isPickingObject(7));
  EXPECT_TRUE(list.isPickingObject(3));
  EXPECT_FALSE(list.isPickingObject(8));
  // Resetting returns the head to -1 and cuts off the nodes behind it, so an id pushed earlier is
  // no longer found.
  list.reset();
  EXPECT_EQ(list.id, -1);
  EXPECT_EQ(list.next, nullptr);
  EXPECT_FALSE(list.isPickingObject(7));
  // The head counts as free again after a reset: the 4 goes into it and no node is added.
  list.pushObject(4);
  EXPECT_EQ(list.id, 4);
  EXPECT_EQ(list.next, nullptr);
}

TEST(RenderState, ShutdownRendererIsRegisteredAtLoad) {
  // The test main may have reset the handlers; the registration made at load is the first one.
  bool found = false;
  // The name is turned into a std::string so that its characters are compared and not the
  // addresses of two literals. All handlers are searched, whatever the position.
  for (int i = 0; i < Exit_handler_count(); i++) found |= std::string(Exit_handler_name(i)) == "Shutdown_renderer";
  // With no handlers left there is nothing to look through, so the check is skipped; a list that
  // has handlers but lacks this one fails.
  if (Exit_handler_count() > 0) {
    EXPECT_TRUE(found);
  }
  // Called directly, so that the shutdown runs while the test process carries on.
  Shutdown_renderer(nullptr);  // runs the ray tracer's and the modeller's shutdowns
}

// The start-ups each list runs, by name, in their order.
struct named_start_type {
  // Shown just in failure messages; the comparison uses the function pointer.
  const char* name;
  unit_start_type start;
};

// Compares function addresses and calls none of them. The sizes must agree first, because the loop
// indexes the actual list by the expected one's positions. A failed ASSERT leaves this helper, not
// the test that called it.
void Expect_starts(std::span<const unit_start_type> actual, std::initializer_list<named_start_type> expected) {
  ASSERT_EQ(actual.size(), expected.size());
  size_t i = 0;
  // The index has already been advanced when the message is built, so positions are reported from
  // 1.
  for (const named_start_type& unit : expected) EXPECT_EQ(actual[i++], unit.start) << "position " << i << ": " << unit.name;
}

// Makes the label and the pointer from one token, so the two cannot disagree.
#define UNIT(name) named_start_type{#name, name}

// The order is fixed as well as the contents: two swapped units keep the size at 26 but fail at
// both positions. Adding, removing or moving a unit start needs the same change here.
TEST(RenderState, ObjectUnitsStartInTheirOrder) {
  Expect_starts(Object_unit_starts(),
                {UNIT(Init_vectors), UNIT(Init_transform), UNIT(Init_coord_axes), UNIT(Init_trans_stack),
                 UNIT(Init_coord_stack), UNIT(Init_extents), UNIT(Init_triangles), UNIT(Init_polygons),
                 UNIT(Init_polymeshes), UNIT(Init_volumes), UNIT(Init_isomeshes), UNIT(Init_geometry),
                 UNIT(Init_topology), UNIT(Init_b_rep), UNIT(Init_make_b_rep), UNIT(Init_xform_b_rep),
                 UNIT(Init_meshes), UNIT(Init_grid_prims), UNIT(Init_mesh_prims), UNIT(Init_b_rep_prims),
                 UNIT(Init_materials), UNIT(Init_object_attributes), UNIT(Init_attributes_stack),
                 UNIT(Init_objects), UNIT(Init_raytrace), UNIT(Init_viewing)});
}

// Init_state_vars is the tenth of these 25, so starting the picture units also puts the renderer's
// variables back to their start values.
TEST(RenderState, PictureUnitsStartInTheirOrder) {
  Expect_starts(Picture_unit_starts(),
                {UNIT(Start_video), UNIT(Init_devices), UNIT(Init_colors), UNIT(Init_pixel_colors),
                 UNIT(Init_display), UNIT(Init_antialias), UNIT(Init_project), UNIT(Init_clip_planes),
                 UNIT(Init_viewports), UNIT(Init_state_vars), UNIT(Init_z_vertices), UNIT(Init_z_pipeline),
                 UNIT(Init_z_buffer), UNIT(Init_lighting), UNIT(Init_luxels), UNIT(Init_coords), UNIT(Init_shading),
                 UNIT(Init_intersect), UNIT(Init_walk_voxels), UNIT(Init_make_boxels), UNIT(Init_scanning),
                 UNIT(Init_supersampling), UNIT(Init_anim), UNIT(Init_precalc), UNIT(Init_preview)});
}

#undef UNIT

TEST(RenderState, BothUnitListsStartARun) {
  Init_object_units();
  Init_picture_units();
  // Both values come from Init_state_vars, which shows that the picture list was really run.
  EXPECT_EQ(render_mode, wireframe);
  EXPECT_EQ(facets, 8);
  // A second start has to cope with everything the first one left behind.
  Init_object_units();
  Init_picture_units();
  // The global list must still have a head after the repeated start, and that head must be empty.
  EXPECT_EQ(pickingObjects_shape->id, -1);
}

}  // namespace
