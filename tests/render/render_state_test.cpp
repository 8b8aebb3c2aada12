// The renderer's state: every start value after Init_state_vars, the kept starting frame and the picking
// lists.
#include <gtest/gtest.h>

#include "host/standard_options.h"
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
  show_pictures = false;
  sphere_color = {1, 0, 0};
  starting_frame_number = 0;
  Init_state_vars();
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

}  // namespace
