// Object ids are recycled after a frame; the view objects kept under an id must follow the object that holds it
// now, also when the frame that ended the old object made no view objects (a ray-traced frame without screen
// cells, or in a double-buffered window).
#include <gtest/gtest.h>

#include <cstdint>

#include "picture_window.h"
#include "render/backend_window.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"
#include "render/z_buffers.h"

namespace {

class RecycledViewObjects : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({64, 48}, "recycled ids");
    Look_at_walls();
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), shaded);
  }
  void TearDown() override {
    Set_buffer_mode(single_buffered);
    Release_pictures();
    VideoTest::TearDown();
  }

  // A picture of one small square at depth 5, centred at h = x, lit from the eye; returns its object id.
  static int32_t Build(float x) {
    const object_decl_type* scene =
        Frame_of({Init_parallelogram({x - 0.5f, 5, -0.5f}, {1, 0, 0}, {0, 0, 1}), Init_point_light(1.0f, false)});
    return scene->id;
  }

  // Draws the frame and ends it; counts what is not background in the left and right halves.
  void Draw(int32_t picture_facets, float feature_size, int* left, int* right) {
    facets = picture_facets;
    min_feature_size = feature_size;
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    *left = *right = 0;
    for (int y = 0; y < w.height; y++)
      for (int x = 0; x < w.width; x++)
        if (pixels[y * w.frame_stride + x] != kWallBackground) (x < w.width / 2 ? *left : *right)++;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

TEST_F(RecycledViewObjects, AnObjectThatTakesARecycledIdIsDrawnItself) {
  struct Case {
    const char* name;
    float feature_size;
    bool double_buffered;
  } cases[] = {
      {"ray traced with a minimum feature size", 1.0f, false},
      {"ray traced in a double-buffered window", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int left = 0, right = 0;
    const int32_t old_id = Build(-1.5f);
    Draw(8, 0.0f, &left, &right);
    ASSERT_GT(left, 0);
    ASSERT_EQ(right, 0);
    // The old square ends in a frame that makes no view objects, and its id is freed after it.
    Set_buffer_mode(c.double_buffered ? double_buffered : single_buffered);
    Build(-1.5f);
    Draw(0, c.feature_size, &left, &right);
    Set_buffer_mode(single_buffered);
    // A new square on the right takes the freed id.
    ASSERT_EQ(Build(1.5f), old_id);
    Draw(8, 0.0f, &left, &right);
    EXPECT_EQ(left, 0) << "the ended square is drawn";
    EXPECT_GT(right, 0) << "the new square is not drawn";
    Build(1.5f);
    Draw(8, 0.0f, &left, &right);  // ends the right square, leaving no object for the next case
  }
}

}  // namespace
