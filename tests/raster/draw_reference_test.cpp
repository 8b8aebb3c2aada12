// 2-D drawing checked pixel by pixel against plain references: rectangles and horizontal lines with every
// corner on, beside or far beyond each edge of the window, spans, memory-drawing lines, and the ordered
// dither of memory drawing on gradients, on rows that start at multiples of 8 bytes and on rows that do not.
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "raster/mem_dither.h"
#include "raster/mem_draw.h"
#include "raster/t3d_draw.h"
#include "t3d_fixture.h"

namespace {

using t3dtest::pixel_set;

// The 8x8 ordered-dither matrix, row-major by (y mod 8, x mod 8).
const int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

int Byte_of(uint32_t color, int channel) { return int(color >> (16 - 8 * channel) & 0xffu); }

// The cube index of a colour at matrix value t: each channel's level k / 51, one level up when t reaches
// the channel's threshold (63 - 64k / 51) mod 64; bytes 0 and 255 never go up.
int Reference_dithered(uint32_t color, int t) {
  const int steps[3] = {36, 6, 1};
  int index = 1;
  for (int channel = 0; channel < 3; channel++) {
    int k = Byte_of(color, channel);
    int threshold = k == 0 || k == 255 ? 64 : ((63 - 64 * k / 51) % 64 + 64) % 64;
    index += steps[channel] * (k / 51 + (t >= threshold ? 1 : 0));
  }
  return index;
}

// The cell value a dithered fill uses at (x, y): its column is the pixel's byte address mod 8.
int Fill_cell(int x, int y) {
  const backend_window& window = *current_window_ptr;
  auto address = uintptr_t(static_cast<const uint8_t*>(window.frame_buffer) + ptrdiff_t(y) * window.frame_stride + x);
  return kBayer[y % 8][address % 8];
}

// The pixel value of a packed colour at a plain depth.
uint32_t Reference_plain(uint32_t color, int depth) {
  int r = Byte_of(color, 0), g = Byte_of(color, 1), b = Byte_of(color, 2);
  switch (depth) {
    case 8:
      return uint32_t(1 + 36 * (r / 51) + 6 * (g / 51) + b / 51);
    case 16:
      return uint32_t((r / 8) << 11 | (g / 8) << 6 | b / 8);
    default:
      return color & 0xffffffu;
  }
}

// The colours of a memory-drawing span from x0 to x1: 8.8 fixed-point channels stepping by
// (to - from) * 256 / n, truncated.
std::vector<uint32_t> Reference_span(int x0, int x1, uint32_t color0, uint32_t color1) {
  int n = x1 == x0 ? 1 : x1 - x0;
  std::vector<uint32_t> colors;
  for (int i = 0; i <= x1 - x0; i++) {
    uint32_t color = 0;
    for (int channel = 0; channel < 3; channel++) {
      int from = Byte_of(color0, channel), to = Byte_of(color1, channel);
      int value = from * 256 + i * ((to * 256 - from * 256) / n);
      color |= uint32_t(value >> 8) << (16 - 8 * channel);
    }
    colors.push_back(color);
  }
  return colors;
}

class DrawReferenceTest : public t3dtest::T3dTest {
 protected:
  // Every pixel of the current window against the expected value at (x, y).
  template <class Expected>
  static void Expect_window(Expected expected, const testing::Message& what) {
    for (int y = 0; y < current_window_ptr->height; y++) {
      for (int x = 0; x < current_window_ptr->width; x++) {
        ASSERT_EQ(Pixel(x, y), expected(x, y)) << what << " at " << x << "," << y;
      }
    }
  }

  static void Fill_window(uint32_t value) {
    for (int y = 0; y < current_window_ptr->height; y++) {
      for (int x = 0; x < current_window_ptr->width; x++) Poke(x, y, value);
    }
  }
};

class DrawReferenceDepthTest : public DrawReferenceTest, public testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Depths, DrawReferenceDepthTest, testing::Values(8, 16, 32));

// Coordinates on, beside and far beyond each edge of a window of the given size.
std::vector<int> Edge_coordinates(int size) {
  return {INT_MIN, -2, -1, 0, 1, size - 2, size - 1, size, size + 1, INT_MAX};
}

