// The software rasteriser's 2-D drawing at 8, 16 and 32 bits per pixel on frame buffers of exactly
// width x height pixels: colours, lines, spans, pixels, clipping and clears.
#include "raster/t3d_draw.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "display/overlay_text.h"
#include "display/screen_boxes.h"
#include "t3d_fixture.h"

namespace {

using t3dtest::pixel_set;

// The width must stay larger than the height: the corner-to-corner line is counted as one pixel
// per column, and the far diagonal leaves through the bottom row after kHeight pixels.
constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

// Runs each test at 8, 16 and 32 bits per pixel, the parameter. Tests start on a black window with
// white as the current colour, and compare pixels in the form the depth stores, which Value gives
// for a colour.
class T3dDrawTest : public t3dtest::T3dTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    T3dTest::SetUp();
    Open_at_depth(GetParam(), kWidth, kHeight);
    Clear_black();
    background_ = Value(0, 0, 0);
    backend.Set_color(1, 1, 1);
  }

  // The pixels a line draws on the cleared window.
  pixel_set Line(int x0, int y0, int x1, int y1) {
    // The clear makes the result hold this line alone. White is set after it because a clear fills
    // with the current colour; callers are left with white.
    Clear_black();
    backend.Set_color(1, 1, 1);
    backend.Draw_line(x0, y0, x1, y1);
    return Drawn(background_);
  }

  uint32_t background_ = 0;  // the cleared pixel value
};

INSTANTIATE_TEST_SUITE_P(Depths, T3dDrawTest, testing::Values(8, 16, 32));

TEST_P(T3dDrawTest, ColoursTruncateAndClamp) {
  backend.Set_color(1, 0.5f, 0);
  // GetParam() / 16 turns 8, 16 and 32 into the indices 0, 1 and 2. Half of 255 truncates to 0x7F;
  // at 16 bits its top six bits are 31, giving 0xF800 + (31 << 5) = 0xFBE0, where rounding up to
  // 0x80 would give 0xFC00.
  const uint32_t expected[] = {193, 0xFBE0, 0x00FF7F00};
  EXPECT_EQ(current_window_ptr->pixel_color, expected[GetParam() / 16]);
  EXPECT_EQ(current_window_ptr->packed_color, 0x00FF7F00u);
  backend.Set_color(1, 1, 1);
  const uint32_t white[] = {216, 0xFFFF, 0xFFFFFF};
  EXPECT_EQ(current_window_ptr->pixel_color, white[GetParam() / 16]);
  // The stored components are clamped as well as the pixel, so this must equal the colour (0, 1,
  // 0.5) set below.
  backend.Set_color(-0.3f, 1.7f, 0.5f);
  uint32_t clamped = current_window_ptr->pixel_color;
  EXPECT_EQ(current_window_ptr->red, 0.0f);
  EXPECT_EQ(current_window_ptr->green, 1.0f);
  backend.Set_color(0, 1, 0.5f);
  EXPECT_EQ(current_window_ptr->pixel_color, clamped);
}

// A line and the pixels the midpoint walk gives it.
struct line_case {
  int x0, y0, x1, y1;
  pixel_set pixels;
};

TEST_P(T3dDrawTest, LinesDrawTheMidpointPixelsWithBothEnds) {
  pixel_set column;
  for (int y = 2; y <= 9; y++) column.insert({3, y});
  // A tie takes the step: from (0, 0) to (4, 2) the line is at y = 0.5 in column 1 and draws row
  // 1. The reversed line expects the same pixels, so the walk can't depend on which end is given
  // first; walked from (4, 2), the tie in column 3 would fall on row 1 instead of 2.
  const line_case cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {0, 4, 4, 2, {{0, 4}, {1, 3}, {2, 3}, {3, 2}, {4, 2}}},
      {1, 0, 3, 4, {{1, 0}, {2, 1}, {2, 2}, {3, 3}, {3, 4}}},
      {5, 5, 5, 5, {{5, 5}}},
      {3, 9, 3, 2, column},
      {2, 7, 6, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}}},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_P(T3dDrawTest, ALineToTheWidthAndHeightEndsOnTheLastPixel) {
  // The end (24, 16) lies one past the last column and row and is drawn as (23, 15), leaving one
  // pixel in each of the 24 columns.
  pixel_set drawn = Line(0, 0, kWidth, kHeight);
  EXPECT_TRUE(drawn.count({0, 0}));
  EXPECT_TRUE(drawn.count({kWidth - 1, kHeight - 1}));
  EXPECT_EQ(drawn.size(), size_t(kWidth));
}

TEST_P(T3dDrawTest, DrawToMovesThePen) {
  backend.Move_to(0, 0);
  backend.Draw_to(4, 2);
  backend.Draw_to(4, 5);
  pixel_set drawn = Drawn(background_);
  // The second line starts at the pen, (4, 2), which both lines draw and the set holds once.
  EXPECT_EQ(drawn, (pixel_set{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}));
  EXPECT_EQ(current_window_ptr->pen_h, 4);
  EXPECT_EQ(current_window_ptr->pen_v, 5);
}

