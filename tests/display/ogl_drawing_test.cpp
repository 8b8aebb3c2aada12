// OpenGL backend drawing: the 2-D slots against the software rasteriser, colours and clears, batching of
// z-pipeline triangles, the projections and fog.
#include "display/ogl_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/ogl_batches.h"
#include "display/ogl_materials.h"
#include "display/ogl_state.h"
#include "render/z_texture.h"
#include "ogl_fixture.h"
#include "render/materials.h"
#include "render/projections.h"
#include "render/graphics_pipeline.h"
#include "render/render_state.h"
#include "render/surface_data.h"
#include "render/viewports.h"
#include "render/z_pipeline.h"
#include "platform/frame_writer.h"

namespace {

using ogltest::OglTest;
using ogltest::picture_type;

constexpr int32_t kWidth = 24, kHeight = 16;

// One 2-D drawing and whether its rows may differ from the software rasteriser's by a pixel where the two
// line rules tie.
struct drawing_case {
  const char* name;
  std::function<void()> draw;
  bool slanted;
};

const drawing_case kDrawings[] = {
    {"rect", [] { backend.Draw_rect(2, 3, 10, 7); }, false},
    {"rect given backwards", [] { backend.Draw_rect(10, 7, 2, 3); }, false},
    {"one-pixel rect", [] { backend.Draw_rect(5, 5, 5, 5); }, false},
    {"h-line", [] { backend.Draw_h_line(3, 12, 5); }, false},
    {"horizontal line", [] { backend.Draw_line(1, 2, 20, 2); }, false},
    {"vertical line", [] { backend.Draw_line(4, 1, 4, 14); }, false},
    {"diagonal line", [] { backend.Draw_line(2, 2, 12, 12); }, false},
    {"slanted line", [] { backend.Draw_line(1, 3, 22, 11); }, true},
    {"steep line", [] { backend.Draw_line(20, 1, 15, 14); }, true},
    {"pen line", [] { backend.Move_to(3, 13); backend.Draw_to(18, 13); }, false},
    {"pixel", [] { backend.Draw_pixel(7, 9); }, false},
    {"span ramp", [] { backend.Draw_span(2, 19, 6, 0.2f, 0.4f, 1.0f); }, false},
    {"clear", [] { backend.Set_color(0.5f, 0.25f, 1); backend.Clear_window(); }, false},
};

// Whether two rows agree: exactly, or for slanted lines with at most one pixel moved.
bool Rows_agree(const std::vector<bool>& a, const std::vector<bool>& b, int32_t row, bool slanted) {
  int32_t differing = 0;
  for (int32_t h = 0; h < kWidth; h++) differing += a[size_t(row * kWidth + h)] != b[size_t(row * kWidth + h)];
  return differing == 0 || (slanted && differing <= 2);
}

TEST_F(OglTest, TwoDimensionalSlotsCoverTheSoftwareRasterisersPixels) {
  for (const drawing_case& c : kDrawings) {
    SCOPED_TRACE(c.name);
    std::vector<bool> masks[2];
    const char* renderers[2] = {"ogl", "t3d"};
    for (int i = 0; i < 2; i++) {
      Restart();
      Open_cleared(renderers[i], kWidth, kHeight);
      ASSERT_STREQ(current_rasterizer->name, renderers[i]);
      c.draw();
      masks[i] = ogltest::Mask(Shown());
      ASSERT_EQ(masks[i].size(), size_t(kWidth * kHeight));
      EXPECT_GT(std::count(masks[i].begin(), masks[i].end(), true), 0);
    }
    for (int32_t row = 0; row < kHeight; row++) EXPECT_TRUE(Rows_agree(masks[0], masks[1], row, c.slanted)) << row;
  }
}

TEST_F(OglTest, ASpanRampsFromTheCurrentColourToItsEndColour) {
  Open_cleared("", kWidth, kHeight);
  backend.Set_color(1, 0, 0);
  backend.Draw_span(0, kWidth - 1, 4, 0, 0, 1);
  picture_type picture = Shown();
  EXPECT_GT(picture.At(0, 4) >> 16 & 0xff, 0xf0u);
  EXPECT_GT(picture.At(kWidth - 1, 4) & 0xff, 0xe0u);
  EXPECT_EQ(current_window_ptr->blue, 1);
  EXPECT_EQ(current_window_ptr->red, 0);
}

TEST_F(OglTest, ColoursAreClampedAndPacked) {
  Open_cleared("", 4, 4);
  backend.Set_color(1.2f, -1, 0.5f);
  EXPECT_EQ(current_window_ptr->packed_color, 0xff007fu);
  EXPECT_EQ(current_window_ptr->red, 1);
  EXPECT_EQ(current_window_ptr->green, 0);
}

// Each eye of a stereo picture draws the whole window from its own clear; selecting both eyes again leaves the
// anaglyph of the two pictures: left_color times the left eye's plus right_color times the right eye's, red
// and cyan when the applet binds neither colour. Here the left eye sees white with its left half black, the
// right eye white with its right half black.
TEST_F(OglTest, StereoEyesComposeTheirAnaglyphOnBothRenderers) {
  struct {
    color_type left, right;
    uint32_t left_half, right_half;
  } cases[] = {{{0, 0, 0}, {0, 0, 0}, 0x00ffff, 0xff0000},
               {{0, 0, 1}, {0, 0.5f, 0}, 0x007f00, 0x0000ff},
               {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0x7f7f7f, 0x7f7f7f}};
  for (const char* renderer : {"ogl", "t3d"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << renderer << ", left blue " << c.left.blue);
      Restart();
      Open_cleared(renderer, 8, 8);
      left_color = c.left;
      right_color = c.right;
      for (int eye : {1, 2}) {
        backend.Set_stereo_buffer(eye);
        backend.Set_color(1, 1, 1);
        backend.Clear_window();
        backend.Set_color(0, 0, 0);
        backend.Draw_rect(eye == 1 ? 0 : 4, 0, eye == 1 ? 3 : 7, 7);
      }
      backend.Set_stereo_buffer(0);
      picture_type picture = Shown();
      ASSERT_EQ(picture.pixels.size(), 64u);
      EXPECT_EQ(picture.At(1, 3), c.left_half);
      EXPECT_EQ(picture.At(6, 3), c.right_half);
    }
  }
  left_color = right_color = {0, 0, 0};
}

