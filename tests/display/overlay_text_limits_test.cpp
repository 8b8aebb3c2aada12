// Text overlays at the edges of their ranges: pixel heights near the integer limit, positions that are not
// numbers or lie far outside the window, and texts wider than the window by far.
#include "display/overlay_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "display/backend_window.h"
#include "ogl_fixture.h"

namespace {

// One family, "f", whose ascent + descent equals the size up to max_size, and whose texts are all `width`
// pixels wide; glyphs draw nothing.
class WideFonts : public OVFontServices {
 public:
  explicit WideFonts(int32_t width = 0, int32_t max_size = 200) : width_(width), max_size_(max_size) {}
  int16_t GetFNum(std::string_view family) override { return family == "f" ? 1 : 0; }
  int16_t GetAppFont() override { return 0; }
  int16_t GetSysFont() override { return 0; }
  bool RealFont(int16_t, int32_t size) override { return size > 0 && size <= max_size_; }
  // What rounding drops from the descent goes to the ascent, so 20 gives 15 and 5, and 10 gives 8
  // and 2. The size is not checked here; the limit is kept by RealFont alone.
  bool GetFontInfo(int16_t, uint8_t, int32_t size, font_info_type* info) override {
    *info = {int16_t(size - size / 4), int16_t(size / 4), int16_t(size), 0};
    return true;
  }
  // The width ignores the text, which lets a four-letter word claim the full int32 range.
  int32_t TextWidth(int16_t, uint8_t, int32_t, std::string_view) override { return width_; }
  // With no glyphs drawn, pixels lit in a test using these fonts come from the box.
  bool Glyph(int16_t, uint8_t, int32_t, unsigned char, glyph_bitmap_type*) override { return false; }

 private:
  int32_t width_;
  int32_t max_size_;
};

TEST(CheckFontLimits, AHeightNearTheIntegerLimitFindsNoSize) {
  for (uint32_t target : {uint32_t(std::numeric_limits<int32_t>::max()), 1u << 30, 600000000u}) {
    WideFonts fonts;
    // CheckFont takes the height by reference and may overwrite it, so each target is copied
    // first. All three lie far above 200, the largest size RealFont accepts here.
    uint32_t height = target;
    EXPECT_FALSE(CheckFont(fonts, 1, height, 0)) << target;
    EXPECT_EQ(height, target) << "left unchanged";
  }
}

class OverlayTextLimits : public ogltest::OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    OVOverlayTextCache::ResetFontCache();
    Open_cleared("ogl", kWidth, kHeight);
  }
  void TearDown() override {
    OVOverlayTextCache::ResetFontCache();
    OglTest::TearDown();
  }

  // Queues a white text on a red box (unless transparent).
  static void Text(const char* text, float x, float y, OVHTextAlign h, const char* families, bool transparent,
                   int size = 20) {
    const vector_type at{x, y, 0};
    const color_type white{1, 1, 1}, red{1, 0, 0};
    backend.Draw_text(text, &at, families, false, false, false, size, h, v_align_top, &white, transparent, &red);
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }
  // The list pointer may be null, which counts as empty; a current window is needed, as its own
  // pointer is not checked.
  static size_t Queued() { return current_window_ptr->overlays ? current_window_ptr->overlays->size() : 0; }

  static constexpr int32_t kWidth = 160, kHeight = 80;
};

TEST_F(OverlayTextLimits, APositionThatIsNoNumberQueuesNothingAndOneFarOutsideDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // NaN is refused when the text is queued. Infinities and finite values beyond int32, such as 3e9
  // against 2147483647, are queued and must come to nothing at the show.
  struct {
    float x, y;
    bool queued;
  } const cases[] = {{nan, 10, false}, {10, nan, false}, {inf, 10, true}, {-inf, 10, true},
                     {1e30f, 10, true}, {10, -1e30f, true}, {3e9f, 3e9f, true}, {-3e9f, -3e9f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.x) + "," + testing::PrintToString(c.y));
    Clear();
    Text("Hgy", c.x, c.y, h_align_left, "DejaVu Sans", false);
    // The queue is counted before Shown, which draws and empties it.
    EXPECT_EQ(Queued(), c.queued ? 1u : 0u);
    ogltest::picture_type picture = Shown();
    EXPECT_EQ(ogltest::Lit(picture, 0xffffffu).left, -1);
    EXPECT_EQ(ogltest::Lit(picture, 0xff0000u).left, -1);
  }
  Text("Hgy", 20, 20, h_align_left, "DejaVu Sans", true);
  EXPECT_GE(ogltest::Lit(Shown(), 0xffffffu).left, 0) << "an ordinary position still draws";
}

TEST_F(OverlayTextLimits, ATextWiderThanTheIntegerRangeLeavesTheWindowCovered) {
  // The cache takes ownership of the fonts. With x at 10 the right edge would be 10 + 2147483647,
  // a sum that does not fit in int32.
  OVOverlayTextCache::GetCache()->SetFonts(std::make_unique<WideFonts>(std::numeric_limits<int32_t>::max()));
  Text("wide", 10, 20, h_align_left, "f", false);
  ogltest::extent_type box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, kWidth - 1) << "the box runs past the right edge";
  EXPECT_EQ(box.top, 20) << "top-aligned at y";

  Clear();
  // Right-aligned, the box runs from about -4.1e9 to -2e9, so its left edge lies below the int32
  // minimum.
  Text("wide", -2e9f, 20, h_align_right, "f", false);
  box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, -1) << "it ends far left of the window";

  Clear();
  // The left edge is 2e9 - 2147483647, about -1.5e8, and the right edge is at 2e9, so the box
  // spans the whole window.
  Text("wide", 2e9f, 20, h_align_right, "f", false);
  box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, 0) << "begun far left, it ends far right";
  EXPECT_EQ(box.right, kWidth - 1);
}

}  // namespace
