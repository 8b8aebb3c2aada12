// Texture selection, nearest texel lookup with wrap-around, and the textured fillers.
#include "raster/t3d_texture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster/t3d_3d.h"
#include "host/images.h"
#include "render/materials.h"
#include "render/z_texels.h"
#include "ref_counts.h"
#include "z_feed.h"

namespace {

using t3dtest::list_form;

// The parameter is the window's pixel depth, so each test runs against the 8, 16 and 32 bit
// fillers. Tests build an image of their own, pass it to Select and then either call the lookup
// directly or draw a square and read pixels back.
class T3dTextureTest : public t3dtest::T3d3dTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(GetParam(), 32, 24);
  }

  void TearDown() override {
    // The window holds a reference to the selected texture, so it is deselected while texture_
    // still exists. The image pointer is cleared next because the image was a local of the test
    // body and is already gone by now.
    backend.Set_material(nullptr, false);
    texture_.image = nullptr;  // the tests' own images
    T3d3dTest::TearDown();
  }

  // Sets texel (x, y) of the image.
  static void Set_texel(image_type& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Rows are packed without padding, three bytes to a texel, so in a 4-wide image texel (1, 1)
    // starts at byte 15.
    uint8_t* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    p[0] = r, p[1] = g, p[2] = b;
  }

  // Makes the texture complete over the image and selects it through the material.
  void Select(image_type& image) {
    texture_.image = &image;
    // Both fields are set before the material is, because a texture that is not complete is not
    // selected.
    texture_.complete = true;
    material_.texture = &texture_;
    backend.Set_material(&material_, false);
  }

  // A textured square over the window at depth 2 with texture coordinates 0..1.
  static void Fill_square(const list_form& form) {
    list_form textured = form;
    textured.textured = true;
    // All four corners share one depth, so u runs evenly as x / 32 and v as y / 24, with no
    // perspective to allow for.
    t3dtest::Pend_polygon({{0, 0, 2, form.color, 0, 0}, {32, 0, 2, form.color, 1, 0}, {32, 24, 2, form.color, 1, 1},
                           {0, 24, 2, form.color, 0, 1}},
                          textured);
    backend.Draw_3d_polygon();
  }

  z_texture_type texture_;
  material_type material_ = {};
};

INSTANTIATE_TEST_SUITE_P(Depths, T3dTextureTest, testing::Values(8, 16, 32));

// A texel coordinate and the column of a 4-texel-wide image it picks.
struct wrap_case {
  float u;
  int column;
};

TEST_P(T3dTextureTest, CoordinatesWrapIntoTheImage) {
  image_type image(4, 2);
  for (int x = 0; x < 4; x++) Set_texel(image, x, 1, uint8_t(10 + x), 0, 0);
  Select(image);
  // Coordinates are in texels and wrap with a period of the width less one, here 3: 3.2 becomes
  // 0.2 and picks column 0, -0.2 becomes 2.8 and rounds to 3. Positive multiples of 3 stay on the
  // last column, while -3 lands on 0.
  const wrap_case cases[] = {{3.0f, 3}, {3.2f, 0}, {-0.2f, 3}, {1.49f, 1}, {6.0f, 3}, {0, 0}, {-3.0f, 0}};
  unsigned char r, g, b;
  for (const wrap_case& c : cases) {
    GetTexel_NearestWrap(c.u, 1, &r, &g, &b);
    EXPECT_EQ(r, 10 + c.column) << c.u;
  }
  // Values too large to wrap exactly, and those that are not finite, may pick any texel but must
  // stay inside the image. Red 0 is accepted because v is just as wild and may pick row 0, which
  // this test does not fill.
  for (float u : {1e30f, -1e30f, NAN, INFINITY, -INFINITY}) {
    GetTexel_NearestWrap(u, u, &r, &g, &b);
    EXPECT_TRUE(r == 0 || (r >= 10 && r <= 13)) << u;
  }
}

TEST_P(T3dTextureTest, AnImageOneTexelWideGivesEveryCoordinateTheSameColumn) {
  image_type image(1, 3);
  for (int y = 0; y < 3; y++) Set_texel(image, 0, y, uint8_t(50 + y), 0, 0);
  Select(image);
  unsigned char r, g, b;
  // The width less one is zero here, so wrapping by that period cannot work and each u has to fall
  // on column 0.
  for (float u : {0.0f, 0.7f, 5.0f, -2.5f}) {
    GetTexel_NearestWrap(u, 2, &r, &g, &b);
    EXPECT_EQ(r, 52) << u;
  }
}

