// Memory drawing on the current window's frame buffer.
#include "raster/mem_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "raster/mem_dither.h"

// Draws pixels, rows, lines, colour spans and rectangles into the current window's frame buffer.
// Set_mem_draw_functions points the five pointers at one set for the pixel depth; the gr_
// functions clip to the window and call through them, and the bound functions reach memory by way
// of Row. The pointers start null, so they have to be bound before a gr_ call, and
// current_window_ptr must point at a window with a frame buffer. The dithered fills also share one
// cached matrix, rebuilt when the colour changes.
void (*mem_plot)(int, int, int) = nullptr;
void (*mem_hline)(int, int, int, int) = nullptr;
void (*mem_line)(int, int, int, int, int) = nullptr;
void (*mem_span)(int, int, int, int, int) = nullptr;
void (*mem_rect)(int, int, int, int, int) = nullptr;

namespace {

template <class T>
T* Row(int y) {
  // The stride counts elements of T, not bytes, so T must match the buffer's pixel size; y is
  // widened first so that the product does not overflow int.
  return static_cast<T*>(current_window_ptr->frame_buffer) + ptrdiff_t(y) * current_window_ptr->frame_stride;
}

// The dither matrix value of a pixel of an 8-bit fill: the column is the pixel's byte address mod 8.
int Fill_cell_value(const uint8_t* pixel, int y) { return pattern[(y % 8) * 8 + int(uintptr_t(pixel) % 8)]; }

template <class T>
void Fill(int x0, int x1, int y, T value) {
  // Both ends are inclusive. Clipping a row that lies off the window leaves x0 > x1, for example
  // 120..150 in a width of 100 becomes 120..99, and nothing may be written then.
  if (x0 <= x1) std::fill(Row<T>(y) + x0, Row<T>(y) + x1 + 1, value);
}

void Fill_dithered(int x0, int x1, int y, int color) {
  color &= 0xffffff;  // the matrix depends on the three bytes only; -1 would pass for "none built"
  if (color != dither_color) UpdateDitherMatrix(color);
  uint8_t* row = Row<uint8_t>(y);
  for (int x = x0; x <= x1; x++) row[x] = dither_matrix[(y % 8) * 8 + int(uintptr_t(row + x) % 8)];
}

// The symmetric double-step line: both ends first, then pairs of pixels from both ends toward the middle,
// then the pixels left over. plot(major, minor) draws one pixel.
template <class Plot>
void Double_step_line(int a0, int b0, int a1, int b1, int step, Plot plot) {
  int major = a1 - a0, minor = std::abs(b1 - b0);
  int x = a0, y = b0, x1 = a1, y1 = b1;
  // The major - 1 pixels between the ends go four to a pass, two from each end. For (0,0)-(10,3)
  // that is 9 pixels: 2 passes and 1 left over.
  int double_steps = (major - 1) / 4, left = (major - 1) % 4;
  plot(x, y);
  // A single point has major 0, and -1 % 4 is -1 in C++, so it is plotted once.
  if (left < 0) return;
  plot(x1, y1);
  int incr2 = 4 * minor - 2 * major;
  bool shallow = incr2 < 0;
  int c = shallow ? 2 * minor : 2 * (minor - major);
  int incr1 = 2 * c;
  // For (0,0)-(10,3): incr2 = -8, c = 6, incr1 = 12, d = 2. The first pass is pattern 2 and brings
  // d to -6, the second is pattern 1 and brings it to 6, and the pixel left over, pattern 3, is
  // (5,2).
  int d = shallow ? incr1 - major : incr1 + major;
  // Pattern of a double step: 1 two major steps, 2 minor step on the second pixel, 3 on the first, 4 both.
  auto pattern_of = [&] { return shallow ? (d < 0 ? 1 : (d < c ? 2 : 3)) : (d > 0 ? 4 : (d < c ? 2 : 3)); };
  for (int i = 0; i < double_steps; i++) {
    int kind = pattern_of();
    plot(++x, kind == 3 || kind == 4 ? (y += step) : y);
    plot(++x, kind == 2 || kind == 4 ? (y += step) : y);
    plot(--x1, kind == 3 || kind == 4 ? (y1 -= step) : y1);
    plot(--x1, kind == 2 || kind == 4 ? (y1 -= step) : y1);
    d += kind == 1 || kind == 4 ? incr1 : incr2;
  }
  if (left == 0) return;
  int kind = pattern_of();
  plot(++x, kind == 3 || kind == 4 ? (y += step) : y);
  if (left > 1) plot(++x, kind == 2 || kind == 4 ? (y += step) : y);
  if (left > 2) plot(--x1, kind == 4 || (kind == 3 && (shallow || d > c)) ? (y1 -= step) : y1);
}

// Orders the ends along the major axis and draws the line with plot(x, y).
template <class Plot>
void Line(int x0, int y0, int x1, int y1, Plot plot) {
  // A sloping line gives the same answer whichever end or axis comes first, so the swaps below do
  // not disturb it. (5,2)-(1,6) gives -1: from x = 1 to 5, y falls from 6 to 2.
  int step = (x1 - x0 < 0) == (y1 - y0 < 0) ? 1 : -1;
  bool reverse = std::abs(y1 - y0) > std::abs(x1 - x0);
  if (reverse) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  Double_step_line(x0, y0, x1, y1, step, [&](int a, int b) { reverse ? plot(b, a) : plot(a, b); });
}

// The 8.8 fixed-point channels of a span and their steps.
struct span_channels {
  int value[3];  // red, green, blue
  int step[3];

