// Hidden-line and shaded-line pictures draw their edges as lines on every renderer and at every facet count:
// a wall's outline in its colour around an interior of background (hidden line) or of shading (shaded line).
// Only a shaded picture with no facets is ray traced.
#include "line_picture_fixture.h"

namespace {

using linepictures::kYellow;
using linepictures::kYellowPixel;
using linepictures::LinePictures;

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

// Through a field of view of 0.01 degrees a pixel at 10,000 spans 0.022, a share of 2e-6 of the depth: a wall
// 0.05 behind a larger one (a share of 5e-6) lies more than two pixels behind it, and its lines hide on either
// renderer, while the nearer wall's outline shows whole.
TEST_F(LinePictures, InANarrowViewOfFarWallsTheLinesOfAWallJustBehindAnotherHide) {
  for (const char* renderer : {"t3d", "ogl"}) {
    SCOPED_TRACE(renderer);
    Open(renderer);
    field_of_view = 0.01f;
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, hidden_line);
    Set_edge_mode_attributes(top, all_edges);
    Set_color_attributes(top, kYellow);
    // 40 and 20 pixels across.
    Frame_of({Init_parallelogram({-0.44f, 10000, -0.44f}, {0.88f, 0, 0}, {0, 0, 0.88f}),
              Init_parallelogram({-0.22f, 10000.05f, -0.22f}, {0.44f, 0, 0}, {0, 0, 0.44f}),
              Init_point_light(0.5f, false)});
    const std::vector<uint32_t> frame = Draw(8);
    ASSERT_EQ(frame.size(), 64u * 48u);
    EXPECT_GT(Count(frame, kYellowPixel), 150) << "the nearer wall's outline";
    int middle = 0;
    for (int v = 10; v <= 38; v++)
      for (int h = 18; h <= 46; h++) middle += At(frame, h, v) == kYellowPixel;
    EXPECT_EQ(middle, 0) << "the farther wall's outline";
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