// Triangles of a square 5 ahead drawn through the backend's batch.
void Batch_triangles(int count) {
  OVMaterial* material = current_window_ptr->material_set->current;
  z_vertex_type a{}, b{}, c{};
  a.position = {-1, 5, -1};
  b.position = {1, 5, -1};
  c.position = {0, 5, 1};
  a.color = b.color = c.color = {1, 1, 1};
  for (int i = 0; i < count; i++) BatchTriangle(&a, &b, &c, material, current_window_ptr->vertex_buffer);
}

TEST_F(OglTest, ADoubleBufferedWindowDrawsItsBatchAfterAHundredTrianglesOrAtTheShow) {
  Open_cleared("", 16, 16, true);
  Load_perspective(60);
  Batch_triangles(99);
  EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 297u);
  Batch_triangles(1);
  EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 0u);
  Batch_triangles(5);
  EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 15u);
  EXPECT_NE(Shown().At(8, 8), 0u);
  EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 0u);
}

TEST_F(OglTest, ASingleBufferedWindowDrawsEachTriangleAtOnce) {
  Open_cleared("", 16, 16, false);
  Load_perspective(60);
  Batch_triangles(1);
  EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 0u);
  uint8_t centre[4] = {};
  glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  EXPECT_EQ(centre[0], 255);
}

// A texture marked transparent whose image is complete.
struct transparent_material {
  z_texture_type texture;
  material_type* material;
  transparent_material() {
    texture.complete = texture.transparent = true;
    color_type white = {1, 1, 1}, black = {0, 0, 0};
    material = New_material(white, black, 0, white, black, black, black, &texture, false);
  }
  ~transparent_material() { Free_material(material); }
};

TEST_F(OglTest, TransparentFacesAreDrawnFarthestFirst) {
  Open_cleared("", 16, 16, true);
  Load_perspective(60);
  transparent_material source;
  OGLMaterial material(source.material, false);
  z_vertex_type near[3] = {}, far[3] = {};
  near[0].position = {-1, 4, -1}, near[1].position = {1, 4, -1}, near[2].position = {0, 4, 1};
  far[0].position = {-9, 40, -9}, far[1].position = {9, 40, -9}, far[2].position = {0, 40, 9};
  for (z_vertex_type& v : near) v.color = {0, 1, 0};
  for (z_vertex_type& v : far) v.color = {1, 0, 0};
  BatchTriangle(&near[0], &near[1], &near[2], &material, current_window_ptr->vertex_buffer);
  BatchTriangle(&far[0], &far[1], &far[2], &material, current_window_ptr->vertex_buffer);
  EXPECT_EQ(current_window_ptr->alpha_buffer->Count(), 2u);
  EXPECT_EQ(Shown().At(8, 8), 0x00ff00u);
  EXPECT_EQ(current_window_ptr->alpha_buffer->Count(), 0u);
}

