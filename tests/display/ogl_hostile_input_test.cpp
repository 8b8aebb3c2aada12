// The OpenGL drawing path on values an applet may pass unchecked: colours and corners that are not numbers,
// the int extremes, empty images and faces with bad corners.
#include <climits>
#include <cmath>
#include <limits>

#include "array_scene_fixture.h"
#include "display/ogl_batches.h"
#include "display/ogl_drawing.h"
#include "display/surface_drawing.h"
#include "modeller/vertex_arrays.h"
#include "render/z_texture.h"
#include "ogl_fixture.h"
#include "host/images.h"
#include "render/materials.h"

namespace {

using ogltest::OglTest;
using ogltest::picture_type;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A colour and the packed value the window keeps: a channel that is not a number packs as 0, as the
// software rasteriser packs it.
struct colour_case {
  float red, green, blue;
  uint32_t packed;
};

TEST_F(OglTest, AColourThatIsNotANumberPacksAsZero) {
  Open_cleared("", 4, 4);
  const colour_case cases[] = {
      {kNaN, 0, 0, 0x000000u},
      {kNaN, kNaN, kNaN, 0x000000u},
      {1, kNaN, 1, 0xff00ffu},
      {-kNaN, 0.5f, INFINITY, 0x007fffu},
      {-INFINITY, 1, kNaN, 0x00ff00u},
  };
  for (const colour_case& c : cases) {
    backend.Set_color(c.red, c.green, c.blue);
    EXPECT_EQ(current_window_ptr->packed_color, c.packed) << c.red << " " << c.green << " " << c.blue;
    for (float channel : {current_window_ptr->red, current_window_ptr->green, current_window_ptr->blue}) {
      EXPECT_GE(channel, 0.0f);
      EXPECT_LE(channel, 1.0f);
    }
  }
  backend.Set_color(kNaN, kNaN, kNaN);
  backend.Clear_window();
  EXPECT_EQ(Shown().At(1, 1), 0u);
}

// Rectangles reaching the int extremes: they cover the window's part of them.
struct extreme_case {
  const char* name;
  std::function<void()> draw;
  int row;  // a row of the window that is covered from edge to edge
};

TEST_F(OglTest, RectanglesReachingTheIntExtremesCoverTheWindow) {
  const extreme_case cases[] = {
      {"rect to the maxima", [] { backend.Draw_rect(0, 0, INT_MAX, INT_MAX); }, 5},
      {"rect from the minima", [] { backend.Draw_rect(INT_MIN, INT_MIN, INT_MAX, 3); }, 3},
      {"h-line", [] { backend.Draw_h_line(INT_MIN, INT_MAX, 2); }, 2},
  };
  for (const extreme_case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open_cleared("", 8, 8);
    c.draw();
    picture_type picture = Shown();
    ASSERT_EQ(picture.pixels.size(), 64u);
    for (int h = 0; h < 8; h++) EXPECT_NE(picture.At(h, c.row), 0u) << h;
  }
  // A span keeps its ramp over its whole length: only its end colour is checked.
  backend.Set_color(0, 0, 0);
  backend.Draw_span(INT_MIN, INT_MAX, 6, 1, 0.5f, 0);
  EXPECT_EQ(current_window_ptr->red, 1);
  EXPECT_EQ(current_window_ptr->green, 0.5f);
}

TEST_F(OglTest, ATextureOfAnEmptyImageBecomesOneBlackTexel) {
  Open_cleared("", 8, 8);
  auto* texture = new z_texture_type(new image_type(0, 0));
  ASSERT_TRUE(texture->complete);
  color_type grey = {0.5f, 0.5f, 0.5f}, black = {0, 0, 0};
  material_type* material = New_material(grey, grey, 10, grey, black, black, black, texture, false);
  backend.Set_material(material, false);
  EXPECT_NE(texture->backend_data, 0u);
  EXPECT_EQ(texture->image->width, 1);
  EXPECT_EQ(texture->image->height, 1);
  backend.Set_material(nullptr, false);
  Free_material(material);
  texture->Release();
}

}  // namespace

