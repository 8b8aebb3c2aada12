// The software rasteriser's 2-D drawing, written once per pixel format.
#include "raster/t3d_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "raster/t3d_boxes.h"
#include "raster/t3d_depth.h"
#include "raster/t3d_pixels.h"

namespace {

template <class P>
typename P::element* Row(const backend_window* window, int32_t y) {
  return static_cast<typename P::element*>(window->frame_buffer) + ptrdiff_t(y) * window->frame_stride;
}

// Fills x0..x1 of a row, both clamped to the window; a row outside the window is left alone.
template <class P>
void Fill_row(const backend_window* window, int32_t x0, int32_t x1, int32_t y) {
  if (y < 0 || y >= window->height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, window->width - 1);
  if (x0 > x1) return;
  typename P::element* row = Row<P>(window, y);
  std::fill(row + x0, row + x1 + 1, typename P::element(window->pixel_color));
}

template <class P>
void Set_color(float r, float g, float b) {
  backend_window* window = current_window_ptr;
  window->red = Clamp_channel(r);
  window->green = Clamp_channel(g);
  window->blue = Clamp_channel(b);
  window->packed_color = Packed_color(window->red, window->green, window->blue);
  window->pixel_color = P::Value(window->red, window->green, window->blue);
}

// A line's walk: from the end with the smaller major coordinate, one step along the major axis at a time,
// the minor coordinate moving by minor_step on the steps whose decision value is not negative.
struct line_walk_type {
  bool x_major;      // the walk runs along x
  int64_t major0;    // start, major coordinate
  int64_t minor0;    // start, minor coordinate
  int64_t d_major;   // |difference| along the major axis
  int64_t d_minor;   // |difference| along the minor axis
  int minor_step;    // +1 or -1
};

// The walk of the midpoint line from (x0, y0) to (x1, y1). The four cases follow the slope: above 1 along
// y with x growing; 0 to 1 along x with y growing; -1 to 0 (horizontal included) along x with y shrinking;
// -1 and below (vertical and single points included) along y with x shrinking.
line_walk_type Line_walk(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  bool same_sign = x1 != x0 && y1 != y0 && (x1 > x0) == (y1 > y0);
  bool along_x = dx > 0 && (dy == 0 || (same_sign ? dy <= dx : dy < dx));
  bool grows = dx == 0 ? y1 > y0 : same_sign;
  line_walk_type walk = {along_x, 0, 0, along_x ? dx : dy, along_x ? dy : dx, grows ? 1 : -1};
  bool first_starts = along_x ? x0 <= x1 : y0 <= y1;
  walk.major0 = along_x ? (first_starts ? x0 : x1) : (first_starts ? y0 : y1);
  walk.minor0 = along_x ? (first_starts ? y0 : y1) : (first_starts ? x0 : x1);
  return walk;
}

// Plots the pixels of the walk that lie inside the window. The walk is entered at its first visible major
// step with the decision value it would have reached there, so far ends cost nothing.
template <class P>
void Plot_walk(const backend_window* window, const line_walk_type& walk) {
  int64_t major_size = walk.x_major ? window->width : window->height;
  int64_t minor_size = walk.x_major ? window->height : window->width;
  int64_t k = std::max<int64_t>(0, -walk.major0);
  int64_t k_end = std::min<int64_t>(walk.d_major, major_size - 1 - walk.major0);
  if (k > k_end) return;
  __int128 twice_major = 2 * __int128(walk.d_major);
  int64_t m = walk.d_major == 0 ? 0 : int64_t((2 * __int128(walk.d_minor) * k + walk.d_major) / twice_major);
  int64_t d = int64_t(2 * __int128(walk.d_minor) * (k + 1) - walk.d_major - twice_major * m);
  auto pixel = typename P::element(window->pixel_color);
  for (;; k++) {
    int64_t major = walk.major0 + k, minor = walk.minor0 + walk.minor_step * m;
    if (minor >= 0 && minor < minor_size) {
      *(walk.x_major ? Row<P>(window, int32_t(minor)) + major : Row<P>(window, int32_t(major)) + minor) = pixel;
    }
    if (k == k_end) return;
    if (d >= 0) {
      m++;
      d += 2 * (walk.d_minor - walk.d_major);
    } else {
      d += 2 * walk.d_minor;
    }
  }
}

template <class P>
void Draw_line(int x0, int y0, int x1, int y1) {
  const backend_window* window = current_window_ptr;
  if (x0 == window->width) x0 = window->width - 1;
  if (x1 == window->width) x1 = window->width - 1;
  if (y0 == window->height) y0 = window->height - 1;
  if (y1 == window->height) y1 = window->height - 1;
  Plot_walk<P>(window, Line_walk(x0, y0, x1, y1));
  Update_t3d_screen_box(x0, y0);
  Update_t3d_screen_box(x1, y1);
}

template <class P>
void Draw_to(int x, int y) {
  backend_window* window = current_window_ptr;
  Draw_line<P>(window->pen_h, window->pen_v, x, y);
  window->pen_h = x;
  window->pen_v = y;
}

template <class P>
void Draw_h_line(int x0, int x1, int y) {
  if (x1 < x0) return;
  Fill_row<P>(current_window_ptr, x0, x1, y);
  Update_t3d_screen_box(x0, y);
  Update_t3d_screen_box(x1, y);
}

template <class P>
void Draw_span(int x0, int x1, int y, float r, float g, float b) {
  backend_window* window = current_window_ptr;
  if (x0 > x1 || y < 0 || y > window->height - 1) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, window->width - 1);
  float n = x1 == x0 ? 1.0f : float(x1 - x0);
  float red = window->red, green = window->green, blue = window->blue;
  float red_step = (r - red) / n, green_step = (g - green) / n, blue_step = (b - blue) / n;
  typename P::element* row = Row<P>(window, y);
  for (int32_t x = x0; x <= x1; x++) {
    row[x] = P::Value(red, green, blue);
    red += red_step;
    green += green_step;
    blue += blue_step;
  }
  window->red = r;
  window->green = g;
  window->blue = b;
  window->packed_color = Packed_color(r, g, b);
  window->pixel_color = P::Value(r, g, b);
  Update_t3d_screen_box(x0, y);
  Update_t3d_screen_box(x1, y);
}

