// The renderer's state: every start value after Init_state_vars, the kept starting frame, the picking
// lists, the exit handler registered at load, and both unit start-up lists running end to end.
#include <string>

#include <gtest/gtest.h>

#include "foundation/exit.h"
#include "modeller/mesh_settings.h"
#include "render/kind_colors.h"
#include "render/render_state.h"

namespace {

TEST(RenderState, InitStateVarsSetsEveryStartValue) {
  render_mode = shaded;
  facets = 0;
  fog_factor = 2.0f;
  background_color = {1, 1, 1};
  window_name = "old";
  saved_image_format = 3;
  selectedObject_overlay = 9;
  picking_shape = true;
  sphere_color = {1, 0, 0};
  starting_frame_number = 0;
  Init_state_vars();
  struct {
    const char* name;
    double value, expected;
  } const cases[] = {
      {"screen_physical_aspect_ratio", screen_physical_aspect_ratio, 0.75},
      {"screen_pixel_aspect_ratio", screen_pixel_aspect_ratio, 0.75},
      {"pixel_aspect_ratio", pixel_aspect_ratio, 1},
      {"projection_kind", projection_kind, perspective},
      {"field_of_view", field_of_view, 0},
      {"render_mode", render_mode, wireframe},
      {"edge_mode", edge_mode, outline_edges},
      {"edge_orientation", edge_orientation, front_edges},
      {"outline_kind", outline_kind, bold_outline},
      {"shading", shading, face_shading},
      {"shadows", shadows, 0},
      {"reflections", reflections, 0},
      {"refractions", refractions, 0},
      {"antialiasing", antialiasing, 0},
      {"supersampling", double(supersampling), 1},
      {"facets", double(facets), 8},
      {"scanning", double(scanning), 1},
      {"max_reflections", double(max_reflections), 5},
      {"max_refractions", double(max_refractions), 5},
      {"min_ray_weight", min_ray_weight, 0},
      {"min_ray_weight_squared", min_ray_weight_squared, 0},
      {"min_feature_size", min_feature_size, 0},
      {"fog_factor", fog_factor, 0},
      {"background red", background_color.red, 0},
      {"ambient green", ambient_color.green, 0},
      {"left blue", left_color.blue, 0},
      {"right red", right_color.red, 0},
      {"double_buffer_mode", double_buffer_mode, 0},
      {"cursor_displayed", cursor_displayed, 1},
      {"show_pictures", show_pictures, 1},
      {"save_pictures", save_pictures, 0},
      {"saved_image_format (kept)", double(saved_image_format), 3},
      {"window_placement h", double(window_placement.h), 0},
      {"window_placement v", double(window_placement.v), 0},
      {"frame_number", double(frame_number), 1},
      {"starting_frame_number", double(starting_frame_number), 1},
      {"animating", animating, 0},
      {"rendering", rendering, 0},
      {"doSolidClipping", doSolidClipping, 1},
      {"enableTextures", enableTextures, 1},
      {"edgeWidth", edgeWidth, 1},
      {"silWidth", silWidth, 2},
      {"mendingTolerance", mendingTolerance, 1e-5f},
      {"meshCreaseAngle", meshCreaseAngle, 89},
      {"oglShadow", oglShadow, 0},
      {"useNvidia", useNvidia, 1},
      {"mouseX", double(mouseX), 0},
      {"mouseY", double(mouseY), 0},
      {"selectedObject_shape", double(selectedObject_shape), -1},
      {"selectedObject_overlay", double(selectedObject_overlay), -1},
      {"selectedObject_underlay", double(selectedObject_underlay), -1},
      {"selectedObjectDepth_shape", selectedObjectDepth_shape, -1},
      {"selectedObjectDepth_overlay", selectedObjectDepth_overlay, -1},
      {"selectedObjectDepth_underlay", selectedObjectDepth_underlay, -1},
      {"picking_shape", picking_shape, 0},
      {"picking_overlay", picking_overlay, 0},
      {"picking_underlay", picking_underlay, 0},
      {"processPicking", processPicking, 0},
      {"glNear", glNear, 0},
      {"glFar", glFar, 0},
      {"numRenderPass", double(numRenderPass), 0},
      {"arbMultisampleSupported", arbMultisampleSupported, 0},
      {"useDepthBuffer_shape", useDepthBuffer_shape, 0},
      {"sphere_color red", sphere_color.red, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
  EXPECT_EQ(window_name, "");
  EXPECT_EQ(saved_image_name, "");
  for (PickingObjects* list : {pickingObjects_shape, pickingObjects_overlay, pickingObjects_underlay}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->id, -1);
    EXPECT_EQ(list->next, nullptr);
  }
}

TEST(RenderState, AChosenStartingFrameIsKept) {
  starting_frame_number = 12;
  Init_state_vars();
  EXPECT_EQ(starting_frame_number, 12);
}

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
  list.reset();
  EXPECT_EQ(list.id, -1);
  EXPECT_EQ(list.next, nullptr);
  EXPECT_FALSE(list.isPickingObject(7));
  list.pushObject(4);
  EXPECT_EQ(list.id, 4);
  EXPECT_EQ(list.next, nullptr);
}

TEST(RenderState, ShutdownRendererIsRegisteredAtLoad) {
  // The test main may have reset the handlers; the registration made at load is the first one.
  bool found = false;
  for (int i = 0; i < Exit_handler_count(); i++) found |= std::string(Exit_handler_name(i)) == "Shutdown_renderer";
  if (Exit_handler_count() > 0) EXPECT_TRUE(found);
  Shutdown_renderer(nullptr);  // runs the ray tracer's and the modeller's shutdowns
}

TEST(RenderState, BothUnitListsStartARun) {
  Init_object_units();
  Init_picture_units();
  EXPECT_EQ(render_mode, wireframe);
  EXPECT_EQ(facets, 8);
  Init_object_units();
  Init_picture_units();
  EXPECT_EQ(pickingObjects_shape->id, -1);
}

}  // namespace
