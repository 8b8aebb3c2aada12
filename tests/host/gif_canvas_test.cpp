// The GIF decoder's canvas: frames placed partly or wholly outside it, and disposal after a background change.
#include <cstdint>
#include <vector>

#include "host/gif_canvas.h"
#include "ov_test.h"

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;
const unsigned char kBackground[3] = {10, 20, 30};

// Whether a frame at left, top of w x h covers canvas column x of picture row y (counted from the top).
bool Covers(int left, int top, int w, int h, int x, int y) {
  return x >= left && x < int64_t(left) + w && y >= top && y < int64_t(top) + h;
}

// A frame whose every pixel is (1, 2, 3).
std::vector<uint8_t> Frame_rgb(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < w * h; i++) rgb.insert(rgb.end(), {1, 2, 3});
  return rgb;
}

TEST(GifCanvas, FramesReachingPastAnyEdgeAreClipped) {
  struct Case {
    int left, top, w, h;
  } cases[] = {
      {0, 0, kWidth, kHeight}, {2, 1, 2, 2},     {4, 2, 5, 5},  {-2, 1, 4, 2},   {1, -3, 2, 5},
      {-3, -2, 20, 20},        {kWidth, 0, 3, 3}, {0, kHeight, 3, 3}, {-10, 0, 3, 3}, {65535, 65535, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.w << "x" << c.h);
    GIFDrawSurface canvas(kWidth, kHeight, kBackground, 0);
    std::vector<uint8_t> alpha(size_t(c.w) * size_t(c.h), 0x80);
    canvas.DrawImage(c.left, c.top, c.w, c.h, Frame_rgb(c.w, c.h), alpha);
    std::vector<uint8_t> rgb(kWidth * kHeight * 3), plane(kWidth * kHeight);
    canvas.GetData(rgb.data());
    canvas.GetAlpha(plane.data());
    for (int row = 0; row < kHeight; row++) {  // bottom row first
      for (int x = 0; x < kWidth; x++) {
        const size_t i = size_t(row * kWidth + x);
        const bool drawn = Covers(c.left, c.top, c.w, c.h, x, kHeight - 1 - row);
        EXPECT_EQ(plane[i], drawn ? 255 : 0) << x << "," << row;
        EXPECT_EQ(rgb[i * 3], drawn ? 1 : kBackground[0]) << x << "," << row;
      }
    }
  }
}

// A canvas saved without an alpha plane, then given one: restoring the saved colours keeps a whole plane.
TEST(GifCanvas, RestoringAfterTheBackgroundGainsAlphaKeepsTheAlphaPlane) {
  GIFDrawSurface canvas(kWidth, kHeight, kBackground, 255);
  canvas.DrawImage(0, 0, 2, 2, Frame_rgb(2, 2));
  canvas.NewFrame(1);  // saves the colours only
  canvas.SetBackground(kBackground, 0);
  canvas.NewFrame(3);
  canvas.DrawImage(kWidth - 1, kHeight - 1, 1, 1, Frame_rgb(1, 1));
  std::vector<uint8_t> rgb(kWidth * kHeight * 3), plane(kWidth * kHeight, 7);
  canvas.GetData(rgb.data());
  canvas.GetAlpha(plane.data());
  EXPECT_EQ(rgb[size_t((kHeight - 1) * kWidth) * 3], 1);  // the saved frame's top left pixel
  std::vector<uint8_t> expected(kWidth * kHeight, 0);
  expected[kWidth - 1] = 255;  // the one pixel drawn after, on the bottom row
  EXPECT_EQ(plane, expected);
}

}  // namespace
