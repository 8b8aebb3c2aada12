// A sheared wall drawn through the whole picture path: culling must find it in its own plane.
#include <gtest/gtest.h>

#include "picture_window.h"
#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

class ShearedPlacement : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({64, 48}, "sheared");
  }
  void TearDown() override {
    Release_pictures();
    VideoTest::TearDown();
  }

  void Draw(render_mode_type mode, edge_mode_type edges, shading_type shade) {
    render_mode = mode;
    edge_mode = edges;
    shading = shade;
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), mode);
    Set_edge_mode_attributes(Top_attributes(model_attr_stack_ptr), edges);
    Set_shading_attributes(Top_attributes(model_attr_stack_ptr), shade);
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

// A wall ahead of the eye that covers the whole window, placed by a unit square under the scene's transformation.
// Whatever shear that transformation has, the wall fills the frame: none of the background shows.
TEST_F(ShearedPlacement, AShearedWallThatFillsTheViewIsDrawnEverywhere) {
  Look_at_walls();
  const trans_type placements[] = {
      {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {0, 1, 0}},
      {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {0, 1, -3}},
      {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {3, 1, 0}},
  };
  for (const trans_type& m : placements) {
    SCOPED_TRACE(testing::Message() << "z axis " << m.z_axis.x << "," << m.z_axis.y << "," << m.z_axis.z);
    Frame_of({Init_parallelogram({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}), Init_point_light(1.0f, false)}, m);
    facets = 8;
    Draw(shaded, all_edges, face_shading);
    Next_object_group();
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    int shown = 0;
    for (int y = 0; y < w.height; y++)
      for (int x = 0; x < w.width; x++) shown += pixels[y * w.frame_stride + x] == kWallBackground;
    EXPECT_EQ(shown, 0);
  }
}

}  // namespace