TEST_P(T3dTextureTest, TexelsAreMultipliedByTheColourAndTakenToTheirLowByte) {
  image_type image(1, 1);
  Set_texel(image, 0, 0, 200, 100, 50);
  Select(image);
  list_form form;
  form.color = {0.5f, 1, 1};
  Fill_square(form);
  // The products are 100, 100 and 50. At 8 bits the levels 0..5 truncate to 1, 1 and 0, giving 1 +
  // 36 + 6 = 43; at 16 bits 100 * 31 / 255 gives 12, 100 * 63 / 255 gives 24 and 50 * 31 / 255
  // gives 6.
  uint32_t expected = dibDepth == 8 ? 43u : (dibDepth == 16 ? (12u << 11 | 24u << 5 | 6u) : 0x646432u);
  EXPECT_EQ(Pixel(10, 10), expected);
  // A colour-per-vertex list multiplies by its vertex colours.
  form.per_vertex = true;
  form.color = {1, 0.5f, 0};
  Clear_black();
  Fill_square(form);
  expected = dibDepth == 8 ? 1u + 36 * 3 + 6 * 0 : (dibDepth == 16 ? (24u << 11 | 12u << 5) : 0xc83200u);
  EXPECT_EQ(Pixel(10, 10), expected);
}

TEST_P(T3dTextureTest, TexelsOfAlphaBelow128LeaveColourAndDepth) {
  image_type image(2, 1);
  Set_texel(image, 0, 0, 255, 255, 255);
  Set_texel(image, 1, 0, 255, 255, 255);
  uint8_t* alpha = image.AddAlpha();
  // The two values sit on either side of the limit: 127 is skipped and 128 is drawn.
  alpha[0] = 127, alpha[1] = 128;
  Select(image);
  EXPECT_TRUE(texture_.transparent);
  EXPECT_EQ(backend.Draw_3d_polygon, dibDepth == 8 ? Draw_t3d_3d_transparent_textured_polygon8
                                     : dibDepth == 16 ? Draw_t3d_3d_transparent_textured_polygon16
                                                      : Draw_t3d_3d_transparent_textured_polygon24);
  Fill_square({});
  // u' = u: columns left of x 16 take texel 0, the others texel 1.
  EXPECT_EQ(Pixel(4, 10), Value(0, 0, 0));
  EXPECT_EQ(Depth_at(4, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(28, 10), Value(1, 1, 1));
  EXPECT_EQ(Depth_at(28, 10), Mapped(2));
}

TEST_P(T3dTextureTest, SelectingTheCurrentTextureAgainChangesNothing) {
  image_type image(1, 1);
  Select(image);
  EXPECT_EQ(References(texture_), 2) << "its own and the window's";
  EXPECT_FALSE(texture_.transparent);
  // Noop and the flipped flag are markers: a second full selection would put a filler back and
  // work the flag out again as false.
  backend.Draw_3d_polygon = Noop;
  texture_.transparent = true;
  backend.Set_material(&material_, false);
  EXPECT_EQ(backend.Draw_3d_polygon, Noop);
  EXPECT_TRUE(texture_.transparent);
  EXPECT_EQ(References(texture_), 2);
}

TEST_P(T3dTextureTest, OnlyDeletingTheCurrentTextureLetsGoOfIt) {
  image_type image(1, 1);
  Select(image);
  z_texture_type other;
  // A texture that was never selected must leave the window's selection alone.
  backend.Delete_texture(&other);
  EXPECT_EQ(current_window_ptr->current_texture, &texture_);
  backend.Delete_texture(&texture_);
  EXPECT_EQ(current_window_ptr->current_texture, nullptr);
  EXPECT_EQ(References(texture_), 1);
  EXPECT_EQ(backend.Draw_3d_polygon, dibDepth == 8 ? Draw_t3d_3d_polygon8
                                     : dibDepth == 16 ? Draw_t3d_3d_polygon16
                                                      : Draw_t3d_3d_polygon24);
}

TEST_P(T3dTextureTest, ATextureStillLoadingDrawsUntextured) {
  image_type image(1, 1);
  Select(image);
  image_type loading(1, 1);
  z_texture_type incomplete;
  incomplete.image = &loading;
  material_type other = {};
  other.texture = &incomplete;
  // Choosing an incomplete texture still drops the previous one, so the square below takes the
  // plain list colour although it carries texture coordinates.
  backend.Set_material(&other, false);
  EXPECT_EQ(current_window_ptr->current_texture, nullptr);
  EXPECT_EQ(References(texture_), 1);
  incomplete.image = nullptr;
  list_form form;
  form.color = {0, 1, 0};
  Fill_square(form);
  EXPECT_EQ(Pixel(10, 10), Value(0, 1, 0));
}

}  // namespace
