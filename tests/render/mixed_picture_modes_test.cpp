// Whole pictures through the software renderer and the ray tracer: an object that keeps its own render mode
// inside a picture of another mode, and a flattened wall that fills the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

namespace {

class MixedPictureModes : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({64, 48}, "mixed modes");
    Look_at_walls();
  }
  void TearDown() override {
    Release_pictures();
    VideoTest::TearDown();
  }

  // Sets the render mode that the next objects and the next picture take.
  static void Use_mode(render_mode_type mode) {
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), mode);
    Set_edge_mode_attributes(Top_attributes(model_attr_stack_ptr), all_edges);
  }

  // A square of half-width k at depth 5 facing the eye, lit from the eye.
  static void Build_wall(float k) {
    Frame_of({Init_parallelogram({-k, 5, -k}, {2 * k, 0, 0}, {0, 0, 2 * k}), Init_point_light(1.0f, false)});
  }

  // Draws a frame with the facets and returns its pixels; the objects are released after it.
  std::vector<uint32_t> Draw(int32_t picture_facets) {
    facets = picture_facets;
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    return Window_pixels();
  }

  static int Count(const std::vector<uint32_t>& frame, uint32_t value) {
    int n = 0;
    for (uint32_t p : frame) n += p == value;
    return n;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

// An object made while the render mode was hidden line draws as hidden line in a shaded or shaded-line
// picture: its faces hide in the background colour, as in a hidden-line picture, and are never painted with
// shading that was not computed.
TEST_F(MixedPictureModes, AHiddenLineObjectLooksTheSameInAShadedPicture) {
  Use_mode(hidden_line);
  Build_wall(1.0f);
  const std::vector<uint32_t> reference = Draw(8);
  ASSERT_GT(Count(reference, 0xffffff), 0) << "the edges are drawn";
  ASSERT_EQ(Count(reference, 0), 0);
  for (render_mode_type picture : {shaded, shaded_line}) {
    SCOPED_TRACE(testing::Message() << "picture mode " << picture);
    Use_mode(hidden_line);
    Build_wall(1.0f);
    Use_mode(picture);
    const std::vector<uint32_t> frame = Draw(8);
    EXPECT_EQ(Count(frame, 0), 0) << "black faces";
    int differing = 0;
    for (size_t i = 0; i < frame.size(); i++) differing += frame[i] != reference[i];
    EXPECT_EQ(differing, 0);
  }
}

// A flat wall placed by a transformation that scales its normal direction to nothing (its placing keeps no z
// axis) still has a plane. When it covers the whole view none of its edges is in sight, and only the rays
// through the view's corners find it: every depth renderer draws it over every pixel.
TEST_F(MixedPictureModes, AFlattenedWallThatFillsTheViewIsDrawnByEveryDepthRenderer) {
  struct Case {
    const char* name;
    int32_t facets;
  } renderers[] = {{"z-buffer", 8}, {"ray tracer", 0}};
  for (const Case& r : renderers) {
    for (float k : {0.5f, 10.0f, 30.0f}) {
      SCOPED_TRACE(testing::Message() << r.name << ", half-width " << k);
      Use_mode(shaded);
      Frame_of({Init_parallelogram({-k, 0, -k}, {2 * k, 0, 0}, {0, 0, 2 * k}), Init_point_light(1.0f, false)},
               trans_type{{0, 5, 0}, x_vector, zero_vector, z_vector});
      const std::vector<uint32_t> frame = Draw(r.facets);
      if (k < 1.0f)
        EXPECT_GT(Count(frame, kWallBackground), 2000) << "a small wall leaves the background around it";
      else
        EXPECT_EQ(Count(frame, kWallBackground), 0);
    }
  }
}

}  // namespace
