// Text overlays: queueing and the families text, size fitting against a fake metrics table, the fallback
// fonts, the font cache's slots, and texts drawn through OpenGL and read back, also at the edges of their
// ranges: pixel heights near the integer limit, positions that are not numbers or lie far outside the
// window, and texts wider than the window by far.
#include "display/overlay_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <strings.h>

#include "render/backend_window.h"
#include "display/video_windows.h"
#include "ogl_fixture.h"

namespace {

using ogltest::picture_type;

// Fonts whose ascent + descent follow a function of the size; families by name, numbers from 1; every text
// `width` pixels wide and glyphs that draw nothing.
class FakeFonts : public OVFontServices {
 public:
  // A max_size of 0 leaves no size that RealFont accepts; the width stays 0 unless a test needs a
  // box to appear.
  FakeFonts(std::function<int(int)> height, std::vector<std::string> families, int max_size = 200,
            int32_t width = 0)
      : height_(std::move(height)), families_(std::move(families)), max_size_(max_size), width_(width) {}
  int16_t GetFNum(std::string_view family) override {
    // The search ignores case and stops at the first match. The view is copied into a string
    // because strcasecmp needs a terminating zero, which a string_view does not promise.
    for (size_t i = 0; i < families_.size(); i++)
      if (strcasecmp(families_[i].c_str(), std::string(family).c_str()) == 0) return int16_t(i + 1);
    return 0;
  }
  // Both special fonts are looked up by name, so a test provides one by listing it and removes it
  // by leaving it out, which gives 0. The call is virtual, so a subclass that counts lookups
  // counts these too.
  int16_t GetAppFont() override { return GetFNum("app font"); }
  int16_t GetSysFont() override { return GetFNum("sys font"); }
  bool RealFont(int16_t, int32_t size) override { return size > 0 && size <= max_size_; }
  bool GetFontInfo(int16_t, uint8_t, int32_t size, font_info_type* info) override {
    int total = height_(size);
    *info = {int16_t(total - total / 4), int16_t(total / 4), int16_t(size), 0};
    return true;
  }
  int32_t TextWidth(int16_t, uint8_t, int32_t, std::string_view) override { return width_; }
  bool Glyph(int16_t, uint8_t, int32_t, unsigned char, glyph_bitmap_type*) override { return false; }

