// The display windows: the table, the modes, drawing through the backend and into the saved raster.
#include "render/display_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../display/video_fixture.h"
#include "render/backend.h"
#include "display/video_windows.h"
#include "display_box_compare.h"
#include "ov_test.h"

namespace {

// Gives each test an initialised display and closes the windows it opened. Init_display runs after
// the base SetUp, and the windows are closed before the base TearDown, while the video side is
// still set up.
class DisplayTest : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Init_display();
  }
  void TearDown() override {
    for (int32_t id : opened_) Close_window(id);
    VideoTest::TearDown();
  }

  // Opens a window of the size at its own centre, remembered for closing.
  int32_t Open(int32_t width, int32_t height) {
    int32_t id = Open_window("test", {width, height}, {width / 2, height / 2});
    opened_.push_back(id);
    return id;
  }

  // Opens a window that records a raster and shows it or not, then clears it.
  display_window_type* Open_saving(int32_t width, int32_t height, show_mode_type shown) {
    // Both modes must be set before the window is opened, because a window takes them over at that
    // moment.
    Set_show_mode(shown);
    Set_raster_save_mode(save_raster);
    Open(width, height);
    Clear_window();
    return Current_display_window();
  }

  std::vector<int32_t> opened_;  // ids to close
};

std::string Only_alert() {
  // EXPECT_EQ does not stop the function, so the empty case still needs the guard below: back() on
  // an empty list is undefined.
  EXPECT_EQ(ovtest::Alerts().size(), 1u);
  return ovtest::Alerts().empty() ? "" : ovtest::Alerts().back().text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The raster value of a pixel of the current window.
uint32_t Raster_at(const display_window_type* w, int32_t h, int32_t v) {
  // Rows are one longer than the window is wide: at width 16, pixel (3, 3) has index 3 + 3 * 17 =
  // 54. Nothing is range-checked, so h and v must lie between 0 and the size.
  return w->raster.pixels[h + v * (w->size.h + 1)];
}

uint8_t Sector_at(const display_window_type* w, int32_t column, int32_t row) {
  // Sector rows also have one extra entry: with 3 columns, sector (1, 2) has index 1 + 2 * 4 = 9.
  return w->raster.sectors[column + row * (w->sector_columns + 1)];
}

TEST_F(DisplayTest, AnUnshownWindowRecordsOnlyInItsRaster) {
  display_window_type* w = Open_saving(16, 16, show_nowhere);
  EXPECT_EQ(w->video_id, 0);
  EXPECT_EQ(Get_video_window(), 0);
  Draw_pixel({3, 3});
  EXPECT_TRUE(w->changed);
  // A raster value of 0 is drawn black, and a sector value of 0 marks a sector that was drawn in;
  // untouched sectors hold 1.
  EXPECT_EQ(Raster_at(w, 3, 3), 0u);
  EXPECT_EQ(Sector_at(w, 0, 0), 0);
  EXPECT_EQ(Pixel_color({4, 4}), white_color);
}

TEST_F(DisplayTest, PixelColorIsTheClearColourUndrawnAndBlackDrawn) {
  Open_saving(16, 16, show_in_video_window);
  Draw_line({0, 0}, {5, 5});
  struct Case {
    pixel_type pixel;
    color_type expected;
  } cases[] = {
      {{3, 3}, black_color},    // drawn
      {{3, 4}, white_color},    // undrawn: the clear colour, white at open
      {{16, 16}, white_color},  // the raster's extra row and column
      {{-1, 0}, black_color},   // outside the raster
      {{17, 0}, black_color},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel_color(c.pixel), c.expected) << c.pixel.h << "," << c.pixel.v;
  Set_raster_save_mode(no_raster_save);
  // The pixel read white just above; with raster saving off it reads black.
  EXPECT_EQ(Pixel_color({3, 4}), black_color);
}

TEST_F(DisplayTest, ASavedSpanLeavesTheBackendOnTheSpansEndColour) {
  display_window_type* w = Open_saving(16, 4, show_in_video_window);
  backend.Set_color(0, 0, 1);
  // The span blends from the backend's current colour, blue, to the clamped end colour, yellow.
  // The backend must be left on yellow, although the raster stores the whole span as plain 0.
  Draw_span(0, 8, 1, {1, 2, -1});  // clamped to (1, 1, 0)
  EXPECT_EQ(current_window_ptr->red, 1.0f);
  EXPECT_EQ(current_window_ptr->green, 1.0f);
  EXPECT_EQ(current_window_ptr->blue, 0.0f);
  for (int32_t h = 0; h <= 8; h++) EXPECT_EQ(Raster_at(w, h, 1), 0u) << h;
  // The end pixel 8 is part of the span and 9 is the first one untouched, still carrying the
  // background flag.
  EXPECT_GE(Raster_at(w, 9, 1), kBackgroundPixelFlag);
  // Equal ends draw the one pixel.
  backend.Set_color(0, 0, 1);
  Draw_span(12, 12, 2, {1, 0, 0});
  EXPECT_EQ(Raster_at(w, 12, 2), 0u);
  EXPECT_GE(Raster_at(w, 11, 2), kBackgroundPixelFlag);
  EXPECT_GE(Raster_at(w, 13, 2), kBackgroundPixelFlag);
  Show_window();
  ASSERT_EQ(recording_host_.frames.size(), 1u);
  const std::vector<uint32_t>& frame = recording_host_.frames[0];
  // Frame rows are 16 pixels long, without the raster's extra column, so row 1 starts at index 16
  // and row 2 at 32.
  EXPECT_EQ(frame[0 + 16], 0x0000ffu);
  EXPECT_EQ(frame[8 + 16], 0xffff00u);
  EXPECT_NE(frame[12 + 32], 0u);
  EXPECT_EQ(frame[13 + 32], 0u);
}

TEST_F(DisplayTest, ResizingWithWidthZeroChangesNothing) {
  display_window_type* w = Open_saving(16, 12, show_in_video_window);
  display_window_type before = *w;
  Set_window_resize({0, 40});
  EXPECT_EQ(w->size, before.size);
  EXPECT_EQ(w->center, before.center);
  EXPECT_EQ(w->min, before.min);
  EXPECT_EQ(w->max, before.max);
  // Compares the buffers' addresses: the raster must not even be reallocated.
  EXPECT_EQ(w->raster.pixels, before.raster.pixels);
  EXPECT_EQ(get_current_window_width(), 16);
}

TEST_F(DisplayTest, AResizedWindowDrawsInItsNewFarCorner) {
  for (show_mode_type shown : {show_in_video_window, show_nowhere}) {
    display_window_type* w = Open_saving(8, 8, shown);
    Draw_pixel({2, 2});
    Set_window_resize({40, 30});
    EXPECT_EQ(w->size, (pixel_type{40, 30}));
    // The centre is half the size less one: 40 / 2 - 1 = 19 and 30 / 2 - 1 = 14. The minimum is
    // then 19 - 20 = -1 and the maximum -1 + 40 = 39.
    EXPECT_EQ(w->center, (pixel_type{19, 14}));
    EXPECT_EQ(w->min, (pixel_type{-1, -1}));
    EXPECT_EQ(w->max, (pixel_type{39, 29}));
    EXPECT_EQ(window_size, (pixel_type{40, 30}));
    EXPECT_EQ(Pixel_color({2, 2}), white_color) << "the new raster starts cleared";
    Draw_line({30, 20}, {40, 30});
    Draw_pixel({40, 0});
    // Pixel (40, 30) exists because the raster has one column and one row more than the size; it
    // lies far outside the old 8 by 8 raster.
    EXPECT_EQ(Pixel_color({40, 30}), black_color);
    EXPECT_EQ(Pixel_color({40, 0}), black_color);
    EXPECT_EQ(Pixel_color({39, 0}), white_color);
    Clear_window();
    EXPECT_EQ(Pixel_color({40, 30}), white_color);
  }
}

TEST_F(DisplayTest, RasterWritesOutsideTheRasterAreSkipped) {
  display_window_type* w = Open_saving(16, 16, show_in_video_window);
  Draw_line({-50, -50}, {100, 100});
  Draw_rect({-5, 14}, {100, 40});
  Draw_h_line(-20, 30, 20);
  // Row -1 must be skipped, not wrapped: pixel (18, -1) would have index 18 - 17 = 1, which is
  // pixel (1, 0), checked below to be white.
  Draw_h_line(-20, 30, -1);
  Move_to({-10, 5});
  Draw_to({40, 5});
  EXPECT_EQ(Pixel_color({0, 0}), black_color);
  EXPECT_EQ(Pixel_color({16, 16}), black_color);
  EXPECT_EQ(Pixel_color({0, 15}), black_color);
  EXPECT_EQ(Pixel_color({16, 5}), black_color);
  EXPECT_EQ(Pixel_color({1, 0}), white_color);
  // The pen keeps the position asked for, not the clipped one, so a following Draw_to would start
  // from there.
  EXPECT_EQ(w->pen, (pixel_type{40, 5}));
  // Ends at the far limits of the coordinates: only the steps inside are walked.
  Clear_window();
  // The ends are 4000000000 apart, more than a signed 32-bit difference can hold, and far too many
  // steps to walk one by one.
  Draw_line({-2000000000, 3}, {2000000000, 3});
  Draw_line({7, 2000000000}, {7, -2000000000});
  EXPECT_EQ(Pixel_color({0, 3}), black_color);
  EXPECT_EQ(Pixel_color({16, 3}), black_color);
  EXPECT_EQ(Pixel_color({7, 0}), black_color);
  EXPECT_EQ(Pixel_color({7, 16}), black_color);
  EXPECT_EQ(Pixel_color({6, 4}), white_color);
}

// At an exact tie the walk stays on the row it came from. Between (0, 0) and (4, 1) the line is
// halfway at h = 2, so it draws (2, 0) one way and (2, 1) the other.
TEST_F(DisplayTest, RasterLinesFollowTheBresenhamWalkInTheirDirection) {
  struct Case {
    pixel_type from, to;
    std::vector<pixel_type> drawn;
  } cases[] = {
      {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {{4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {{1, 1}, {2, 6}, {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}}},
      {{3, 3}, {3, 3}, {{3, 3}}},
  };
  display_window_type* w = Open_saving(8, 8, show_nowhere);
  for (const Case& c : cases) {
    Clear_window();
    Draw_line(c.from, c.to);
    // Covers all 9 by 9 raster pixels, so a pixel drawn by mistake fails as well as one left out.
    for (int32_t v = 0; v <= 8; v++)
      for (int32_t h = 0; h <= 8; h++) {
        bool expected = std::find(c.drawn.begin(), c.drawn.end(), pixel_type{h, v}) != c.drawn.end();
        EXPECT_EQ(Raster_at(w, h, v) == 0, expected) << c.from.h << "," << c.from.v << " at " << h << "," << v;
      }
  }
}

TEST_F(DisplayTest, AClearResetsOnlyTheSectorsDrawnSinceTheLastOne) {
  display_window_type* w = Open_saving(24, 24, show_nowhere);
  EXPECT_EQ(w->sector_columns, 3);
  EXPECT_EQ(w->sector_rows, 3);
  // Sectors are 8 pixels wide, so pixel (9, 17) falls in column 9 / 8 = 1 and row 17 / 8 = 2.
  Draw_pixel({9, 17});
  for (int32_t row = 0; row <= 3; row++)
    for (int32_t column = 0; column <= 3; column++)
      EXPECT_EQ(Sector_at(w, column, row), column == 1 && row == 2 ? 0 : 1) << column << "," << row;
  // A value changed behind the raster's back in an undrawn sector survives the clear: that sector is skipped.
  w->raster.pixels[0] = 0x123456;
  Clear_window();
  EXPECT_EQ(Sector_at(w, 1, 2), 1);
  EXPECT_EQ(Pixel_color({9, 17}), white_color);
  EXPECT_EQ(Raster_at(w, 0, 0), 0x123456u);
  // The clear also empties the box of what was drawn, ready for the next round of drawing.
  EXPECT_EQ(w->raster.box, kEmptyScreenBox);
}

TEST_F(DisplayTest, Ids1To64AreNeverReusedAndBadIdsEndTheRun) {
  Set_show_mode(show_nowhere);
  for (int32_t i = 1; i <= kMaxDisplayWindows; i++) {
    // Each window is closed before the next is opened, yet the id still rises. The open after the
    // loop therefore fails with no window left open: ids are used up, not slots.
    ASSERT_EQ(Open_window("w", {4, 4}, {2, 2}), i);
    Close_window(i);
  }
  EXPECT_EQ(Get_window(), 0);
  EXPECT_NE(ovtest::Exit_status([] { Open_window("w", {4, 4}, {2, 2}); }), 0);
  EXPECT_TRUE(Contains(Only_alert(), "Opened too many windows."));
  // Closing an id in range whose entry is empty does nothing, whereas selecting such an id ends
  // the run, as the last case shows.
  Close_window(3);  // an empty entry
  struct Case {
    const char* name;
    void (*call)();
  } cases[] = {
      {"select 0", [] { Set_window(0); }},
      {"select 65", [] { Set_window(65); }},
      {"close -1", [] { Close_window(-1); }},
      {"select a closed window", [] { Set_window(5); }},
  };
  for (const Case& c : cases) {
    // Only_alert expects exactly one alert, so those of the earlier case must go first.
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status(c.call), 0) << c.name;
    EXPECT_TRUE(Contains(Only_alert(), "invalid window id")) << c.name;
  }
}

TEST_F(DisplayTest, ModesAreTakenByNewWindowsAndABadBufferModeEndsTheRun) {
  Set_buffer_mode(double_buffered);
  EXPECT_TRUE(Open(8, 8) > 0);
  EXPECT_TRUE(current_window_ptr->double_buffer);
  EXPECT_EQ(Current_display_window()->buffer_mode, double_buffered);
  EXPECT_EQ(Get_raster_save_mode(), no_raster_save);
  // Without raster saving, the default here, a window has no pixel buffer at all.
  EXPECT_EQ(Current_display_window()->raster.pixels, nullptr);
  EXPECT_NE(ovtest::Exit_status([] { Set_buffer_mode(buffer_mode_type(2)); }), 0);
  Set_show_mode(show_nowhere);
  EXPECT_NE(ovtest::Exit_status([] { Open_window("w", {16385, 1}, {0, 0}); }), 0);
}

TEST_F(DisplayTest, CentresAtTheIntegerLimitsPlaceTheWindowAtTheirSide) {
  for (int32_t centre : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(centre);
    // Adding or subtracting half the size at these centres would leave the 32-bit range, yet the
    // window must keep its exact size and stay on its centre's side of zero. Open is bypassed
    // because it picks its own centre.
    opened_.push_back(Open_window("far", {200, 100}, {centre, centre}));
    EXPECT_EQ(window_max.h - window_min.h, 200);
    EXPECT_EQ(window_max.v - window_min.v, 100);
    EXPECT_EQ(window_min.h > 0, centre > 0);
    EXPECT_EQ(window_min.v > 0, centre > 0);
  }
}

TEST_F(DisplayTest, TheDrawingCallsLandInTheShownFrame) {
  Open(8, 6);
  backend.Set_color(0, 0, 1);
  // Blue is set before the clear and becomes the background; the red set afterwards applies to the
  // shapes only.
  Clear_window();
  backend.Set_color(1, 0, 0);
  // Both corners are included, so this fills four pixels. The lines include both ends too: h from
  // 4 to 6 gives three pixels.
  Draw_rect({1, 1}, {2, 2});
  Draw_pixel({7, 5});
  Draw_h_line(4, 6, 0);
  Draw_line({0, 5}, {2, 5});
  Move_to({5, 2});
  Draw_to({5, 4});
  Show_window();
  // Drawing alone delivers no frame to the host; the one Show_window gives exactly one.
  ASSERT_EQ(recording_host_.frames.size(), 1u);
  const uint32_t R = 0xff0000, B = 0x0000ff;
  std::vector<uint32_t> expected = {
      B, B, B, B, R, R, R, B,  //
      B, R, R, B, B, B, B, B,  //
      B, R, R, B, B, R, B, B,  //
      B, B, B, B, B, R, B, B,  //
      B, B, B, B, B, R, B, B,  //
      R, R, R, B, B, B, B, R,  //
  };
  EXPECT_EQ(recording_host_.frames[0], expected);
}

TEST_F(DisplayTest, ScreenAndRasterCoordinatesConvertBothWays) {
  struct Case {
    float x, y;            // normalised, y up
    float raster_x, raster_y;  // pixels, y down
  } cases[] = {{-1, 1, 0, 0}, {1, -1, 40, 20}, {0, 0, 20, 10}, {0.5f, 0.5f, 30, 5}};
  for (const Case& c : cases) {
    float x = c.x, y = c.y;
    // Works in place: x becomes (x + 1) / 2 * 40 and y becomes (1 - y) / 2 * 20, so (0.5, 0.5)
    // gives (30, 5). The way back starts from these results.
    ScreenToRaster(&x, &y, {40, 20});
    EXPECT_FLOAT_EQ(x, c.raster_x);
    EXPECT_FLOAT_EQ(y, c.raster_y);
    RasterToScreen(&x, &y, {40, 20});
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

}  // namespace