// The eye distance of a 200 x 100 picture whose vertical field of view is 60 degrees.
const double kEyeDistance = 50 / std::tan(std::numbers::pi / 6);

// Whether the square of side 1 at depth 5 on the view axis covers its analytic box within a pixel.
void Expect_square_box(const picture_type& picture) {
  double half = 0.5 / 5 * kEyeDistance;
  for (int32_t v = 0; v < picture.height; v++) {
    for (int32_t h = 0; h < picture.width; h++) {
      double dh = std::abs(h + 0.5 - picture.width / 2.0), dv = std::abs(v + 0.5 - picture.height / 2.0);
      bool inside = dh < half - 1 && dv < half - 1, outside = dh > half + 1 || dv > half + 1;
      if (!inside && !outside) continue;
      ASSERT_EQ(picture.At(h, v) != 0, inside) << h << "," << v;
    }
  }
}

// The current projection of a 200 x 100 picture at 60 degrees vertically (its field of view spans the
// diagonal), its viewport, and the engine's projection of points.
void Project_by_engine() {
  double diagonal = std::atan(std::sqrt(200.0 * 200.0 + 100.0 * 100.0) / 2 / kEyeDistance) * 2;
  current_projection_ptr = New_projection(perspective, float(diagonal * 180 / std::numbers::pi), {0, 0, 200, 100}, 1);
  current_viewport_ptr = New_viewport(current_projection_ptr);
  g_pipeline.project_point = Perspective_point_to_point;
}

void Forget_engine_projection() {
  g_pipeline.project_point = Null_project_point_to_point;
  Free_viewport(&current_viewport_ptr);
  Free_projection(&current_projection_ptr);
}

TEST_F(OglTest, AUnitSquareFiveAheadCoversItsAnalyticBox) {
  Open_cleared("", 200, 100);
  Load_perspective(60);
  Draw_polygon(Square(5, 0.5f), {1, 1, 1});
  Expect_square_box(Shown());
}

// 2-D drawing between the projection and the 3-D drawing replaces the matrices the batch needs.
TEST_F(OglTest, TwoDimensionalDrawingLeavesTheThreeDimensionalPictureAlone) {
  for (bool single : {false, true}) {
    Open_cleared("", 200, 100, !single);
    Load_perspective(60);
    backend.Set_color(0, 0, 0);
    backend.Draw_pixel(0, 0);
    Draw_polygon(Square(5, 0.5f), {1, 1, 1});
    backend.Draw_pixel(1, 0);
    Draw_polygon(Square(5, 0.5f), {1, 1, 1});
    SCOPED_TRACE(single ? "single-buffered" : "double-buffered");
    Expect_square_box(Shown());
    Restart();
  }
}

// Points the engine projects arrive as pixels and depths, given as they are or clipped in eye space first;
// the backend projection says so (or not, when the caller read stale capabilities).
TEST_F(OglTest, PointsTheEngineProjectsCoverTheSameBox) {
  for (bool clipped : {false, true})
    for (int32_t projected_flag : {1, 0}) {
      Open_cleared("", 200, 100, false);
      Project_by_engine();
      Load_perspective(60, 2, 16);
      current_window_ptr->projection.projected = projected_flag;
      backend.Set_3d_projection(current_window_ptr->projection);
      std::vector<vector_type> corners = Square(5, 0.5f);
      if (clipped) {
        vertex_color = {1, 1, 1};
        Enable_z_clipping();
        Begin_z_polygon();
        for (const vector_type& corner : corners) Add_z_vertex(&corner);
        backend.Draw_3d_polygon();
        Disable_z_clipping();
      } else {
        for (vector_type& corner : corners) corner = Perspective_point_to_point(&corner);
        Project_points_to_points();
        vertex_color = {1, 1, 1};
        Begin_z_polygon();
        for (const vector_type& corner : corners) Add_z_vertex(&corner);
        backend.Draw_3d_polygon();
      }
      SCOPED_TRACE(std::string(clipped ? "clipped" : "given projected") + ", projection flag " +
                   std::to_string(projected_flag));
      Expect_square_box(Shown());
      Forget_engine_projection();
      Restart();
    }
}

// The projection matrix loaded for a projection.
std::vector<float> Projection_matrix() {
  std::vector<float> m(16);
  glGetFloatv(GL_PROJECTION_MATRIX, m.data());
  return m;
}