template <class P>
void Draw_rect(int x0, int y0, int x1, int y1) {
  const backend_window* window = current_window_ptr;
  int32_t top = std::max(std::min(y0, y1), 0), bottom = std::min(std::max(y0, y1), window->height - 1);
  for (int32_t y = top; y <= bottom; y++) Fill_row<P>(window, std::min(x0, x1), std::max(x0, x1), y);
  Update_t3d_screen_box(x0, y0);
  Update_t3d_screen_box(x1, y1);
}

template <class P>
void Draw_pixel(int x, int y) {
  const backend_window* window = current_window_ptr;
  if (x < 0 || x > window->width - 1 || y < 0 || y > window->height - 1) return;
  Row<P>(window, y)[x] = typename P::element(window->pixel_color);
  Update_t3d_screen_box(x, y);
}

template <class P>
void Clear_window() {
  backend_window* window = current_window_ptr;
  int32_t x0, y0, x1, y1;
  Clear_t3d_window_screen_box(x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; y++) Fill_row<P>(window, x0, x1, y);
  Clear_z_buffer(window);
}

}  // namespace

void Set_t3d_color8(float r, float g, float b) { Set_color<t3d_pixel8>(r, g, b); }
void Set_t3d_color16(float r, float g, float b) { Set_color<t3d_pixel16>(r, g, b); }
void Set_t3d_color(float r, float g, float b) { Set_color<t3d_pixel32>(r, g, b); }

void T3D_Move_to(int x, int y) {
  current_window_ptr->pen_h = x;
  current_window_ptr->pen_v = y;
}

void T3D_Draw_to8(int x, int y) { Draw_to<t3d_pixel8>(x, y); }
void T3D_Draw_to16(int x, int y) { Draw_to<t3d_pixel16>(x, y); }
void T3D_Draw_to24(int x, int y) { Draw_to<t3d_pixel32>(x, y); }

void Draw_t3d_line8(int x0, int y0, int x1, int y1) { Draw_line<t3d_pixel8>(x0, y0, x1, y1); }
void Draw_t3d_line16(int x0, int y0, int x1, int y1) { Draw_line<t3d_pixel16>(x0, y0, x1, y1); }
void Draw_t3d_line24(int x0, int y0, int x1, int y1) { Draw_line<t3d_pixel32>(x0, y0, x1, y1); }

void Draw_t3d_h_line8(int x0, int x1, int y) { Draw_h_line<t3d_pixel8>(x0, x1, y); }
void Draw_t3d_h_line16(int x0, int x1, int y) { Draw_h_line<t3d_pixel16>(x0, x1, y); }
void Draw_t3d_h_line24(int x0, int x1, int y) { Draw_h_line<t3d_pixel32>(x0, x1, y); }

void Draw_t3d_span8(int x0, int x1, int y, float r, float g, float b) { Draw_span<t3d_pixel8>(x0, x1, y, r, g, b); }
void Draw_t3d_span16(int x0, int x1, int y, float r, float g, float b) {
  Draw_span<t3d_pixel16>(x0, x1, y, r, g, b);
}
void Draw_t3d_span24(int x0, int x1, int y, float r, float g, float b) {
  Draw_span<t3d_pixel32>(x0, x1, y, r, g, b);
}

void Draw_t3d_rect8(int x0, int y0, int x1, int y1) { Draw_rect<t3d_pixel8>(x0, y0, x1, y1); }
void Draw_t3d_rect16(int x0, int y0, int x1, int y1) { Draw_rect<t3d_pixel16>(x0, y0, x1, y1); }
void Draw_t3d_rect24(int x0, int y0, int x1, int y1) { Draw_rect<t3d_pixel32>(x0, y0, x1, y1); }

void Draw_t3d_pixel8(int x, int y) { Draw_pixel<t3d_pixel8>(x, y); }
void Draw_t3d_pixel16(int x, int y) { Draw_pixel<t3d_pixel16>(x, y); }
void Draw_t3d_pixel24(int x, int y) { Draw_pixel<t3d_pixel32>(x, y); }

void Clear_t3d_window8() { Clear_window<t3d_pixel8>(); }
void Clear_t3d_window16() { Clear_window<t3d_pixel16>(); }
void Clear_t3d_window24() { Clear_window<t3d_pixel32>(); }