 private:
  std::function<int(int)> height_;
  std::vector<std::string> families_;
  int max_size_;
  int32_t width_;
};

// Each case gives CheckFont a wanted pixel height and expects the font size back in the same
// variable. With s + 3 and 20 wanted, size 17 is exact. With 2s and 21 wanted, size 10 misses by 1
// below and counts 1, while size 11 misses by 1 above and counts 3, so 10 wins. With 5s + 40 the
// smallest size already gives 45, so the search fails and the 20 stays.
TEST(CheckFont, FitsTheSizeWhoseHeightComesNearestCountingTallerThreeTimes) {
  struct {
    const char* name;
    std::function<int(int)> height;
    uint32_t target;
    bool fits;
    uint32_t size;
  } const cases[] = {
      {"exact", [](int s) { return s; }, 20, true, 20},
      {"three taller", [](int s) { return s + 3; }, 20, true, 17},
      {"twice: 20 under by one beats 22 over by one", [](int s) { return 2 * s; }, 21, true, 10},
      {"never within the error", [](int s) { return 5 * s + 40; }, 20, false, 20},
  };
  for (const auto& c : cases) {
    FakeFonts fonts(c.height, {"f"});
    uint32_t height = c.target;
    EXPECT_EQ(CheckFont(fonts, 1, height, 0), c.fits) << c.name;
    EXPECT_EQ(height, c.size) << c.name;
  }
  FakeFonts none([](int s) { return s; }, {"f"}, 0);
  uint32_t height = 20;
  EXPECT_FALSE(CheckFont(none, 1, height, 0)) << "no size exists";
  EXPECT_EQ(height, 20u);
}

TEST(CheckFontLimits, AHeightNearTheIntegerLimitFindsNoSize) {
  for (uint32_t target : {uint32_t(std::numeric_limits<int32_t>::max()), 1u << 30, 600000000u}) {
    FakeFonts fonts([](int s) { return s; }, {"f"});
    uint32_t height = target;
    EXPECT_FALSE(CheckFont(fonts, 1, height, 0)) << target;
    EXPECT_EQ(height, target) << "left unchanged";
  }
}

OVQDFontType Resolved(OVFontServices& fonts, const char* families, uint32_t size) {
  OVFontType request;
  request.requested_families = families;
  request.size = size;
  OVQDFontType font(request);
  font.BackendInit(fonts);
  return font;
}

TEST(FontResolution, TheFirstFittingFamilyWinsArialIsDrawnSmallerAndMissingFamiliesFallBack) {
  FakeFonts fonts([](int s) { return s + 3; }, {"courier", "arial", "app font", "sys font"});
  // Blanks around the names are dropped, and the chosen name keeps the caller's spelling though
  // the table has it in lower case. "nosuch" has no number, so Arial is the first match and
  // courier is not used.
  OVQDFontType arial = Resolved(fonts, " nosuch ,  Arial ,courier", 20);
  EXPECT_EQ(arial.chosen_family, "Arial");
  EXPECT_EQ(arial.fitted_size, 17) << "20 x 0.85";
  EXPECT_EQ(arial.family_list, (std::vector<std::string>{"nosuch", "Arial", "courier"}));
  // Fitted to these fonts, 20 would become 17, since 17 + 3 = 20 rows. The 20 here shows that a
  // named family skips that fitting, which the fallback font below goes through.
  EXPECT_EQ(Resolved(fonts, "courier", 20).fitted_size, 20) << "a family found is drawn at the size asked";
  OVQDFontType fallback = Resolved(fonts, "nosuchfamily", 20);
  EXPECT_EQ(fallback.chosen_family, "app");
  EXPECT_EQ(fallback.fitted_size, 17) << "the application font's fitted size";
  // With "app font" not listed, GetAppFont returns 0 and the system font is next; with neither,
  // the family stays empty and the number is -1.
  FakeFonts only_system([](int s) { return s; }, {"sys font"});
  EXPECT_EQ(Resolved(only_system, "nosuchfamily", 20).chosen_family, "sys");
  FakeFonts none([](int s) { return s; }, {});
  OVQDFontType nothing = Resolved(none, "nosuchfamily", 20);
  EXPECT_EQ(nothing.chosen_family, "");
  EXPECT_EQ(nothing.font_number, -1);
}

TEST(FontResolution, TheInstalledFontsFindOnlyTheFamilyAskedFor) {
  OVFontManager fonts;
  EXPECT_EQ(Resolved(fonts, "nosuchfamily", 20).chosen_family, "app");
  OVQDFontType dejavu = Resolved(fonts, "dejavu sans mono", 16);
  EXPECT_EQ(dejavu.chosen_family, "dejavu sans mono");
  EXPECT_GT(dejavu.info.ascent, 0);
  EXPECT_GT(dejavu.info.descent, 0);
  EXPECT_EQ(fonts.GetFNum(std::string(300, 'x')), 0);
  EXPECT_EQ(fonts.GetFNum(""), 0);
}

// The object comes from new; the tests pass it straight to Add and do not delete it, so the cache
// holds it from then on.
OVFontType* Request(int n) {
  auto* font = new OVFontType;
  font->requested_families = "f" + std::to_string(n);
  return font;
}

// Slots 0 to 127 fill in order. The next font finds no free slot, and since font 0 was stamped 127
// steps ago, it is replaced in place and the cache keeps its size. With 8 slots the oldest font is
// too recent to give up, so the cache grows by 64 to 72 and the new font takes slot 8.
TEST(OVOverlayTextCache, SlotsAreReusedOldestFirstAndGrowWhenTheOldestIsRecent) {
  OVOverlayTextCache cache;
  for (int n = 0; n < 128; n++) EXPECT_EQ(cache.Add(Request(n)), size_t(n));
  EXPECT_EQ(cache.Add(Request(128)), 0u) << "the oldest stamp is 127 behind";
  EXPECT_EQ(cache.m_fonts.size(), 128u);
  // Find compares the request's contents, not its address, which is why a separate probe with the
  // same family text finds the stored font.
  OVFontType probe;
  probe.requested_families = "f128";
  EXPECT_EQ(cache.Find(&probe), cache.m_fonts[0]);
  probe.requested_families = "f0";
  EXPECT_EQ(cache.Find(&probe), nullptr) << "the replaced font is gone";

  OVOverlayTextCache small(8);
  for (int n = 0; n < 8; n++) small.Add(Request(n));
  EXPECT_EQ(small.Add(Request(8)), 8u) << "the oldest stamp is within 8";
  EXPECT_EQ(small.m_fonts.size(), 72u);
}

class OverlayText : public ogltest::OglTest {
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

  // Queues a white text through slot 34 (bold, underline, italic in this order).
  static void Text(const char* text, float x, float y, OVHTextAlign h, OVVTextAlign v, bool underline = false,
                   bool italic = false, bool transparent = true, const char* families = "DejaVu Sans") {
    const vector_type at{x, y, 0};
    const color_type white{1, 1, 1}, red{1, 0, 0};
    backend.Draw_text(text, &at, families, false, underline, italic, 20, h, v, &white, transparent, &red);
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }
  static size_t Queued() { return current_window_ptr->overlays ? current_window_ptr->overlays->size() : 0; }

