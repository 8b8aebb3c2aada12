// Text overlays over pictures, measured with a font of solid glyphs: where each alignment puts the text and
// its box, texts cut by the window's edges, after a resize, empty texts and bytes that have no glyph, and
// texts shown after a 3-D picture or a layer that left their drawing state behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "array_scene_fixture.h"
#include "display/layered_object.h"
#include "display/overlay_text.h"
#include "display/video_windows.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"

namespace {

using ogltest::extent_type;
using ogltest::picture_type;

constexpr uint32_t kTextColour = 0xff00ffu, kBoxColour = 0x00ff00u;

// One family, "block", also the application and system fonts. At size s: ascent 3s/4, descent the rest, an
// advance of s/2; every glyph below 127 a solid cell from the ascent to the descent, the advance wide, except
// the blank, which draws nothing.
class BlockFonts : public OVFontServices {
 public:
  int16_t GetFNum(std::string_view family) override { return family == "block" ? 1 : 0; }
  int16_t GetAppFont() override { return 1; }
  int16_t GetSysFont() override { return 1; }
  bool RealFont(int16_t, int32_t size) override { return size > 0 && size <= 200; }
  bool GetFontInfo(int16_t, uint8_t, int32_t size, font_info_type* info) override {
    *info = {int16_t(Ascent(size)), int16_t(size - Ascent(size)), int16_t(size / 2), 0};
    return true;
  }
  int32_t TextWidth(int16_t, uint8_t, int32_t size, std::string_view text) override {
    int32_t width = 0;
    for (unsigned char c : text) width += c < 127 ? size / 2 : 0;
    return width;
  }
  bool Glyph(int16_t, uint8_t, int32_t size, unsigned char code, glyph_bitmap_type* glyph) override {
    glyph->advance = size / 2;
    if (code == ' ') return true;
    glyph->width = size / 2;
    glyph->rows = size;
    glyph->left = 0;
    glyph->top = Ascent(size);
    glyph->bits.assign(size_t(glyph->rows) * size_t((glyph->width + 7) / 8), 0xff);
    return true;
  }
  static int32_t Ascent(int32_t size) { return size * 3 / 4; }
};

constexpr int32_t kSize = 8, kAscent = 6, kDescent = 2, kAdvance = 4;

// Queues a text in the block font at size 8 through slot 34, magenta, over a green box unless transparent.
void Text(const std::string& text, float x, float y, OVHTextAlign h, OVVTextAlign v, bool transparent) {
  const vector_type at{x, y, 0};
  const color_type colour{1, 0, 1}, box{0, 1, 0};
  backend.Draw_text(text.c_str(), &at, "block", false, false, false, kSize, h, v, &colour, transparent, &box);
}

size_t Count(const picture_type& picture, uint32_t colour) {
  return size_t(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

// The rows and columns a text's box covers: [left, right) x [top, bottom).
struct box_type {
  int left, right, top, bottom;
};

box_type Expected_box(int x, int y, OVHTextAlign h, OVVTextAlign v, int width) {
  int left = x - (h == h_align_center ? width / 2 : h == h_align_right ? width : 0);
  int baseline = y + (v == v_align_top      ? kAscent
                      : v == v_align_center ? kAscent / 2 - kDescent / 2
                      : v == v_align_bottom ? -kDescent
                                            : 0);
  return {left, left + width, baseline - kAscent, baseline + kDescent};
}

class TextFrames : public ogltest::OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    OVOverlayTextCache::ResetFontCache();
    OVOverlayTextCache::GetCache()->SetFonts(std::make_unique<BlockFonts>());
    Open_cleared("ogl", kWidth, kHeight);
  }
  void TearDown() override {
    OVOverlayTextCache::ResetFontCache();
    OglTest::TearDown();
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }

  static constexpr int32_t kWidth = 64, kHeight = 48;
};

TEST_F(TextFrames, EveryAlignmentPutsTheBoxAndTheGlyphsWhereTheyBelong) {
  const OVHTextAlign hs[] = {h_align_left, h_align_center, h_align_right};
  const OVVTextAlign vs[] = {v_align_top, v_align_center, v_align_bottom, OVVTextAlign(0)};
  for (int32_t odd : {0, 1}) {
    // The window's centre on a pixel edge, then not.
    Resize_video_window(kWidth + odd, kHeight + odd, 0, 0);
    for (OVHTextAlign h : hs)
      for (OVVTextAlign v : vs) {
        SCOPED_TRACE("h " + std::to_string(h) + " v " + std::to_string(v) + " odd " + std::to_string(odd));
        const box_type want = Expected_box(30, 20, h, v, 3 * kAdvance);
        Clear();
        Text("   ", 30, 20, h, v, false);  // blanks: the box alone
        extent_type box = ogltest::Lit(Shown(), kBoxColour);
        EXPECT_EQ(box.left, want.left);
        EXPECT_EQ(box.right, want.right - 1);
        EXPECT_EQ(box.top, want.top) << "y grows downwards";
        EXPECT_EQ(box.bottom, want.bottom - 1);

        Clear();
        Text("Hgy", 30, 20, h, v, true);
        picture_type picture = Shown();
        extent_type glyphs = ogltest::Lit(picture, kTextColour);
        EXPECT_EQ(glyphs.left, want.left) << "the pen starts at the box's left edge";
        EXPECT_EQ(glyphs.right, want.right - 1) << "and ends at its right edge";
        // The baseline is the box's edge at its descent: glyphs fill the box, ascent above it, descent below.
        EXPECT_EQ(glyphs.top, want.top);
        EXPECT_EQ(glyphs.bottom, want.bottom - 1);
        EXPECT_EQ(Count(picture, kTextColour), size_t(3 * kAdvance * kSize)) << "three whole cells, no other colour";
      }
  }
}

TEST_F(TextFrames, TextCutByAnEdgeDrawsItsInsidePartAndTextFarOutsideNothing) {
  struct {
    const char* name;
    float x, y;
    int columns, rows;  // of the text's 12 x 8 cells inside the window
  } const cases[] = {
      {"left", -5, 20, 7, kSize},       {"right", kWidth - 5, 20, 5, kSize},
      {"top", 20, -3, 3 * kAdvance, 5}, {"bottom", 20, kHeight - 4, 3 * kAdvance, 4},
      {"corner", -10, -7, 2, 1},        {"far left", -5000, 20, 0, 0},
      {"far below", 20, 1e6f, 0, 0},    {"far right and up", 1e7f, -1e7f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // The box rows are the ones measured: glyph rows may sit one row lower.
    Text("   ", c.x, c.y, h_align_left, v_align_top, false);
    EXPECT_EQ(Count(Shown(), kBoxColour), size_t(c.columns * c.rows));
    Clear();
    Text("HHH", c.x, c.y, h_align_left, v_align_top, true);
    extent_type glyphs = ogltest::Lit(Shown(), kTextColour);
    if (c.columns == 0) {
      EXPECT_EQ(glyphs.left, -1);
      continue;
    }
    EXPECT_EQ(glyphs.right - glyphs.left + 1, c.columns);
    EXPECT_EQ(glyphs.left, c.x < 0 ? 0 : int(c.x));
  }
}

TEST_F(TextFrames, AfterAResizeTheCornersAreTheNewWindowsCorners) {
  Resize_video_window(40, 70, 0, 0);
  Clear();
  Text("   ", 40, 70, h_align_right, v_align_bottom, false);
  extent_type box = ogltest::Lit(Shown(), kBoxColour);
  EXPECT_EQ(box.right, 39);
  EXPECT_EQ(box.bottom, 69);
  EXPECT_EQ(box.left, 40 - 3 * kAdvance);
  EXPECT_EQ(box.top, 70 - kSize);
  Clear();
  Text("HHH", 40, 70, h_align_right, v_align_bottom, true);
  EXPECT_EQ(ogltest::Lit(Shown(), kTextColour).right, 39);
}

TEST_F(TextFrames, EmptyTextsDrawNothingAndBytesWithoutGlyphsTakeNoRoom) {
  Text("", 30, 20, h_align_center, v_align_center, false);
  Text("", 30, 20, h_align_left, v_align_top, true);
  picture_type picture = Shown();
  EXPECT_EQ(Count(picture, 0), picture.pixels.size());

  // Two bytes of UTF-8 between two glyphs: centred on what is drawn, the two cells side by side.
  Clear();
  Text("H\xc3\xa9H", 30, 20, h_align_center, v_align_center, true);
  extent_type glyphs = ogltest::Lit(Shown(), kTextColour);
  EXPECT_EQ(glyphs.left, 30 - kAdvance);
  EXPECT_EQ(glyphs.right, 30 + kAdvance - 1);
}

TEST_F(TextFrames, AVeryLongTextCoversTheRowsItCrosses) {
  std::string text(100000, 'H');
  Text(text, -200000, 20, h_align_left, v_align_top, true);
  picture_type picture = Shown();
  EXPECT_EQ(Count(picture, kTextColour), size_t(kWidth * kSize)) << "it runs across the whole window";
}

// Texts shown after a picture whose surfaces left their drawing state behind.
class TextOverScene : public arraytest::ArrayScene {
 protected:
  void SetUp() override {
    ArrayScene::SetUp();
    Set_facets(16);
    OVOverlayTextCache::ResetFontCache();
    OVOverlayTextCache::GetCache()->SetFonts(std::make_unique<BlockFonts>());
  }
  void TearDown() override {
    OVOverlayTextCache::ResetFontCache();
    Init_grid_prims();
    ArrayScene::TearDown();
  }
};

TEST_F(TextOverScene, TheBoxAndTheTextCoverWhateverThePictureLeftOn) {
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  material_type* grey = Flat({0.5f, 0.5f, 0.5f});
  const trans_type at = arraytest::Scaled_at(6, 2), mirrored = {{0, 6, 0}, {-2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  struct {
    const char* name;
    std::function<void()> draw;
  } const cases[] = {
      {"nothing", [] {}},
      {"a closed surface", [&] { Draw(sphere, at, With(grey)); }},
      {"a mirrored closed surface", [&] { Draw(sphere, mirrored, With(grey)); }},
      {"a wire surface",
       [&] {
         object_attributes_type a = With(grey);
         a.render_mode = wireframe;
         Draw(sphere, at, a);
       }},
      {"an overlay layer",
       [&] {
         Overlay(sphere, at, With(grey, 1));
         DrawOverlayObjects();
         ResetOverlayObjects();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    c.draw();
    Text("   ", 4, 4, h_align_left, v_align_top, false);
    Text("HH", 4, 20, h_align_left, v_align_top, true);
    picture_type picture = Look();
    EXPECT_EQ(Count(picture, kBoxColour), size_t(3 * kAdvance * kSize)) << "the whole box";
    EXPECT_EQ(Count(picture, kTextColour), size_t(2 * kAdvance * kSize)) << "both cells, in the text's colour";
  }
}

}  // namespace