TEST_F(OglTest, TheOrthographicBoxReadsTheFieldOfViewAsItsDiagonal) {
  Open_cleared("", 200, 100);
  current_projection_ptr = New_projection(perspective, 2, {0, 0, 200, 100}, 1);
  backend_projection p{};
  p.orthographic = 1;
  p.field_of_view = 1;
  p.aspect_ratio = 2;
  p.near = 1;
  p.far = 11;
  backend.Set_3d_projection(p);
  double s = std::sqrt(4.0 / 5.0);
  std::vector<float> m = Projection_matrix();
  EXPECT_NEAR(m[0], 2 / (2 * s), 1e-5);
  EXPECT_NEAR(m[5], 2 / s, 1e-5);
  EXPECT_NEAR(m[10], -2.0 / 10, 1e-6);
  EXPECT_EQ(m[15], 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  Free_projection(&current_projection_ptr);
}

TEST_F(OglTest, AnOrthographicProjectionWithoutAFieldOfViewDrawsThePerspectivePicture) {
  Open_cleared("", 40, 40);
  Load_perspective(60);
  Draw_polygon(Square(5, 0.5f), {1, 1, 1});
  std::vector<bool> expected = ogltest::Mask(Shown());
  backend_projection p = current_window_ptr->projection;
  p.orthographic = 1;
  current_projection_ptr = New_projection(perspective, 0, {0, 0, 40, 40}, 1);
  for (float fov : {0.0f, NAN, INFINITY}) {
    current_projection_ptr->field_of_view = fov;
    backend.Set_3d_projection(p);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    Draw_polygon(Square(5, 0.5f), {1, 1, 1});
    EXPECT_EQ(ogltest::Mask(Shown()), expected) << fov;
  }
  Free_projection(&current_projection_ptr);
}

TEST_F(OglTest, FogIsHalfStrengthAtTheFogFactor) {
  Open_cleared("", 40, 40);
  Load_perspective(60);
  fog_factor = 5;
  background_color = {0, 0, 0};
  Draw_polygon(Square(5, 1), {1, 1, 1});
  uint32_t centre = Shown().At(20, 20);
  fog_factor = 0;
  for (int shift : {16, 8, 0}) EXPECT_NEAR(double(centre >> shift & 0xff), 127.5, 2.0) << shift;
}

TEST_F(OglTest, ZPipelineLinesAndPointsAreConsumedWithoutDrawing) {
  Open_cleared("", 16, 16);
  Load_perspective(60);
  Disable_z_clipping();
  vector_type a = {-1, 5, 0}, b = {1, 5, 0};
  Begin_z_line();
  Add_z_vertex(&a);
  Add_z_vertex(&b);
  backend.Draw_3d_line();
  Begin_z_points();
  Add_z_vertex(&a);
  backend.Draw_3d_points();
  EXPECT_EQ(z_line_list, nullptr);
  EXPECT_EQ(z_point_list, nullptr);
  for (bool drawn : ogltest::Mask(Shown())) ASSERT_FALSE(drawn);
}

// A host window on screen shows what OpenGL drew itself; only a frame folder gets a copy.
class OnScreenHost : public OVHostWindow {
 public:
  OnScreenHost() : OVHostWindow(false) {}
};

class OglOnScreenTest : public OglTest {
 protected:
  OglOnScreenTest() { host_ = &on_screen_; }
  OnScreenHost on_screen_;
};

TEST_F(OglOnScreenTest, OnlyANamedFrameFolderGetsACopyOfTheShownFrame) {
  ovtest::TempDir frames;
  const std::filesystem::path in_root = "/frame-00001.png";
  bool in_root_before = std::filesystem::exists(in_root);
  Open_cleared("", 8, 8);
  for (const char* folder : {static_cast<const char*>(nullptr), ""}) {
    ovtest::ScopedEnv frame_dir("ORV_FRAME_DIR", folder);
    Reset_frame_numbers();
    Show_video_window();
    EXPECT_EQ(std::filesystem::exists(in_root), in_root_before) << (folder ? "empty folder" : "no folder");
    EXPECT_TRUE(ovtest::Alerts().empty()) << (folder ? "empty folder" : "no folder");
  }
  ovtest::ScopedEnv frame_dir("ORV_FRAME_DIR", frames.path().c_str());
  Reset_frame_numbers();
  Show_video_window();
  EXPECT_TRUE(std::filesystem::exists(frames / "frame-00001.png"));
  std::error_code ignored;
  if (!in_root_before) std::filesystem::remove(in_root, ignored);
}

}  // namespace