namespace {

// Eye-space polygons with corners that are not finite: batched and drawn without harm, like any other.
TEST_F(OglTest, PolygonsWithCornersThatAreNotFiniteAreBatchedAndDrawn) {
  const float bad[] = {kNaN, INFINITY, -INFINITY, 1e38f};
  Open_cleared("", 16, 16);
  Load_perspective(60);
  for (float b : bad) {
    for (size_t corners : {3u, 4u, 5u, 7u}) {
      std::vector<vector_type> polygon;
      for (size_t i = 0; i < corners; i++) {
        float angle = float(i) * 2 * std::numbers::pi_v<float> / float(corners);
        polygon.push_back({std::cos(angle), 5, std::sin(angle)});
      }
      polygon[1].x = b;
      polygon[corners - 1].y = b;
      Draw_polygon(polygon, {kNaN, 1, b});
    }
    Draw_polygon(Square(5, 1), {1, 1, 1});
    EXPECT_NE(Shown().At(8, 8), 0u) << b;
    EXPECT_EQ(current_window_ptr->vertex_buffer->GetSize(), 0u);
  }
}

// Textures whose owners let go while the window still draws with them: the window's reference keeps each
// alive until another takes its place or the texture objects are cleaned up.
TEST_F(OglTest, ATextureReleasedByItsOwnersLivesWhileTheWindowUsesIt) {
  Open_cleared("", 8, 8);
  color_type grey = {0.5f, 0.5f, 0.5f}, black = {0, 0, 0};
  auto use = [&](int side) {
    auto* texture = new z_texture_type(new image_type(side, side));
    material_type* material = New_material(grey, grey, 10, grey, black, black, black, texture, false);
    backend.Set_material(material, false);
    Free_material(material);
    texture->Release();
    return texture;
  };
  z_texture_type* first = use(3);
  EXPECT_EQ(current_window_ptr->current_texture, first);
  EXPECT_EQ(first->image->width, 4);
  size_t live = z_texture_type::sm_AllTextures.size();
  z_texture_type* second = use(5);
  EXPECT_EQ(current_window_ptr->current_texture, second);
  EXPECT_EQ(z_texture_type::sm_AllTextures.size(), live);
  z_texture_type::CleanupTextures();
  EXPECT_EQ(current_window_ptr->current_texture, nullptr);
  EXPECT_EQ(z_texture_type::sm_AllTextures.size(), live - 1);
}

}  // namespace

namespace {

using arraytest::ArrayScene;

// Faces an applet's polygon list can give: corners that are not finite, repeated or in a line; each is
// triangulated within its vertices and drawn, and a plain square still draws afterwards.
TEST_F(ArrayScene, FacesWithBadCornersStayWithinTheirVerticesAndDraw) {
  const float bad[] = {NAN, INFINITY, 0};
  for (float b : bad) {
    const std::vector<std::vector<vector_type>> outlines = {
        {{-1, -1, 0}, {b, -1, 0}, {1, 1, 0}, {-1, b, 0}, {0, 0, b}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {b, 0, 0}},
        {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, b, 0}, {4, 0, 0}},
        {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, b}},
    };
    for (const auto& outline : outlines) {
      polygon_type* p = New_polygon();
      for (const vector_type& c : outline) Add_polygon_vertex(p, c, {0, 0, 1});
      surface_type* s = Own(Polygon_b_rep(p));
      Free_polygon(&p);
      Draw(s, arraytest::Facing(5, 1), With(Flat(arraytest::kWhite)));
      const topologyArray& t = s->index_arrays;
      for (int32_t i = 0; i < 3 * t.triangle_count; i++) EXPECT_LT(t.triangles[i], uint32_t(s->vertex_arrays.count));
    }
  }
  Clear();
  Draw(Square(), arraytest::Facing(5, 1), With(Flat(arraytest::kWhite)));
  EXPECT_NE(Centre(), 0u);
}

}  // namespace