  static constexpr int32_t kWidth = 160, kHeight = 80;
};

TEST_F(OverlayText, TextIsQueuedOnTheCurrentWindowWithTheDefaultFamiliesAndDrawnAtItsShow) {
  // The window number is kept so that it can be made current again; Queued reads the current
  // window, so it is called after that.
  int32_t window = Get_video_window();
  Set_video_window(0);
  Text("lost", 10, 10, h_align_left, v_align_top);
  Set_video_window(window);
  EXPECT_EQ(Queued(), 0u) << "no window was current";
  Text("a", 10, 10, h_align_left, v_align_top, false, false, true, "");
  Text("b", 10, 10, h_align_left, v_align_top, false, false, true, "courier");
  ASSERT_EQ(Queued(), 2u) << "queued until the show";
  auto* first = static_cast<OVOverlayTextInstruction*>((*current_window_ptr->overlays)[0]);
  auto* second = static_cast<OVOverlayTextInstruction*>((*current_window_ptr->overlays)[1]);
  // An empty families text becomes the default list alone, with no leading comma.
  EXPECT_EQ(first->families, OVFONT_DEFAULT_FAMILY);
  EXPECT_EQ(second->families, std::string("courier,") + OVFONT_DEFAULT_FAMILY);
  Shown();
  EXPECT_EQ(Queued(), 0u);
  Text("c", 10, 10, h_align_left, v_align_top);
  FlushOverlays();
  EXPECT_EQ(Queued(), 0u);
}

// Fonts that count the families looked up.
class CountingFonts : public FakeFonts {
 public:
  // The fixed width of 6 gives the box some columns to light, and the counter lives in the test
  // because the cache owns the fonts.
  CountingFonts(int* lookups, std::vector<std::string> families)
      : FakeFonts([](int s) { return s; }, std::move(families), 200, 6), lookups_(lookups) {}
  int16_t GetFNum(std::string_view family) override {
    ++*lookups_;
    return FakeFonts::GetFNum(family);
  }

 private:
  int* lookups_;
};

// Each family that does not exist costs a font search: of 50,000 asked for only the first 16 are tried, then
// the default families; the box of an opaque text is drawn in the default family found.
TEST_F(OverlayText, OnlyTheFirstSixteenFamiliesAskedForAreTriedBeforeTheDefaultOnes) {
  int lookups = 0;
  OVOverlayTextCache::GetCache()->SetFonts(std::make_unique<CountingFonts>(&lookups, std::vector<std::string>{"geneva"}));
  std::string many, sixteen;
  // The first sixteen names end in a plain comma, so the part that is kept can be compared with
  // the string built below character by character.
  for (int i = 0; i < 50000; i++) many += "missing " + std::to_string(i) + (i < 16 ? "," : " ,");
  for (int i = 0; i < 16; i++) sixteen += "missing " + std::to_string(i) + ",";
  Text("x", 10, 20, h_align_left, v_align_top, false, false, false, many.c_str());
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(static_cast<OVOverlayTextInstruction*>((*current_window_ptr->overlays)[0])->families,
            sixteen + OVFONT_DEFAULT_FAMILY);
  ogltest::extent_type box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, 10) << "drawn in geneva";
  EXPECT_EQ(box.top, 20);
  // Sixteen missing names and at most seven default ones make 23 lookups; trying the whole list
  // would take at least 50,000.
  EXPECT_LE(lookups, 16 + 7) << "the missing ones, then the defaults up to geneva";
}

TEST_F(OverlayText, AlignedTextEndsAtItsPosition) {
  Text("Hgy", 100, 50, h_align_right, v_align_bottom);
  // The ink may stop a few columns short of 100 because a glyph need not fill its advance. With
  // the bottom at 50, row 49 is the last one the text can use.
  ogltest::extent_type e = ogltest::Lit(Shown(), 0xffffffu);
  EXPECT_LE(e.right, 100);
  EXPECT_GE(e.right, 95);
  EXPECT_LE(e.bottom, 49) << "the descent ends at y";
  EXPECT_GE(e.bottom, 46);
  Clear();
  Text("Hello", -12, -6, h_align_left, v_align_top);
  EXPECT_EQ(ogltest::Lit(Shown(), 0xffffffu).left, 0) << "text beginning outside the window still draws";
}

TEST_F(OverlayText, AnOpaqueTextFillsItsBoxWithTheBackground) {
  Text("    ", 20, 20, h_align_left, v_align_top, false, false, false);
  picture_type picture = Shown();
  ogltest::extent_type e = ogltest::Lit(picture, 0xff0000u);
  ASSERT_GE(e.left, 0);
  EXPECT_EQ(e.left, 20);
  EXPECT_EQ(e.top, 20) << "the top of the box at y";
  // Blanks leave no ink, so comparing the number of red pixels with the area of their extent shows
  // that the box has no holes or ragged edges.
  size_t red = size_t(std::count(picture.pixels.begin(), picture.pixels.end(), 0xff0000u));
  EXPECT_EQ(red, size_t(e.right - e.left + 1) * size_t(e.bottom - e.top + 1)) << "a full rectangle";
}

