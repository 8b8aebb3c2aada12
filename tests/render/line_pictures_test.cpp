// Hidden-line and shaded-line pictures draw their edges as lines on every renderer and at every facet count:
// a wall's outline in its colour around an interior of background (hidden line) or of shading (shaded line).
// Only a shaded picture with no facets is ray traced.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture_window.h"
#include "display/backend_window.h"
#include "modeller/grid_prims.h"
#include "render/attributes.h"
#include "render/kind_colors.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/z_buffers.h"

namespace {

constexpr color_type kYellow{1, 1, 0};
constexpr uint32_t kYellowPixel = 0xffff00;

// A wall picture on the software renderer, or on OpenGL (an EGL pbuffer, no display).
class LinePictures : public PictureWindowTest {
 protected:
  LinePictures() { use_opengl_ = true; }
  void SetUp() override {}
  void TearDown() override {
    if (!open_) return;
    open_ = false;
    Release_pictures();
    VideoTest::TearDown();
  }

  void Open(const char* renderer) {
    TearDown();
    VideoTest::SetUp();
    open_ = true;
    window_ = z_buffer_ = parity_ = scan_buffer_ = 0;
    g_strForcedRenderer = renderer;
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = {64, 48};
    Set_window_viewing();
    Init_window("line pictures", &window_);
    Look_at_walls();
  }

  // A yellow square of half-width 1 at depth 5 facing the eye, lit from the eye, all of its edges drawn in the
  // picture's mode; with a sphere, a sphere of radius 0.5 in front of its left half.
  static void Build_wall(render_mode_type mode, float brightness = 0.5f, bool sphere = false) {
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    Set_edge_mode_attributes(top, all_edges);
    Set_color_attributes(top, kYellow);
    std::vector<object_inst_type*> prims = {Init_parallelogram({-1, 5, -1}, {2, 0, 0}, {0, 0, 2}),
                                            Init_point_light(brightness, false)};
    if (sphere) prims.push_back(Init_sphere({-0.5f, 4, 0}, 0.5f, 0, 360, -90, 90));
    Frame_of(prims);
  }

  // Draws a frame with the facets and returns the picture shown.
  std::vector<uint32_t> Draw(int32_t picture_facets) {
    facets = picture_facets;
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    return recording_host_.frames.empty() ? std::vector<uint32_t>{} : recording_host_.frames.back();
  }

  static uint32_t At(const std::vector<uint32_t>& frame, int h, int v) { return frame[size_t(v) * 64 + size_t(h)]; }

  // The pixels of the colour in the frame, and in its inner square (the wall's middle, 12 pixels across).
  static int Count(const std::vector<uint32_t>& frame, uint32_t value) {
    int n = 0;
    for (uint32_t p : frame) n += p == value;
    return n;
  }
  static int Inner_count(const std::vector<uint32_t>& frame, uint32_t value) {
    int n = 0;
    for (int v = 18; v < 30; v++)
      for (int h = 26; h < 38; h++) n += At(frame, h, v) == value;
    return n;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
  bool open_ = false;
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
};

// On the software renderer the hiders draw the outline in the wall's colour through the parity buffer, over
// an interior of background (hidden line) or shading (shaded line); the outline is about 88 pixels long.
TEST_F(LinePictures, ALinePictureOnTheSoftwareRendererDrawsItsOutlineAtEveryFacetCount) {
  const struct {
    render_mode_type mode;
    int32_t facets;
  } cases[] = {{hidden_line, 8}, {hidden_line, 0}, {shaded_line, 8}, {shaded_line, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " facets " << c.facets);
    Open("t3d");
    Build_wall(c.mode);
    const std::vector<uint32_t> frame = Draw(c.facets);
    ASSERT_EQ(frame.size(), 64u * 48u);
    EXPECT_EQ(scan_buffer_, 0) << "not traced";
    EXPECT_NE(parity_, 0);
    EXPECT_EQ(Get_parity_buffer(), parity_);
    EXPECT_GT(Count(frame, kYellowPixel), 80) << "the outline";
    EXPECT_EQ(Inner_count(frame, kYellowPixel), 0) << "no line across the middle";
    int background = Inner_count(frame, kWallBackground);
    EXPECT_EQ(background, c.mode == hidden_line ? 144 : 0) << "the middle hides, or is shaded";
  }
}

// With no facets a line picture is drawn as with 4 facets, on either renderer: the same picture, curved shapes
// included, and no scan buffer.
TEST_F(LinePictures, ALinePictureWithNoFacetsIsDrawnAsWithFourFacets) {
  for (const char* renderer : {"t3d", "ogl"})
    for (render_mode_type mode : {hidden_line, shaded_line}) {
      SCOPED_TRACE(testing::Message() << renderer << " mode " << mode);
      Open(renderer);
      Build_wall(mode, 2.0f, true);
      const std::vector<uint32_t> reference = Draw(4);
      Build_wall(mode, 2.0f, true);
      const std::vector<uint32_t> frame = Draw(0);
      ASSERT_EQ(frame.size(), 64u * 48u);
      EXPECT_EQ(Get_facets(), 4);
      EXPECT_EQ(scan_buffer_, 0) << "not traced";
      int differing = 0;
      for (size_t i = 0; i < frame.size(); i++) differing += frame[i] != reference[i];
      EXPECT_EQ(differing, 0);
    }
}

// A shaded picture with no facets is still traced: a filled wall without lines, in a scan buffer.
TEST_F(LinePictures, AShadedPictureWithNoFacetsIsTraced) {
  Open("t3d");
  Build_wall(shaded);
  const std::vector<uint32_t> frame = Draw(0);
  ASSERT_EQ(frame.size(), 64u * 48u);
  EXPECT_NE(scan_buffer_, 0);
  EXPECT_EQ(z_buffer_, 0);
  EXPECT_EQ(Count(frame, kYellowPixel), 0) << "no lines";
  EXPECT_EQ(Inner_count(frame, kWallBackground), 0) << "filled";
}

// A picture that turns from shaded-line to shaded at facets 0 keeps its z and parity buffers, and the other way
// round its scan buffer.
TEST_F(LinePictures, SwitchingBetweenLinesAndTracingKeepsEveryBuffer) {
  Open("t3d");
  Build_wall(shaded_line);
  Draw(0);
  int32_t z = z_buffer_, parity = parity_;
  Build_wall(shaded);
  Draw(0);
  int32_t scan = scan_buffer_;
  EXPECT_NE(scan, 0);
  Build_wall(hidden_line);
  const std::vector<uint32_t> frame = Draw(0);
  EXPECT_EQ(z_buffer_, z);
  EXPECT_EQ(parity_, parity);
  EXPECT_EQ(scan_buffer_, scan);
  EXPECT_EQ(Get_parity_buffer(), parity);
  EXPECT_GT(Count(frame, kYellowPixel), 60);
}

}  // namespace
