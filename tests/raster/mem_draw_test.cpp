// Memory drawing: the ordered dither, the pixel values per depth, the clipped entry points and the
// double-step lines.
#include "raster/mem_draw.h"

#include <cmath>
#include <map>
#include <random>

#include "raster/mem_dither.h"
#include "t3d_fixture.h"

namespace {

using t3dtest::pixel_set;

// Tests memory drawing at three levels: the dither tables read directly, the mem_ pointers that
// binding selects, and the pixels that gr_ calls leave in a window. The table tests build the
// tables themselves and need no window. The window tests start with Open_drawn_at, which opens the
// window first, sets its dithering flag next and binds last, because binding takes both the window
// and the depth. After that, colours are packed as 0xRRGGBB and results are read back through
// Pixel or Drawn, whose argument is the background value to ignore.
class MemDrawTest : public t3dtest::T3dTest {
 protected:
  // A window whose width is a multiple of 8, so that 8-bit rows start at multiples of 8 bytes.
  void Open_drawn_at(int depth, bool dither = false) {
    Open_at_depth(depth, 64, 48);
    current_window_ptr->dithering = dither;
    Init_mem_draw_functions();
    Set_mem_draw_functions(current_window_ptr, depth);
  }
};

TEST(MemDither, ThePatternIsTheOrder8BayerMatrix) {
  Init_mem_dither_tables();
  const int expected[64] = {
      0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
      6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
      49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21,
  };
  // A cell is 8 * row + column. The second check also shows that no matrix value occurs twice,
  // since each must lead back to its own cell.
  for (int cell = 0; cell < 64; cell++) {
    EXPECT_EQ(pattern[cell], expected[cell]) << cell;
    EXPECT_EQ(inversePattern[pattern[cell]], cell);
  }
}

// A channel byte, the matrix value from which it rounds up and its index part at matrix values 0 and 63.
struct channel_case {
  int k;
  // 64 means the byte never rounds up, because matrix values stop at 63.
  int transition;
  int red_at_0, red_at_63;
};

TEST(MemDither, ChannelsRoundUpFromTheirThreshold) {
  Init_mem_dither_tables();
  // A red level weighs 36 in the colour index. Byte 50 is level 0 and rounds up from 63 - 64 * 50
  // / 51 = 1; byte 51 is exactly level 1, so it gives 36 until value 63 lifts it to 72.
  const channel_case cases[] = {
      {0, 64, 0, 0}, {255, 64, 180, 180}, {51, 63, 36, 72}, {1, 62, 0, 36}, {50, 1, 0, 36}, {52, 62, 36, 72},
  };
  for (const channel_case& c : cases) {
    EXPECT_EQ(transition[c.k], c.transition) << c.k;
    EXPECT_EQ(red_component[0][c.k], c.red_at_0) << c.k;
    EXPECT_EQ(red_component[63][c.k], c.red_at_63) << c.k;
  }
  // Full blue is level 5, yet the entry is 6: the blue table also carries the 1 at which the
  // colour cube starts.
  EXPECT_EQ(blue_component[0][255], 6);
}

TEST(MemDither, TheDitherMatrixEqualsTheDitheredPixelOfEveryCell) {
  Init_mem_dither_tables();
  std::mt19937 random(3);
  for (int i = 0; i < 200; i++) {
    int color = int(random() & 0xffffff);
    UpdateDitherMatrix(color);
    ASSERT_EQ(dither_color, color);
    for (int cell = 0; cell < 64; cell++) {
      // The matrix is indexed by cell but the pixel function takes a matrix value, hence the
      // lookup through pattern.
      ASSERT_EQ(dither_matrix[cell], Mem_dithered_pixel8(color, pattern[cell])) << std::hex << color << " " << cell;
    }
  }
}

TEST_F(MemDrawTest, ExactLevelsDitherOnlyOnTheLastCell) {
  Open_drawn_at(8, true);
  gr_rect(0, 0, 63, 47, 0x336699);
  // Bytes 51, 102 and 153 are levels 1, 2 and 3, so the index is 1 + 36 + 12 + 3 = 52.
  EXPECT_EQ(Mem_pixel8(0x336699), 52);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      // Value 63 sits at column 0 of row 7. There all three channels go up together, adding 36 + 6
      // + 1 to give 95.
      EXPECT_EQ(Pixel(x, y), x % 8 == 0 && y % 8 == 7 ? 95u : 52u) << x << "," << y;
    }
  }
}

TEST_F(MemDrawTest, BlackAndWhiteNeverDither) {
  Open_drawn_at(8, true);
  gr_rect(-5, -5, 100, 100, 0x000000);
  gr_hline(32, 63, 0, 0xffffff);
  gr_plot(40, 9, 0xffffff);
  pixel_set white = {{40, 9}};
  for (int x = 32; x < 64; x++) white.insert({x, 0});
  // Black is index 1, so any black pixel that had dithered upward would appear here as an extra.
  EXPECT_EQ(Drawn(1), white);
  EXPECT_EQ(Pixel(33, 0), 216u);
  EXPECT_EQ(Pixel(40, 9), 216u);
}

TEST_F(MemDrawTest, SixteenBitsDropTheLowestGreenBit) {
  Open_drawn_at(16);
  gr_plot(1, 1, 0xffffff);
  gr_plot(2, 1, 0x808080);
  gr_plot(-1, 1, 0xffffff);
  gr_plot(64, 1, 0xffffff);
  // Green keeps five bits, placed above an empty low bit: 31 << 6 is 0x7C0, which makes white
  // 0xFFDF instead of 0xFFFF.
  EXPECT_EQ(Pixel(1, 1), 0xFFDFu);
  EXPECT_EQ(Pixel(2, 1), 0x8410u);
  EXPECT_EQ(Drawn(0).size(), 2u);
}