  span_channels(int color0, int color1, int n) {
    for (int i = 0; i < 3; i++) {
      int shift = 16 - 8 * i;
      int from = color0 >> shift & 0xff, to = color1 >> shift & 0xff;
      value[i] = from * 256;
      // Division truncates toward zero, so a channel does not pass its target within n steps and
      // Next needs no clamp. It can stop short: 0 to 10 over n = 3 steps by 853 and ends at 2559,
      // which is 9.
      step[i] = (to * 256 - from * 256) / n;
    }
  }

  // The colour of the current pixel, then the next.
  int Next() {
    int color = (value[0] >> 8) << 16 | (value[1] >> 8) << 8 | value[2] >> 8;
    for (int i = 0; i < 3; i++) value[i] += step[i];
    return color;
  }
};

template <class T, class Convert>
void Span(int x0, int x1, int y, int color0, int color1, Convert convert) {
  if (x1 < x0) return;
  // n counts the steps between pixels, one fewer than the pixels; a single pixel uses 1 to avoid
  // dividing by zero and is drawn in color0.
  span_channels channels(color0, color1, x1 == x0 ? 1 : x1 - x0);
  T* row = Row<T>(y);
  for (int x = x0; x <= x1; x++) row[x] = convert(channels.Next(), row + x);
}

// Clips one end of a line into the window, first in y, then in x; dx and dy are the unclipped line's.
void Clip_end(int64_t& x, int64_t& y, int64_t dx, int64_t dy) {
  int64_t right = current_window_ptr->width - 1, bottom = current_window_ptr->height - 1;
  if (y > bottom) {
    // gr_line has already rejected lines with both ends beyond the same edge, so dy is not 0 here.
    // In a window 100 high, the end (50,200) of a line from (0,0) moves to x = 50 - 101 * 50 / 200
    // = 25, y = 99.
    x += int64_t(__int128(bottom - y) * dx / dy);
    y = bottom;
  } else if (y < 0) {
    x += int64_t(__int128(-y) * dx / dy);
    y = 0;
  }
  if (x > right) {
    y += int64_t(__int128(right - x) * dy / dx);
    x = right;
  } else if (x < 0) {
    y += int64_t(__int128(-x) * dy / dx);
    x = 0;
  }
}

int Outcode(int64_t x, int64_t y) {
  // One bit per edge: 0 means inside, and a bit common to both ends of a line means it lies wholly
  // beyond that edge.
  return (x < 0 ? 8 : 0) | (x > current_window_ptr->width - 1 ? 4 : 0) | (y < 0 ? 2 : 0) |
         (y > current_window_ptr->height - 1 ? 1 : 0);
}

}  // namespace

void Init_mem_draw_functions() {
  Init_mem_dither_tables();
  Set_mem_draw_functions(nullptr, 8);
}

void Set_mem_draw_functions(backend_window* window, int depth) {
  bool dither = window && (window->dithering || window->dynamic_color_selection);
  switch (depth) {
    case 16:
      mem_plot = plot_16, mem_hline = hline_16, mem_line = line_16, mem_span = span_16, mem_rect = rect_16;
      return;
    case 24:
    case 32:
      mem_plot = plot_24, mem_hline = hline_24, mem_line = line_24, mem_span = span_24, mem_rect = rect_24;
      return;
    default:
      // In the 8-bit set only the plot and the rectangle follow the window's dither choice; rows
      // and spans dither in either case, and lines never do.
      mem_plot = depth == 8 && dither ? plot_dither : plot_8;
      mem_hline = hline_dither, mem_line = line_8, mem_span = span_dither;
      mem_rect = depth == 8 && dither ? rect_dither : rect_8;
      return;
  }
}