// A line partly outside the window draws, inside it, what the same line draws in a window large enough to
// hold it whole.
TEST_P(T3dDrawTest, ALineCutByTheWindowDrawsThePixelsOfTheWholeLine) {
  // Ends lie at most this far outside the small window, so that shifted by the margin they run
  // from 0 to 103 across the large window's 104 columns and need no clipping there.
  constexpr int kMargin = 40;
  int32_t small_id = Get_video_window();
  int32_t large_id = Open_video_window("large", kWidth + 2 * kMargin, kHeight + 2 * kMargin, 0, 0);
  // The fixed seed gives the same lines on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x_of(-kMargin, kWidth + kMargin - 1), y_of(-kMargin, kHeight + kMargin - 1);
  for (int i = 0; i < 300; i++) {
    int x0 = x_of(random), y0 = y_of(random), x1 = x_of(random), y1 = y_of(random);
    // An end exactly on the width or height is moved to the last pixel in the small window, but
    // its shifted copy is an ordinary coordinate in the large one, so the two lines would differ.
    if (x0 == kWidth || x1 == kWidth || y0 == kHeight || y1 == kHeight) continue;
    Set_video_window(large_id);
    pixel_set whole = Line(x0 + kMargin, y0 + kMargin, x1 + kMargin, y1 + kMargin);
    Set_video_window(small_id);
    pixel_set expected;
    for (auto [x, y] : whole) {
      // Keeps the part of the whole line that lies over the small window and shifts it back to
      // that window's coordinates.
      if (x >= kMargin && x < kMargin + kWidth && y >= kMargin && y < kMargin + kHeight) {
        expected.insert({x - kMargin, y - kMargin});
      }
    }
    ASSERT_EQ(Line(x0, y0, x1, y1), expected) << x0 << "," << y0 << " " << x1 << "," << y1;
  }
}

TEST_P(T3dDrawTest, DrawingFarOutsideWritesNothingOutsideTheWindow) {
  // Each coordinate fits an int, but the distance from -kFar to kFar is 4,000,000,000 and doesn't
  // fit 32 signed bits, so clipping has to work in something wider.
  constexpr int kFar = 2000000000;
  pixel_set diagonal;
  for (int i = 0; i < kHeight; i++) diagonal.insert({i, i});
  EXPECT_EQ(Line(-kFar, -kFar, kFar, kFar), diagonal);
  EXPECT_EQ(Line(-kFar, 3, kFar, 3).size(), size_t(kWidth));
  EXPECT_TRUE(Line(-kFar, -kFar, kFar, -kFar + 5).empty());
  Clear_black();
  backend.Set_color(1, 1, 1);
  backend.Draw_rect(kFar, kFar, kFar + 10, kFar + 10);
  backend.Draw_rect(-kFar, 40, kFar, 50);
  backend.Draw_h_line(-kFar, kFar, -3);
  EXPECT_TRUE(Drawn(background_).empty());
  backend.Draw_h_line(-kFar, kFar, 5);
  EXPECT_EQ(Drawn(background_).size(), size_t(kWidth));
  // The swapped corners still span the window, so all 24 * 16 = 384 pixels are filled, the row
  // drawn above among them.
  backend.Draw_rect(kFar, kFar, -kFar, -kFar);
  EXPECT_EQ(Drawn(background_).size(), size_t(kWidth * kHeight));
}

TEST_P(T3dDrawTest, RectanglesAndHorizontalLinesFillInclusively) {
  backend.Draw_rect(5, 4, 2, 1);
  backend.Draw_h_line(10, 12, 8);
  // Unlike the rectangle above, whose corners may come in either order, a horizontal line with its
  // right end before its left draws nothing.
  backend.Draw_h_line(15, 14, 9);
  pixel_set expected = {{10, 8}, {11, 8}, {12, 8}};
  for (int y = 1; y <= 4; y++) {
    for (int x = 2; x <= 5; x++) expected.insert({x, y});
  }
  EXPECT_EQ(Drawn(background_), expected);
}

TEST_P(T3dDrawTest, PixelsOutsideTheWindowAreIgnored) {
  // Copied before drawing, because an ignored pixel must leave the window's record of drawn areas
  // unchanged too, not just its pixels.
  OV_screen_box_type before = current_window_ptr->dib_current->current;
  backend.Draw_pixel(kWidth, 0);
  backend.Draw_pixel(0, -1);
  EXPECT_TRUE(Drawn(background_).empty());
  OV_screen_box_type after = current_window_ptr->dib_current->current;
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  backend.Draw_pixel(kWidth - 1, kHeight - 1);
  EXPECT_EQ(Drawn(background_), (pixel_set{{kWidth - 1, kHeight - 1}}));
}