TEST_F(OverlayText, UnderlineAddsARowUnderTheBaselineAndItalicDoesNot) {
  // OVVTextAlign(0) puts the baseline at y, so the letters end on row 39, and row 40 stays dark
  // for "mmm", which has no descenders, unless it is underlined. Underline and italic are
  // neighbouring bools, and the two checks together would fail if they were swapped on the way.
  auto row_under_baseline = [&](bool underline, bool italic) {
    Clear();
    Text("mmm", 20, 40, h_align_left, OVVTextAlign(0), underline, italic);
    picture_type picture = Shown();
    int lit = 0;
    for (int h = 0; h < kWidth; h++) lit += picture.At(h, 40) == 0xffffffu;  // the first row under y
    return lit;
  };
  EXPECT_GT(row_under_baseline(true, false), 20);
  EXPECT_EQ(row_under_baseline(false, true), 0) << "italic set, underline clear";
}

TEST_F(OverlayText, TextStillDrawsInTheContextOfAWindowOpenedAfterTheLastOneClosed) {
  Text("Hgy", 20, 20, h_align_left, v_align_top);
  ASSERT_GE(ogltest::Lit(Shown(), 0xffffffu).left, 0);
  Close_video_window(Get_video_window());  // the last window: the context and its display lists go
  // The font cache is not reset here, so it can still hold the font built in the closed context;
  // its glyphs have to be built anew for this one.
  Open_cleared("ogl", kWidth, kHeight);
  Text("Hgy", 20, 20, h_align_left, v_align_top);
  EXPECT_GE(ogltest::Lit(Shown(), 0xffffffu).left, 0);
}

TEST_F(OverlayText, TheSameTextEveryFrameBuildsOneFont) {
  // The counter is static and carries over from earlier tests, so it is read before the first
  // draw. A font takes 256 list numbers; a second one built in the loop would bring it to base +
  // 512.
  uint32_t base = OVAGLFontType::GLlistbase;
  for (int frame = 0; frame < 200; frame++) {
    Text("score", 10, 10, h_align_left, v_align_top);
    Shown();
  }
  EXPECT_EQ(OVAGLFontType::GLlistbase, base + 256);
}

TEST_F(OverlayText, APositionThatIsNoNumberQueuesNothingAndOneFarOutsideDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct {
    float x, y;
    bool queued;
  } const cases[] = {{nan, 10, false}, {10, nan, false}, {inf, 10, true}, {-inf, 10, true},
                     {1e30f, 10, true}, {10, -1e30f, true}, {3e9f, 3e9f, true}, {-3e9f, -3e9f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.x) + "," + testing::PrintToString(c.y));
    Clear();
    Text("Hgy", c.x, c.y, h_align_left, v_align_top, false, false, false);
    EXPECT_EQ(Queued(), c.queued ? 1u : 0u);
    picture_type picture = Shown();
    EXPECT_EQ(ogltest::Lit(picture, 0xffffffu).left, -1);
    EXPECT_EQ(ogltest::Lit(picture, 0xff0000u).left, -1);
  }
  Text("Hgy", 20, 20, h_align_left, v_align_top);
  EXPECT_GE(ogltest::Lit(Shown(), 0xffffffu).left, 0) << "an ordinary position still draws";
}

TEST_F(OverlayText, ATextWiderThanTheIntegerRangeLeavesTheWindowCovered) {
  OVOverlayTextCache::GetCache()->SetFonts(
      std::make_unique<FakeFonts>([](int s) { return s; }, std::vector<std::string>{"f"}, 200,
                                  std::numeric_limits<int32_t>::max()));
  // The text is 2147483647 pixels wide, so at x 10 its right edge is past the int32 range, and the
  // box still has to reach column 159.
  auto opaque = [](float x, OVHTextAlign h) { Text("wide", x, 20, h, v_align_top, false, false, false, "f"); };
  opaque(10, h_align_left);
  ogltest::extent_type box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, kWidth - 1) << "the box runs past the right edge";
  EXPECT_EQ(box.top, 20) << "top-aligned at y";

  Clear();
  opaque(-2e9f, h_align_right);
  box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, -1) << "it ends far left of the window";

  Clear();
  // This box runs from 2e9 - 2147483647, which is -147483647, to 2e9, so both window edges lie
  // inside it.
  opaque(2e9f, h_align_right);
  box = ogltest::Lit(Shown(), 0xff0000u);
  EXPECT_EQ(box.left, 0) << "begun far left, it ends far right";
  EXPECT_EQ(box.right, kWidth - 1);
}

}  // namespace
