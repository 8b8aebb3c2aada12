// Text overlays as a viewer sees them: glyphs inside their own box, control characters that leave no mark,
// and texts taller than the largest font still drawn.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "display/overlay_text.h"
#include "display/video_windows.h"
#include "ogl_fixture.h"

namespace {

using ogltest::extent_type;
using ogltest::picture_type;

constexpr uint32_t kInk = 0xffffffu, kBox = 0xff0000u;

// One family, "cells", also the application and system fonts, made at every size the installed fonts are:
// ascent 3s/4, descent the rest, every glyph a solid cell from the ascent to the descent, s/2 wide, except
// the blank, which draws nothing.
class CellFonts : public OVFontServices {
 public:
  int16_t GetFNum(std::string_view family) override { return family == "cells" ? 1 : 0; }
  int16_t GetAppFont() override { return 1; }
  int16_t GetSysFont() override { return 1; }
  bool RealFont(int16_t, int32_t size) override { return size > 0 && size <= kMaxFontSize; }
  // The ascent is rounded down and the descent takes what is left, so the two add up to the size
  // even when it does not divide by four: size 10 gives 7 and 3.
  bool GetFontInfo(int16_t, uint8_t, int32_t size, font_info_type* info) override {
    if (!RealFont(1, size)) return false;
    *info = {int16_t(size * 3 / 4), int16_t(size - size * 3 / 4), int16_t(size / 2), 0};
    return true;
  }
  // A blank or control character counts as much here as a letter, half the size each, which
  // matches the advance Glyph reports; three characters at size 8 are 12 pixels wide.
  int32_t TextWidth(int16_t, uint8_t, int32_t size, std::string_view text) override {
    return RealFont(1, size) ? int32_t(text.size()) * (size / 2) : 0;
  }
  bool Glyph(int16_t, uint8_t, int32_t size, unsigned char code, glyph_bitmap_type* glyph) override {
    if (!RealFont(1, size)) return false;
    glyph->advance = size / 2;
    // The blank sets the advance and leaves the bitmap fields as the caller passed them.
    if (code == ' ') return true;
    glyph->width = size / 2;
    glyph->rows = size;
    glyph->left = 0;
    glyph->top = size * 3 / 4;
    // Each row is padded to whole bytes: at size 20 a cell is 10 pixels wide, so 2 bytes a row and
    // 40 in all.
    glyph->bits.assign(size_t(glyph->rows) * size_t((glyph->width + 7) / 8), 0xff);
    return true;
  }
};

class OverlayGlyphs : public ogltest::OglTest {
 protected:
  // The font cache is reached through static calls and is shared between tests, so it is emptied
  // before each one; otherwise fonts put in by Cell_fonts could still answer in the next test.
  void SetUp() override {
    OglTest::SetUp();
    OVOverlayTextCache::ResetFontCache();
    Open_cleared("ogl", kWidth, kHeight);
  }
  void TearDown() override {
    OVOverlayTextCache::ResetFontCache();
    OglTest::TearDown();
  }
  // Call this before drawing with "cells"; tests that skip it draw with the cache's own fonts.
  static void Cell_fonts() { OVOverlayTextCache::GetCache()->SetFonts(std::make_unique<CellFonts>()); }

  // A white text on a red box unless transparent.
  static void Text(const std::string& text, float x, float y, int size, OVHTextAlign h, OVVTextAlign v,
                   bool transparent, const char* families = "DejaVu Sans") {
    const vector_type at{x, y, 0};
    const color_type white{1, 1, 1}, red{1, 0, 0};
    backend.Draw_text(text.c_str(), &at, families, false, false, false, size, h, v, &white, transparent, &red);
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }
  // The window after a show with only that text queued.
  picture_type Drawn(const std::string& text, float x, float y, int size, OVHTextAlign h, OVVTextAlign v,
                     bool transparent, const char* families = "DejaVu Sans") {
    Clear();
    Text(text, x, y, size, h, v, transparent, families);
    return Shown();
  }