TEST_P(T3dDrawTest, SpansGoFromTheCurrentColourToTheTarget) {
  backend.Set_color(0, 0, 1);
  backend.Draw_span(0, 8, 2, 1, 1, 0);
  EXPECT_EQ(Pixel(0, 2), Value(0, 0, 1));
  // Column 4 is halfway along the run from 0 to 8, so each component is halfway between blue and
  // yellow.
  EXPECT_EQ(Pixel(4, 2), Value(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Pixel(8, 2), Value(1, 1, 0));
  EXPECT_EQ(Pixel(9, 2), background_);
  EXPECT_EQ(current_window_ptr->pixel_color, Value(1, 1, 0));
  backend.Set_color(1, 0, 0);
  // A span of one pixel has no run to blend over: it draws the starting red, yet the current
  // colour still becomes the target green.
  backend.Draw_span(3, 3, 5, 0, 1, 0);
  EXPECT_EQ(Pixel(3, 5), Value(1, 0, 0));
  EXPECT_EQ(current_window_ptr->packed_color, 0x00FF00u);
  backend.Draw_span(-50, 100, 7, 0, 0, 1);
  backend.Draw_span(-50, 100, kHeight, 0, 0, 1);
  backend.Draw_span(6, 5, 9, 1, 1, 1);
  // Nine pixels from the first span, one from the second and a full row of 24 from the clipped
  // one; the span below the window and the backward one add nothing.
  EXPECT_EQ(Drawn(background_).size(), size_t(9 + 1 + kWidth));
}

TEST_P(T3dDrawTest, AClearInTheSameColourErasesWhatWasDrawnSinceTheLastClear) {
  backend.Draw_rect(2, 2, 6, 6);
  backend.Draw_line(0, 15, 20, 0);
  Clear_black();
  EXPECT_TRUE(Drawn(background_).empty());
  backend.Set_color(1, 1, 1);
  backend.Draw_rect(8, 8, 9, 9);
  // The updates come between the drawing and the clear, so the clear has to cover both the
  // rectangle from before the first update and the pixel drawn after it.
  backend.Update_window();
  backend.Draw_pixel(1, 1);
  backend.Update_window();
  Clear_black();
  EXPECT_TRUE(Drawn(background_).empty());
}

TEST_P(T3dDrawTest, AClearInTheSameColourLeavesWhatItNeverDrew) {
  // Poke changes the pixel without recording it. A clear in the last clear's colour erases just
  // the recorded areas and leaves it, while a new colour fills the whole window.
  Poke(3, 3, Value(1, 1, 1));
  Clear_black();
  EXPECT_EQ(Drawn(background_), (pixel_set{{3, 3}}));
  backend.Set_color(1, 0, 0);
  backend.Clear_window();
  EXPECT_TRUE(Drawn(Value(1, 0, 0)).empty());
}

TEST_P(T3dDrawTest, ShowPresentsThePixelsAsRgb) {
  backend.Set_color(1, 0, 0);
  backend.Draw_pixel(2, 1);
  backend.Set_color(1, 1, 1);
  backend.Draw_pixel(3, 1);
  backend.Show_window();
  ASSERT_EQ(recording_host_.frames.size(), 1u);
  const std::vector<uint32_t>& frame = recording_host_.frames[0];
  ASSERT_EQ(frame.size(), size_t(kWidth * kHeight));
  // Frames are stored row by row from the top, so pixel (2, 1) is at kWidth + 2, and they hold
  // 0xRRGGBB whatever the window's depth.
  EXPECT_EQ(frame[kWidth + 2], 0xFF0000u);
  EXPECT_EQ(frame[kWidth + 3], 0xFFFFFFu);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), kWidth * kHeight - 2);
}

TEST_P(T3dDrawTest, ShowDropsQueuedTextsWhichOnlyOpenGlDraws) {
  const vector_type at{4, 4, 0};
  backend.Draw_text("score", &at, "", false, false, false, 12, h_align_left, v_align_top, nullptr, true, nullptr);
  ASSERT_EQ(current_window_ptr->overlays->size(), 1u);
  backend.Show_window();
  EXPECT_TRUE(current_window_ptr->overlays->empty()) << "not piling up frame after frame";
  EXPECT_EQ(recording_host_.frames.back(), std::vector<uint32_t>(size_t(kWidth * kHeight), 0u));
}

TEST_P(T3dDrawTest, AnUpdateHandsTheWindowsOwnDrawingToTheNextClear) {
  Poke(5, 5, Value(1, 1, 1));
  // Records the poked pixel by hand. The record counts for clears only once Update_window has
  // passed it on, so the first clear leaves the pixel and the one after the update erases it.
  Update_ov_screen_box(5, 5, true);
  Clear_black();
  EXPECT_EQ(Drawn(background_), (pixel_set{{5, 5}}));
  backend.Update_window();
  Clear_black();
  EXPECT_TRUE(Drawn(background_).empty());
}

}  // namespace