// Rectangles with their corners in either order and horizontal lines fill exactly the part of their pixels
// inside the window, on an odd-sized window.
TEST_P(DrawReferenceDepthTest, RectanglesAndHorizontalLinesFillExactlyTheirPartInsideTheWindow) {
  constexpr int kW = 9, kH = 7;
  Open_at_depth(GetParam(), kW, kH);
  backend.Set_color(1, 1, 1);
  uint32_t ink = Value(1, 1, 1);
  for (int x0 : Edge_coordinates(kW)) {
    for (int x1 : Edge_coordinates(kW)) {
      for (int y0 : Edge_coordinates(kH)) {
        for (int y1 : Edge_coordinates(kH)) {
          Fill_window(0);
          backend.Draw_rect(x0, y0, x1, y1);
          Expect_window(
              [&](int x, int y) {
                bool in =
                    std::min(x0, x1) <= x && x <= std::max(x0, x1) && std::min(y0, y1) <= y && y <= std::max(y0, y1);
                return in ? ink : 0u;
              },
              testing::Message() << "rect " << x0 << "," << y0 << " " << x1 << "," << y1);
          if (HasFatalFailure()) return;
        }
        Fill_window(0);
        backend.Draw_h_line(x0, x1, y0);
        Expect_window([&](int x, int y) { return y == y0 && x0 <= x && x <= x1 ? ink : 0u; },
                      testing::Message() << "h line " << x0 << ".." << x1 << " row " << y0);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A span's pixels follow the float steps from the current colour at its clipped left end to the target at
// its clipped right end, converted by truncation.
TEST_P(DrawReferenceDepthTest, SpansFollowTheirFloatSteps) {
  constexpr int kW = 40, kH = 3;
  Open_at_depth(GetParam(), kW, kH);
  auto reference_value = [](float r, float g, float b) -> uint32_t {
    auto byte = [](float c, float scale) { return uint32_t(int32_t(c * scale)) & 0xffu; };
    switch (dibDepth) {
      case 8:
        return 1 + 36 * (byte(r, 255) / 51) + 6 * (byte(g, 255) / 51) + byte(b, 255) / 51;
      case 16:
        return (uint32_t(int32_t(r * 31)) << 11 | byte(g, 63) << 5 | byte(b, 31)) & 0xffffu;
      default:
        return byte(r, 255) << 16 | byte(g, 255) << 8 | byte(b, 255);
    }
  };
  const int ends[][2] = {{0, 39}, {3, 3}, {-17, 12}, {25, 60}, {-5, 100}, {0, 1}, {38, 39}, {39, 39}, {7, 29}};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> channel(0, 1);
  for (auto [x0, x1] : ends) {
    for (int i = 0; i < 8; i++) {
      float from[3] = {channel(random), channel(random), channel(random)};
      float to[3] = {channel(random), channel(random), channel(random)};
      if (i == 0) from[0] = from[1] = from[2] = 0, to[0] = to[1] = to[2] = 1;
      backend.Set_color(from[0], from[1], from[2]);
      Fill_window(0xabcd & (dibDepth == 8 ? 0xff : 0xffff));
      backend.Draw_span(x0, x1, 1, to[0], to[1], to[2]);
      int left = std::max(x0, 0), right = std::min(x1, kW - 1);
      float n = right == left ? 1.0f : float(right - left);
      std::map<int, uint32_t> expected;
      float c[3] = {from[0], from[1], from[2]}, step[3];
      for (int k = 0; k < 3; k++) step[k] = (to[k] - c[k]) / n;
      for (int x = left; x <= right; x++) {
        expected[x] = reference_value(c[0], c[1], c[2]);
        for (int k = 0; k < 3; k++) c[k] += step[k];
      }
      uint32_t untouched = 0xabcd & (dibDepth == 8 ? 0xff : 0xffff);
      Expect_window([&](int x, int y) { return y == 1 && expected.count(x) ? expected[x] : untouched; },
                    testing::Message() << "span " << x0 << ".." << x1 << " #" << i);
      if (HasFatalFailure()) return;
      EXPECT_EQ(current_window_ptr->pixel_color, reference_value(to[0], to[1], to[2]));
    }
  }
}

// The pixels of the midpoint line from (x0, y0) to (x1, y1) on a width x height window: an end on the width
// or height moves onto the last column or row; the slope, in floats, picks the axis of the walk and the
// direction of the other coordinate; a decision value of 0 takes the diagonal step.
pixel_set Reference_midpoint_line(int x0, int y0, int x1, int y1, int width, int height) {
  if (x0 == width) x0 = width - 1;
  if (x1 == width) x1 = width - 1;
  if (y0 == height) y0 = height - 1;
  if (y1 == height) y1 = height - 1;
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  float slope = float(y1 - y0) / float(x1 - x0);
  bool along_y = slope > 1 || !(slope > -1);
  int minor_step = slope > 0 ? 1 : -1;
  int major_d = along_y ? dy : dx, minor_d = along_y ? dx : dy;
  bool first_starts = along_y ? y0 <= y1 : x0 <= x1;
  int a = along_y ? (first_starts ? y0 : y1) : (first_starts ? x0 : x1);
  int b = along_y ? (first_starts ? x0 : x1) : (first_starts ? y0 : y1);
  int a_end = a + major_d;
  pixel_set pixels;
  auto plot = [&] {
    int x = along_y ? b : a, y = along_y ? a : b;
    if (x >= 0 && x < width && y >= 0 && y < height) pixels.insert({x, y});
  };
  int d = 2 * minor_d - major_d;
  plot();
  while (a != a_end) {
    a++;
    if (d >= 0) {
      b += minor_step;
      d += 2 * (minor_d - major_d);
    } else {
      d += 2 * minor_d;
    }
    plot();
  }
  return pixels;
}

// Every line between two points of a small window, its right and bottom borders included, draws the
// midpoint pixels.
TEST_P(DrawReferenceDepthTest, LinesDrawTheMidpointPixels) {
  constexpr int kW = 7, kH = 5;
  Open_at_depth(GetParam(), kW, kH);
  backend.Set_color(1, 1, 1);
  for (int x0 = 0; x0 <= kW; x0++) {
    for (int y0 = 0; y0 <= kH; y0++) {
      for (int x1 = 0; x1 <= kW; x1++) {
        for (int y1 = 0; y1 <= kH; y1++) {
          Fill_window(0);
          backend.Draw_line(x0, y0, x1, y1);
          ASSERT_EQ(Drawn(0), Reference_midpoint_line(x0, y0, x1, y1, kW, kH))
              << x0 << "," << y0 << " " << x1 << "," << y1;
        }
      }
    }
  }
}

// Memory-drawing lines are cut at the window's edges by moving each end, first in y, then in x, along the
// unclipped line in truncating integer steps; what is left is drawn as the line between the moved ends.
TEST_F(DrawReferenceTest, MemoryLinesAreCutWhereTheirEndsMove) {
  constexpr int kW = 10, kH = 8;
  Open_at_depth(32, kW, kH);
  Init_mem_draw_functions();
  Set_mem_draw_functions(current_window_ptr, 32);
  auto outcode = [](int64_t x, int64_t y) {
    return (x < 0 ? 8 : 0) | (x > kW - 1 ? 4 : 0) | (y < 0 ? 2 : 0) | (y > kH - 1 ? 1 : 0);
  };
  const int xs[] = {-1000000000, -25, -3, -1, 0, 4, 9, 10, 13, 31, 2000000000};
  const int ys[] = {-2000000000, -17, -2, -1, 0, 3, 7, 8, 11, 40, 1000000000};
  for (int x0 : xs) {
    for (int y0 : ys) {
      for (int x1 : xs) {
        for (int y1 : ys) {
          int64_t ends[2][2] = {{x0, y0}, {x1, y1}};
          bool visible = !(outcode(x0, y0) & outcode(x1, y1));
          int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
          for (auto& end : ends) {
            int64_t &x = end[0], &y = end[1];
            if (!visible) break;
            if (y > kH - 1) {
              x += (kH - 1 - y) * dx / dy;
              y = kH - 1;
            } else if (y < 0) {
              x += -y * dx / dy;
              y = 0;
            }
            if (x > kW - 1) {
              y += (kW - 1 - x) * dy / dx;
              x = kW - 1;
            } else if (x < 0) {
              y += -x * dy / dx;
              x = 0;
            }
          }
          visible = visible && outcode(ends[0][0], ends[0][1]) == 0 && outcode(ends[1][0], ends[1][1]) == 0;
          pixel_set expected;
          if (visible) {
            Fill_window(0);
            line_24(int(ends[0][0]), int(ends[0][1]), int(ends[1][0]), int(ends[1][1]), 0xffffff);
            expected = Drawn(0);
          }
          Fill_window(0);
          gr_line(x0, y0, x1, y1, 0xffffff);
          ASSERT_EQ(Drawn(0), expected) << x0 << "," << y0 << " " << x1 << "," << y1;
        }
      }
    }
  }
}

// Memory drawing, plain at every depth: rectangles and horizontal lines fill exactly their clipped part, in
// the depth's pixel value of the colour.
TEST_P(DrawReferenceDepthTest, MemoryRectanglesAndHorizontalLinesFillTheirClippedPart) {
  constexpr int kW = 11, kH = 6;
  Open_at_depth(GetParam(), kW, kH);
  Init_mem_draw_functions();
  Set_mem_draw_functions(current_window_ptr, GetParam());
  const uint32_t color = 0x00c86432;
  uint32_t ink = Reference_plain(color, GetParam());
  uint32_t blank = GetParam() == 8 ? 0xee : 0xeeee;
  for (int x0 : Edge_coordinates(kW)) {
    for (int x1 : Edge_coordinates(kW)) {
      for (int y0 : Edge_coordinates(kH)) {
        for (int y1 : Edge_coordinates(kH)) {
          Fill_window(blank);
          gr_rect(x0, y0, x1, y1, int(color));
          Expect_window([&](int x, int y) { return x0 <= x && x <= x1 && y0 <= y && y <= y1 ? ink : blank; },
                        testing::Message() << "gr_rect " << x0 << "," << y0 << " " << x1 << "," << y1);
          if (HasFatalFailure()) return;
        }
        if (GetParam() == 8) continue;  // 8-bit horizontal lines always dither: see the dither tests
        Fill_window(blank);
        gr_hline(x0, x1, y0, int(color));
        Expect_window([&](int x, int y) { return y == y0 && x0 <= x && x <= x1 ? ink : blank; },
                      testing::Message() << "gr_hline " << x0 << ".." << x1 << " row " << y0);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Memory-drawing spans at 16 and 32 bits follow the 8.8 fixed-point steps, clipped ends included.
TEST_F(DrawReferenceTest, MemorySpansFollowTheirFixedPointSteps) {
  constexpr int kW = 50, kH = 2;
  for (int depth : {16, 32}) {
    Open_at_depth(depth, kW, kH);
    Init_mem_draw_functions();
    Set_mem_draw_functions(current_window_ptr, depth);
    const int ends[][2] = {{0, 49}, {5, 5}, {-30, 20}, {40, 90}, {-1, 50}, {3, 4}, {10, 13}};
    const uint32_t colors[][2] = {{0x000000, 0xffffff}, {0xffffff, 0x000000}, {0x10f080, 0xf01008},
                                  {0x7f7f7f, 0x808080}, {0x123456, 0x123456}, {0xff0001, 0x00ff02}};
    for (auto [x0, x1] : ends) {
      for (auto [color0, color1] : colors) {
        Fill_window(0);
        gr_span(x0, x1, 1, int(color0), int(color1));
        int left = std::max(x0, 0), right = std::min(x1, kW - 1);
        std::vector<uint32_t> span = Reference_span(left, right, color0, color1);
        Expect_window(
            [&](int x, int y) {
              return y == 1 && x >= left && x <= right ? Reference_plain(span[size_t(x - left)], depth) : 0u;
            },
            testing::Message() << std::hex << "span " << std::dec << x0 << ".." << x1 << " " << color0 << "-" << color1
                               << " at depth " << depth);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Every memory-drawing line between two pixels of a small window draws one pixel per step of its major
// axis, both ends included, each the ideal line rounded either way, and each next to the one before.
TEST_F(DrawReferenceTest, MemoryLinesRoundTheIdealLine) {
  constexpr int kSide = 14;
  Open_at_depth(32, kSide, kSide);
  Init_mem_draw_functions();
  Set_mem_draw_functions(current_window_ptr, 32);
  for (int x0 = 0; x0 < kSide; x0++) {
    for (int y0 = 0; y0 < kSide; y0++) {
      for (int x1 = 0; x1 < kSide; x1++) {
        for (int y1 = 0; y1 < kSide; y1++) {
          Fill_window(0);
          gr_line(x0, y0, x1, y1, 0xffffff);
          bool x_major = std::abs(x1 - x0) >= std::abs(y1 - y0);
          int a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0, a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
          std::map<int, int> minor_at;
          for (auto [x, y] : Drawn(0)) {
            int a = x_major ? x : y, b = x_major ? y : x;
            ASSERT_TRUE(minor_at.emplace(a, b).second) << x0 << "," << y0 << " " << x1 << "," << y1;
          }
          SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " " << x1 << "," << y1);
          ASSERT_EQ(minor_at.size(), size_t(std::abs(a1 - a0) + 1));
          ASSERT_EQ(minor_at[a0], b0);
          ASSERT_EQ(minor_at[a1], b1);
          int previous = minor_at.begin()->second;
          for (auto [a, b] : minor_at) {
            // 2|a1 - a0| times the distance from the ideal line along the minor axis, at most one half
            int64_t twice_off = 2 * (int64_t(b - b0) * (a1 - a0) - int64_t(a - a0) * (b1 - b0));
            ASSERT_LE(std::abs(twice_off), std::abs(a1 - a0)) << "off the ideal line at " << a << "," << b;
            ASSERT_LE(std::abs(b - previous), 1) << "gap at " << a;
            previous = b;
          }
        }
      }
    }
  }
}

// Dithered memory drawing of gradients matches the matrix and the thresholds cell by cell: plots by
// (x mod 8, y mod 8), fills and spans by byte address, on a width that keeps rows at multiples of 8 bytes
// and on one that does not.
TEST_F(DrawReferenceTest, DitheredGradientsMatchTheMatrixCellByCell) {
  for (int width : {64, 13}) {
    constexpr int kH = 17;
    Open_at_depth(8, width, kH);
    current_window_ptr->dithering = true;
    Init_mem_draw_functions();
    Set_mem_draw_functions(current_window_ptr, 8);
    auto gradient = [&](int x, int y, int pass) {
      return uint32_t(((x * 255 / (width - 1)) ^ pass) << 16 | ((y * 255 / (kH - 1) + pass * 3) & 0xff) << 8 |
                      ((x * 7 + y * 13 + pass * 31) & 0xff));
    };
    for (int pass = 0; pass < 8; pass++) {
      for (int y = 0; y < kH; y++) {
        for (int x = 0; x < width; x++) gr_plot(x, y, int(gradient(x, y, pass)));
      }
      Expect_window(
          [&](int x, int y) { return uint32_t(Reference_dithered(gradient(x, y, pass), kBayer[y % 8][x % 8])); },
          testing::Message() << "plots, width " << width << " pass " << pass);
      if (HasFatalFailure()) return;
    }
    // Every byte value in every channel: one row colour per value, by horizontal line and by rectangle.
    for (int k = 0; k < 256; k++) {
      auto row_color = [&](int y) { return uint32_t(k << 16 | (255 - k) << 8 | ((k * 7 + y) & 0xff)); };
      Fill_window(0);
      for (int y = 0; y < kH; y++) gr_hline(-3, width + 3, y, int(row_color(y)));
      Expect_window([&](int x, int y) { return uint32_t(Reference_dithered(row_color(y), Fill_cell(x, y))); },
                    testing::Message() << "rows of byte " << k << ", width " << width);
      if (HasFatalFailure()) return;
      uint32_t color = uint32_t((k * 3 & 0xff) << 16 | k << 8 | (255 - k));
      Fill_window(0);
      gr_rect(2, -4, width + 9, kH - 3, int(color));
      Expect_window(
          [&](int x, int y) {
            return x >= 2 && y <= kH - 3 ? uint32_t(Reference_dithered(color, Fill_cell(x, y))) : 0u;
          },
          testing::Message() << "rectangle of " << std::hex << color << ", width " << std::dec << width);
      if (HasFatalFailure()) return;
    }
    const uint32_t spans[][2] = {
        {0x000000, 0xffffff}, {0xff8000, 0x0080ff}, {0x336699, 0x336699}, {0x01fe33, 0xfe0134}};
    for (auto [color0, color1] : spans) {
      for (int y = 0; y < kH; y++) {
        Fill_window(0);
        gr_span(-y, width - 1 - y / 2, y, int(color0), int(color1));
        int left = 0, right = width - 1 - y / 2;
        std::vector<uint32_t> span = Reference_span(left, right, color0, color1);
        Expect_window(
            [&](int x, int r) {
              return r == y && x <= right ? uint32_t(Reference_dithered(span[size_t(x)], Fill_cell(x, r))) : 0u;
            },
            testing::Message() << "span on row " << y << ", width " << width);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A colour whose bytes are all 255 but whose top byte is set too (-1 as an int) fills as white, also
// right after the tables are built, when no dither matrix is held yet.
TEST_F(DrawReferenceTest, AllOnesFillsAsWhite) {
  Open_at_depth(8, 16, 8);
  current_window_ptr->dithering = true;
  Init_mem_draw_functions();
  Set_mem_draw_functions(current_window_ptr, 8);
  gr_hline(0, 15, 0, -1);
  gr_rect(0, 1, 15, 7, 0x00336699);
  gr_rect(0, 1, 15, 7, -1);
  Expect_window([](int, int) { return 216u; }, testing::Message() << "white");
}

}  // namespace