  static constexpr int32_t kWidth = 200, kHeight = 120;
};

// Edges are inclusive and may touch. An extent with nothing lit has left at -1, so the caller
// checks for ink first.
bool Inside(const extent_type& inner, const extent_type& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// Lit pixels of a colour or another: the box with the text that covers part of it.
extent_type Lit_either(const picture_type& p, uint32_t a, uint32_t b) {
  // Lit measures one colour, so a copy is recoloured until both count as a; the caller's picture
  // stays as it was.
  picture_type merged = p;
  for (uint32_t& pixel : merged.pixels)
    if (pixel == b) pixel = a;
  return ogltest::Lit(merged, a);
}

TEST_F(OverlayGlyphs, SolidCellsFillTheirBoxRowForRow) {
  Cell_fonts();
  const int size = 8;  // ascent 6, descent 2
  struct {
    const char* name;
    float x, y;
    OVHTextAlign h;
    OVVTextAlign v;
    int top;  // first row of the cells and of the box
  } const cases[] = {
      {"top-left corner at the window's corner", 0, 0, h_align_left, v_align_top, 0},
      {"centred on the window's centre", kWidth / 2, kHeight / 2, h_align_center, v_align_center,
       kHeight / 2 - size / 2},
      {"bottom at y", 30, 50, h_align_left, v_align_bottom, 50 - size},
      {"baseline at y", 30, 50, h_align_left, OVVTextAlign(0), 50 - 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The box is measured under blanks, where no ink hides it, and the ink is measured on a
    // transparent text, where no box is drawn. Both texts have three characters, so their widths
    // agree.
    extent_type box = ogltest::Lit(Drawn("   ", c.x, c.y, size, c.h, c.v, false, "cells"), kBox);
    extent_type ink = ogltest::Lit(Drawn("HHH", c.x, c.y, size, c.h, c.v, true, "cells"), kInk);
    EXPECT_EQ(box.top, c.top);
    // Extents include their last row: with the bottom at y 50 the rows are 42 to 49, and with the
    // baseline at 50 they are 44 to 51.
    EXPECT_EQ(box.bottom, c.top + size - 1);
    EXPECT_EQ(ink.top, box.top) << "the glyphs' top row is the box's";
    EXPECT_EQ(ink.bottom, box.bottom) << "and so is their bottom row";
    EXPECT_EQ(ink.left, box.left);
    EXPECT_EQ(ink.right, box.right);
  }
}

TEST_F(OverlayGlyphs, InstalledGlyphsStandOnTheBaselineInsideTheirBox) {
  OVFontManager fonts;
  const int16_t dejavu = fonts.GetFNum("DejaVu Sans");
  ASSERT_GE(dejavu, 1);
  for (int size : {12, 20, 33}) {
    font_info_type info{};
    ASSERT_TRUE(fonts.GetFontInfo(dejavu, 0, size, &info));
    for (OVVTextAlign v : {v_align_top, v_align_center, v_align_bottom}) {
      SCOPED_TRACE("size " + std::to_string(size) + " v " + std::to_string(v));
      picture_type picture = Drawn("Hgy|_", 100, 60, size, h_align_center, v, false);
      extent_type ink = ogltest::Lit(picture, kInk);
      extent_type box = Lit_either(picture, kBox, kInk);
      ASSERT_GE(ink.left, 0);
      EXPECT_TRUE(Inside(ink, box)) << "ink rows " << ink.top << ".." << ink.bottom << ", box rows " << box.top
                                    << ".." << box.bottom;
      EXPECT_EQ(box.bottom - box.top + 1, info.ascent + info.descent);
      // H has no descender, so its lowest row shows where the baseline lies. The box is as high as
      // before, because its height depends on the font and size and not on the letters.
      extent_type h = ogltest::Lit(Drawn("H", 100, 60, size, h_align_center, v, false), kInk);
      EXPECT_EQ(h.bottom, box.top + info.ascent - 1) << "H ends on the last row above the descent";
    }
  }
  picture_type corner = Drawn("H", 0, 0, 20, h_align_left, v_align_top, false);
  EXPECT_EQ(Lit_either(corner, kBox, kInk).top, 0) << "the box starts at the window's top row";
  EXPECT_EQ(Lit_either(corner, kBox, kInk).left, 0);
}

TEST_F(OverlayGlyphs, ControlCharactersLeaveNoMarkAndTakeNoRoom) {
  const picture_type plain = Drawn("HH", 100, 60, 20, h_align_center, v_align_center, false);
  ASSERT_GE(ogltest::Lit(plain, kInk).left, 0);
  // Zero is left out because Text passes c_str(), which would end the string there. Tab and
  // newline are among the codes tried, so neither may move the text; centring makes even a small
  // extra width show as a shift.
  for (int c = 1; c < 32; c++) {
    SCOPED_TRACE("control character " + std::to_string(c));
    const picture_type with = Drawn("H" + std::string(1, char(c)) + "H", 100, 60, 20, h_align_center,
                                    v_align_center, false);
    EXPECT_TRUE(with.pixels == plain.pixels) << "the same picture as without it";
  }
}

TEST_F(OverlayGlyphs, TextsTallerThanTheLargestFontAreDrawnAtTheLargestSize) {
  // The fixture's window is 120 rows high and would cut off boxes of the sizes compared below.
  Resize_video_window(600, 700, 0, 0);
  auto box_rows = [&](int size, const char* families) {
    extent_type box = Lit_either(Drawn("H", 0, 0, size, h_align_left, v_align_top, false, families), kBox, kInk);
    // Nothing lit gives left -1 and must count as no rows; the + 1 is there because both edge rows
    // belong to the extent.
    return box.left < 0 ? 0 : box.bottom - box.top + 1;
  };
  auto ink_rows = [&](int size, const char* families) {
    extent_type ink = ogltest::Lit(Drawn("H", 0, 0, size, h_align_left, v_align_top, true, families), kInk);
    return ink.left < 0 ? 0 : ink.bottom - ink.top + 1;
  };
  const int most = std::numeric_limits<int32_t>::max();
  for (const char* families : {"DejaVu Sans", "no such family"}) {
    SCOPED_TRACE(families);
    const int largest = box_rows(kMaxFontSize, families);
    ASSERT_GT(largest, 0);
    // The sizes start one past the limit and go up to the int32 maximum, where adding to the size
    // or multiplying it would overflow.
    for (int size : {kMaxFontSize + 1, 641, 1000, most}) {
      SCOPED_TRACE(size);
      EXPECT_GE(box_rows(size, families), largest) << "at least as tall as the largest size asked for";
      EXPECT_GT(ink_rows(size, families), 0) << "the glyphs are drawn";
    }
  }
  // Under the largest size, a taller request still gives a taller text.
  EXPECT_LT(box_rows(100, "DejaVu Sans"), box_rows(200, "DejaVu Sans"));
  EXPECT_EQ(box_rows(0, "DejaVu Sans"), 0) << "no height, nothing drawn";
}

}  // namespace
