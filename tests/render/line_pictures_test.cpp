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
#include "render/materials.h"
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
  // With red, the wall (and sphere) also have a red material.
  static void Build_wall(render_mode_type mode, float brightness = 0.5f, bool sphere = false, bool red = false) {
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    Set_edge_mode_attributes(top, all_edges);
    Set_color_attributes(top, kYellow);
    if (red) {
      material_type* material = New_material({1, 0, 0}, {}, 0, {1, 0, 0}, {}, {}, {}, nullptr, false);
      Set_material_attributes(top, material);
      Free_material(material);
    }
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

  // The pixels of the colour in a that have none of it in b within one pixel.
  static int Outside_band(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t value) {
    int n = 0;
    for (int v = 0; v < 48; v++)
      for (int h = 0; h < 64; h++) {
        if (At(a, h, v) != value) continue;
        bool near = false;
        for (int dv = -1; dv <= 1 && !near; dv++)
          for (int dh = -1; dh <= 1 && !near; dh++) {
            int hh = h + dh, vv = v + dv;
            near = hh >= 0 && hh < 64 && vv >= 0 && vv < 48 && At(b, hh, vv) == value;
          }
        n += !near;
      }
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

// On OpenGL a line picture draws the same edges as the software renderer, within a pixel: the faces' own edges
// in the object's colour (a material's too), unlit, and none of the inner edges of the triangles OpenGL fills
// the faces with.
TEST_F(LinePictures, ALinePictureOnOpenGLDrawsTheSoftwareRenderersEdgesInTheObjectsColour) {
  for (render_mode_type mode : {hidden_line, shaded_line})
    for (int32_t picture_facets : {4, 8, 0})
      for (bool red : {false, true}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " facets " << picture_facets << " material " << red);
        Open("t3d");
        Build_wall(mode, 0.5f, false, red);
        const std::vector<uint32_t> software = Draw(picture_facets);
        Open("ogl");
        Build_wall(mode, 0.5f, false, red);
        const std::vector<uint32_t> frame = Draw(picture_facets);
        ASSERT_EQ(frame.size(), 64u * 48u);
        EXPECT_GT(Count(software, kYellowPixel), 80);
        EXPECT_GT(Count(frame, kYellowPixel), 80) << "the outline in the wall's own colour";
        EXPECT_EQ(Outside_band(frame, software, kYellowPixel), 0) << "no edge the software path lacks";
        EXPECT_EQ(Outside_band(software, frame, kYellowPixel), 0) << "every edge the software path draws";
        // The middle is one colour: background (hidden line) or shading (shaded line), with no diagonal.
        EXPECT_EQ(Inner_count(frame, At(frame, 32, 24)), 144);
        EXPECT_NE(At(frame, 32, 24), kYellowPixel);
      }
}

// A closed block turned to show three faces: OpenGL draws the edges the software renderer draws, those of the
// faces towards the eye, and no diagonal across any face.
TEST_F(LinePictures, AClosedBlockOnOpenGLShowsTheSoftwareRenderersEdges) {
  for (render_mode_type mode : {hidden_line, shaded_line}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    std::vector<uint32_t> frames[2];
    for (int i = 0; i < 2; i++) {
      Open(i == 0 ? "t3d" : "ogl");
      object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
      Set_render_mode_attributes(top, mode);
      Set_edge_mode_attributes(top, all_edges);
      Set_color_attributes(top, kYellow);
      Frame_of({Init_block({-0.2f, 5.0f, -1.1f}, {1.0f, 0.6f, 0.3f}, {-0.8f, 1.0f, 0.2f}, {0.0f, -0.5f, 1.4f}),
                Init_point_light(0.5f, false)});
      frames[i] = Draw(8);
    }
    // The lines may end a pixel apart where they meet at a sharp corner.
    EXPECT_GT(Count(frames[0], kYellowPixel), 100);
    EXPECT_LE(Outside_band(frames[1], frames[0], kYellowPixel), 2) << "no edge the software path lacks";
    EXPECT_LE(Outside_band(frames[0], frames[1], kYellowPixel), 2) << "every edge the software path draws";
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