void gr_plot(int x, int y, int color) {
  if (x >= 0 && x <= current_window_ptr->width - 1 && y >= 0 && y <= current_window_ptr->height - 1) {
    mem_plot(x, y, color);
  }
}

void gr_hline(int x0, int x1, int y, int color) {
  if (y < 0 || y > current_window_ptr->height - 1) return;
  mem_hline(std::max(x0, 0), std::min(x1, current_window_ptr->width - 1), y, color);
}

void gr_span(int x0, int x1, int y, int color0, int color1) {
  if (y < 0 || y > current_window_ptr->height - 1) return;
  mem_span(std::max(x0, 0), std::min(x1, current_window_ptr->width - 1), y, color0, color1);
}

void gr_rect(int x0, int y0, int x1, int y1, int color) {
  mem_rect(std::max(x0, 0), std::max(y0, 0), std::min(x1, current_window_ptr->width - 1),
           std::min(y1, current_window_ptr->height - 1), color);
}

void gr_line(int x0, int y0, int x1, int y1, int color) {
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  int code0 = Outcode(ax, ay), code1 = Outcode(bx, by);
  if (code0 & code1) return;
  if (code0 | code1) {
    int64_t dx = bx - ax, dy = by - ay;
    Clip_end(ax, ay, dx, dy);
    Clip_end(bx, by, dx, dy);
    // A line can cross the extensions of two edges and still miss the window near a corner; a
    // clipped end then stays outside.
    if (Outcode(ax, ay) | Outcode(bx, by)) return;
  }
  mem_line(int(ax), int(ay), int(bx), int(by), color);
}

void plot_8(int x, int y, int color) { Row<uint8_t>(y)[x] = Mem_pixel8(color); }
void plot_dither(int x, int y, int color) {
  // The column here is x, while the fills use the byte address, so the two patterns line up only
  // where the row starts at a multiple of 8.
  Row<uint8_t>(y)[x] = Mem_dithered_pixel8(color, pattern[(y % 8) * 8 + x % 8]);
}
void plot_16(int x, int y, int color) { Row<uint16_t>(y)[x] = Mem_pixel16(color); }
void plot_24(int x, int y, int color) { Row<uint32_t>(y)[x] = uint32_t(color); }

void hline_dither(int x0, int x1, int y, int color) { Fill_dithered(x0, x1, y, color); }
void hline_16(int x0, int x1, int y, int color) { Fill(x0, x1, y, Mem_pixel16(color)); }
void hline_24(int x0, int x1, int y, int color) { Fill(x0, x1, y, uint32_t(color)); }

void line_8(int x0, int y0, int x1, int y1, int color) {
  Line(x0, y0, x1, y1, [=](int x, int y) { plot_8(x, y, color); });
}
void line_16(int x0, int y0, int x1, int y1, int color) {
  Line(x0, y0, x1, y1, [=](int x, int y) { plot_16(x, y, color); });
}
void line_24(int x0, int y0, int x1, int y1, int color) {
  Line(x0, y0, x1, y1, [=](int x, int y) { plot_24(x, y, color); });
}

void span_dither(int x0, int x1, int y, int color0, int color1) {
  Span<uint8_t>(x0, x1, y, color0, color1, [y](int color, const uint8_t* pixel) {
    return Mem_dithered_pixel8(color, Fill_cell_value(pixel, y));
  });
}
void span_16(int x0, int x1, int y, int color0, int color1) {
  Span<uint16_t>(x0, x1, y, color0, color1, [](int color, const uint16_t*) { return Mem_pixel16(color); });
}
void span_24(int x0, int x1, int y, int color0, int color1) {
  Span<uint32_t>(x0, x1, y, color0, color1, [](int color, const uint32_t*) { return uint32_t(color); });
}

void rect_dither(int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; y++) Fill_dithered(x0, x1, y, color);
}
void rect_8(int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; y++) Fill(x0, x1, y, Mem_pixel8(color));
}
void rect_16(int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; y++) Fill(x0, x1, y, Mem_pixel16(color));
}
void rect_24(int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; y++) Fill(x0, x1, y, uint32_t(color));
}