TEST_F(MemDrawTest, TheBoundFunctionsFollowTheDepth) {
  Open_drawn_at(8);
  EXPECT_EQ(mem_plot, plot_8);
  // Horizontal lines dither at 8 bits even with the window's dithering off, unlike plots and
  // rectangles.
  EXPECT_EQ(mem_hline, hline_dither);
  EXPECT_EQ(mem_rect, rect_8);
  current_window_ptr->dynamic_color_selection = true;
  // The flag takes effect through this new binding call.
  Set_mem_draw_functions(current_window_ptr, 8);
  EXPECT_EQ(mem_plot, plot_dither);
  EXPECT_EQ(mem_rect, rect_dither);
  // A depth of 12 selects the plain 8-bit plot, although dynamic colour selection is still on.
  Set_mem_draw_functions(current_window_ptr, 12);
  EXPECT_EQ(mem_plot, plot_8);
  Set_mem_draw_functions(current_window_ptr, 16);
  EXPECT_EQ(mem_line, line_16);
  Set_mem_draw_functions(current_window_ptr, 32);
  EXPECT_EQ(mem_span, span_24);
}

// A line given to gr_line and the pixels it leaves on a 64 x 48 window.
struct clip_case {
  int x0, y0, x1, y1;
  size_t count;         // pixels drawn
  pixel_set includes;   // some of them
};

TEST_F(MemDrawTest, LinesAreClippedToTheWindow) {
  Open_drawn_at(32);
  const clip_case cases[] = {
      {-10, 5, 80, 5, 64, {{0, 5}, {63, 5}}},
      {-5, -5, 100, 100, 48, {{0, 0}, {47, 47}}},
      {-10, 5, 5, -10, 0, {}},
      {-10, -10, 100, -1, 0, {}},
      {70, 0, 90, 47, 0, {}},
      {3, 60, 3, -60, 48, {{3, 0}, {3, 47}}},
  };
  for (const clip_case& c : cases) {
    gr_rect(0, 0, 63, 47, 0);
    gr_line(c.x0, c.y0, c.x1, c.y1, 0xffffff);
    pixel_set drawn = Drawn(0);
    EXPECT_EQ(drawn.size(), c.count) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    for (auto pixel : c.includes) EXPECT_TRUE(drawn.count(pixel)) << pixel.first << "," << pixel.second;
  }
}

TEST_F(MemDrawTest, HorizontalLinesAndSpansAreClippedToTheWindow) {
  Open_drawn_at(32);
  gr_hline(-100, 100, 48, 0xffffff);
  gr_hline(-100, 100, -1, 0xffffff);
  gr_span(-10, 200, 50, 0xffffff, 0);
  EXPECT_TRUE(Drawn(0).empty());
  gr_hline(-100, 2, 3, 0xffffff);
  EXPECT_EQ(Drawn(0), (pixel_set{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(MemDrawTest, SpansStepInFixedPoint) {
  Open_drawn_at(32);
  gr_span(0, 4, 0, 0x000000, 0xff0080);
  // Red steps by 255 * 256 / 4 = 16320 in 8.8 fixed point, so x = 1 gives 16320 >> 8 = 0x3f,
  // truncated.
  const uint32_t expected[] = {0x000000, 0x3f0020, 0x7f0040, 0xbf0060, 0xff0080};
  for (int x = 0; x < 5; x++) EXPECT_EQ(Pixel(x, 0), expected[x]) << x;
  // A span of one pixel has no distance to step over and keeps its start colour.
  gr_span(7, 7, 1, 0x102030, 0xffffff);
  EXPECT_EQ(Pixel(7, 1), 0x102030u);
}

// Random segments give one pixel per step of the major axis, both ends among them, each within one pixel of
// the ideal line.
TEST_F(MemDrawTest, DoubleStepLinesFollowTheIdealLine) {
  Open_drawn_at(32);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> x_of(0, 63), y_of(0, 47);
  for (int i = 0; i < 500; i++) {
    int x0 = x_of(random), y0 = y_of(random), x1 = x_of(random), y1 = y_of(random);
    gr_rect(0, 0, 63, 47, 0);
    gr_line(x0, y0, x1, y1, 0xffffff);
    pixel_set drawn = Drawn(0);
    bool x_major = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " " << x1 << "," << y1);
    ASSERT_EQ(drawn.size(), size_t(major + 1));
    ASSERT_TRUE(drawn.count({x0, y0}) && drawn.count({x1, y1}));
    std::map<int, int> minor_at;
    for (auto [x, y] : drawn) {
      int a = x_major ? x : y, b = x_major ? y : x;
      ASSERT_TRUE(minor_at.emplace(a, b).second) << "two pixels at " << a;
      // Both ends may coincide, and then t is 0 to avoid dividing by zero.
      double t = major == 0 ? 0 : double(a - (x_major ? x0 : y0)) / double(x_major ? x1 - x0 : y1 - y0);
      double ideal = (x_major ? y0 : x0) + t * (x_major ? y1 - y0 : x1 - x0);
      ASSERT_LT(std::fabs(b - ideal), 1.0) << x << "," << y;
    }
  }
}

}  // namespace
