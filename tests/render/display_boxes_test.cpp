// Screen boxes, colours and 2-D clipping of lines and blocks.
#include "render/display_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "display_box_compare.h"
#include "render/display_colors.h"

namespace {

// Extend_screen_box writes into its first argument, so the loop takes its cases by non-const
// reference. A flat or empty box is replaced outright rather than grown: {5, 5, 5, 9} becomes {1,
// 1, 2, 2} and its h of 5 is dropped.
TEST(DisplayBoxes, ExtendCoversOtherOnlyWhenBothHaveArea) {
  struct Case {
    screen_box_type box, other, expected;
  } cases[] = {
      {{0, 0, 4, 4}, {2, 2, 9, 6}, {0, 0, 9, 6}},              // both have area: grow
      {{0, 0, 4, 4}, {7, 7, 7, 9}, {0, 0, 4, 4}},              // other flat on h: unchanged
      {kEmptyScreenBox, {1, 2, 3, 4}, {1, 2, 3, 4}},           // empty box: becomes other
      {{5, 5, 5, 9}, {1, 1, 2, 2}, {1, 1, 2, 2}},              // flat box: becomes other
      {{0, 0, 4, 4}, kEmptyScreenBox, {0, 0, 4, 4}},
  };
  for (Case& c : cases) {
    Extend_screen_box(&c.box, c.other);
    EXPECT_EQ(c.box, c.expected);
  }
}

TEST(DisplayBoxes, UpdateGrowsAnEmptyBoxToThePixelAndClipLimitsIt) {
  screen_box_type box;
  Reset_screen_box(&box);
  // The reset box is empty because its minima lie above its maxima. After the two pixels no reset
  // value is left: h runs from -3 to 5 and v from 2 to 40.
  EXPECT_EQ(box, (screen_box_type{0x7fff, 0x7fff, -1, -1}));
  Update_screen_box(&box, {-3, 40});
  Update_screen_box(&box, {5, 2});
  EXPECT_EQ(box, (screen_box_type{-3, 2, 5, 40}));
  // The maxima belong to the box, so its far corner is inside and one pixel further is not.
  EXPECT_TRUE(Pixel_in_screen_box({5, 40}, box));
  EXPECT_FALSE(Pixel_in_screen_box({6, 40}, box));
  Clip_screen_box(&box, {4, 30});
  EXPECT_EQ(box, (screen_box_type{0, 2, 4, 30}));
  // Sectors are 8 pixels wide: 7, 8, 15 and 16 divided by 8 give 0, 1, 1 and 2.
  EXPECT_EQ(Sector_screen_box({7, 8, 15, 16}), (screen_box_type{0, 1, 1, 2}));
}

// Two corners or ends, and what clipping them gives.
struct Clip_case {
  pixel_type a, b;
  bool visible;
  pixel_type clipped_a, clipped_b;
};

TEST(DisplayBoxes, BlocksCollapsedOntoABorderAreNotVisible) {
  const screen_box_type box{0, 0, 10, 10};
  Clip_case cases[] = {
      {{2, 2}, {5, 5}, true, {2, 2}, {5, 5}},
      {{-5, 2}, {20, 30}, true, {0, 2}, {10, 10}},
      {{-5, 2}, {-1, 5}, false, {0, 2}, {0, 5}},      // onto h min
      {{12, 2}, {15, 5}, false, {10, 2}, {10, 5}},    // onto h max
      {{2, -4}, {5, -1}, false, {2, 0}, {5, 0}},      // onto v min
      {{2, 14}, {5, 11}, false, {2, 10}, {5, 10}},    // onto v max
      {{4, 14}, {4, 11}, true, {4, 10}, {4, 10}},     // a point inside the h range stays visible
  };
  for (Clip_case& c : cases) {
    // The flag starts as the opposite of the expected answer, so a call that leaves it unset
    // fails.
    bool visible = !c.visible;
    Clip_block_to_screen_box(&c.a, &c.b, &visible, box);
    EXPECT_EQ(visible, c.visible) << c.clipped_a.h << "," << c.clipped_a.v;
    EXPECT_EQ(c.a, c.clipped_a);
    EXPECT_EQ(c.b, c.clipped_b);
  }
}

TEST(DisplayBoxes, LinesAreClippedToTheBoxWithItsMaximaLowered) {
  const screen_box_type box{0, 0, 10, 10};
  Clip_case cases[] = {
      {{1, 1}, {8, 9}, true, {1, 1}, {8, 9}},           // inside: unchanged
      {{-5, -5}, {-1, 20}, false, {-5, -5}, {-1, 20}},  // wholly left
      {{2, 10}, {7, 15}, false, {2, 10}, {7, 15}},      // wholly below the lowered v max
      {{5, 5}, {20, 5}, true, {5, 5}, {9, 5}},          // inside to the right: ends on h max - 1
      {{5, 5}, {5, 20}, true, {5, 5}, {5, 9}},          // ends on v max - 1
      {{-10, 5}, {20, 5}, true, {0, 5}, {9, 5}},
      {{-2, 8}, {8, -2}, true, {0, 6}, {6, 0}},          // diagonal through a corner region
  };
  for (Clip_case& c : cases) {
    bool visible = !c.visible;
    Clip_line_to_screen_box(&c.a, &c.b, &visible, box);
    EXPECT_EQ(visible, c.visible) << c.clipped_a.h << "," << c.clipped_a.v;
    // The ends of an invisible line are not compared, unlike those of an invisible block.
    if (!c.visible) continue;
    EXPECT_EQ(c.a, c.clipped_a);
    EXPECT_EQ(c.b, c.clipped_b);
  }
}

// Distance from p to the infinite line through a and b.
double Distance_to_line(pixel_type p, pixel_type a, pixel_type b) {
  double dh = b.h - a.h, dv = b.v - a.v;
  // The cross product of the two offsets divided by the length of ab. Equal a and b would give 0 /
  // 0, so callers must pass distinct points.
  return std::fabs((p.h - a.h) * dv - (p.v - a.v) * dh) / std::hypot(dh, dv);
}

TEST(DisplayBoxes, ClippedEndsLieInTheLoweredBoxOnTheOriginalLine) {
  const screen_box_type box{10, 20, 90, 70};
  std::mt19937 random(2024);
  // The range reaches at least 70 pixels past each side of the box, so lines start and end in the
  // regions all around it.
  std::uniform_int_distribution<int32_t> coordinate(-60, 160);
  int visible_count = 0;
  for (int i = 0; i < 20000; i++) {
    pixel_type a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    if (a == b) continue;
    pixel_type ca = a, cb = b;
    bool visible = false;
    Clip_line_to_screen_box(&ca, &cb, &visible, box);
    if (!visible) continue;
    visible_count++;
    for (pixel_type p : {ca, cb}) {
      // The far corner is (89, 69), not (90, 70), because line clipping lowers both maxima by one.
      ASSERT_TRUE(Pixel_in_screen_box(p, {10, 20, 89, 69})) << a.h << "," << a.v << " " << b.h << "," << b.v;
      // Clipped ends are whole pixels, so they may lie off the exact line by up to one pixel.
      ASSERT_LE(Distance_to_line(p, a, b), 1.0) << a.h << "," << a.v << " " << b.h << "," << b.v;
    }
  }
  // Invisible lines are skipped above, so without this count the test would pass if every line
  // were reported invisible.
  EXPECT_GT(visible_count, 1000);
}

TEST(DisplayColors, ClampingAndTheByteTable) {
  color_type color{1.5f, -0.25f, 0.5f};
  // Clip_color returns a clamped copy and leaves its argument alone, which the next check
  // confirms; ClipColorInPlace changes the colour itself.
  EXPECT_EQ(Clip_color(&color), (color_type{1, 0, 0.5f}));
  EXPECT_EQ(color, (color_type{1.5f, -0.25f, 0.5f}));
  ClipColorInPlace(&color);
  EXPECT_EQ(color, (color_type{1, 0, 0.5f}));
  EXPECT_EQ(pixel_color_to_color_array[0], 0.0f);
  EXPECT_EQ(pixel_color_to_color_array[255], 1.0f);
  EXPECT_FLOAT_EQ(pixel_color_to_color_array[51], 0.2f);
}

TEST(DisplayColors, TheWritersPrintTheirTexts) {
  testing::internal::CaptureStdout();
  // Write_color ends without a newline, so the box's heading follows on the same line of output.
  Write_color({0.5f, 1, 0.125f});
  Write_screen_box({1, 2, 3, 4});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "0.5000 1.0000 0.1250"
            "screen box:\n"
            "h min =            1\n"
            "h max =            3\n"
            "v min =            2\n"
            "v max =            4\n");
}

}  // namespace
