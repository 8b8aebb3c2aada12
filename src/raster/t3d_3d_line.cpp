// The software rasteriser's depth-tested 3-D lines, one per pixel format: each pending line is walked with the
// midpoint algorithm of the 2-D lines, its depth interpolated through 1/z one step behind the position, and
// its colour taken from the list or interpolated between the ends.
//
// The walk starts at the rounded-up start end and runs to the rounded-up other end along the major axis;
// the counts that steer the minor steps and the interpolation are the differences of the truncated ends.
// Pixels outside the window are not written.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "raster/t3d_3d.h"
#include "raster/t3d_boxes.h"
#include "raster/t3d_depth.h"
#include "raster/t3d_gradient.h"
#include "raster/t3d_pixels.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_pipeline.h"

namespace {

// The walk of one line.
struct line_3d_walk_type {
  bool x_major;              // the walk runs along x
  int minor_step;            // +1 or -1 on a minor step
  int64_t d_major, d_minor;  // the counts along each axis
  const z_vertex_type* from;  // the end the walk starts at
  const z_vertex_type* to;    // the other end
};

// A walk coordinate for the dirty box, kept within +-1e9 as the screen coordinates are.
int32_t Box_coordinate(int64_t coordinate) { return int32_t(std::clamp<int64_t>(coordinate, -1000000000, 1000000000)); }

float Slope(float dx, float dy) {
  if (dx != 0) return dy / dx;
  if (dy == 0) return std::numeric_limits<float>::quiet_NaN();
  return dy > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// The case of the line's slope: above 1 along y with x growing; 0 to 1 along x with y growing; -1 to 0 along
// x with y shrinking; the rest (-1 and below, single points) along y with x shrinking. The walk starts at the
// end with the smaller walk coordinate, the first end on a tie.
line_3d_walk_type Line_3d_walk(const z_vertex_type* v0, const z_vertex_type* v1) {
  const vector_type &p0 = v0->position, &p1 = v1->position;
  int64_t dx = std::llabs(int64_t(T3d_screen_int(p0.x, std::trunc)) - T3d_screen_int(p1.x, std::trunc));
  int64_t dy = std::llabs(int64_t(T3d_screen_int(p0.y, std::trunc)) - T3d_screen_int(p1.y, std::trunc));
  float slope = Slope(p1.x - p0.x, p1.y - p0.y);
  bool x_major = slope > 0 ? slope <= 1 : slope > -1;
  int minor_step = slope > 0 ? 1 : -1;
  bool second_first = x_major ? p1.x < p0.x : p1.y < p0.y;
  return {x_major, minor_step, x_major ? dx : dy, x_major ? dy : dx, second_first ? v1 : v0, second_first ? v0 : v1};
}

// The pixel value of a colour, the depth of a pixel, and the test and write of one pixel.
template <class P>
struct line_pen_type {
  const backend_window* window;
  void Plot(int64_t x, int64_t y, float z, typename P::element value) const {
    if (x < 0 || y < 0 || x >= window->width || y >= window->height) return;
    uint32_t* entry = window->z_origin + ptrdiff_t(y) * window->z_stride + x;
    uint32_t depth = Z_buffer_depth(*window, z);
    if (depth >= *entry) return;
    *entry = depth;
    static_cast<typename P::element*>(window->frame_buffer)[ptrdiff_t(y) * window->frame_stride + x] = value;
  }
};

template <class P>
void Draw_line_3d(const line_pen_type<P>& pen, const line_3d_walk_type& walk, const color_type* flat) {
  const vector_type &s = walk.from->position, &e = walk.to->position;
  int64_t x = T3d_screen_int(s.x, std::ceil), y = T3d_screen_int(s.y, std::ceil);
  int64_t& major = walk.x_major ? x : y;
  int64_t& minor = walk.x_major ? y : x;
  int64_t end = T3d_screen_int(walk.x_major ? e.x : e.y, std::ceil);
  float n = float(walk.d_major);
  float over_z = 1.0f / s.z, over_z_step = walk.d_major == 0 ? 0.0f : (s.z - e.z) / (s.z * e.z * n);
  color_type c = flat ? *flat : walk.from->color, c_step = {0, 0, 0};
  if (!flat && walk.d_major != 0) {
    const color_type &a = walk.from->color, &b = walk.to->color;
    c_step = {(b.red - a.red) / n, (b.green - a.green) / n, (b.blue - a.blue) / n};
  }
  auto value = [&] { return P::Value(c.red, c.green, c.blue); };
  typename P::element flat_value = value();
  pen.Plot(x, y, s.z, flat_value);
  Update_t3d_screen_box(int32_t(x), int32_t(y));
  Update_t3d_screen_box(T3d_screen_int(e.x, std::ceil), T3d_screen_int(e.y, std::ceil));
  int64_t last = std::min<int64_t>(end, walk.x_major ? pen.window->width : pen.window->height);
  int64_t d = 2 * walk.d_minor - walk.d_major;
  if (major < -1 && major < last && walk.d_major > 0) {
    // Steps before the window are taken at once: the walk resumes one step before its first visible pixel.
    int64_t k = std::min(last, int64_t(-1)) - major;
    __int128 twice_major = 2 * __int128(walk.d_major);
    int64_t m = std::min<int64_t>(k, int64_t((2 * __int128(walk.d_minor) * k + walk.d_major) / twice_major));
    d = int64_t(2 * __int128(walk.d_minor) * (k + 1) - walk.d_major - twice_major * m);
    major += k, minor += walk.minor_step * m;
    over_z += float(k) * over_z_step;
    c = {c.red + float(k) * c_step.red, c.green + float(k) * c_step.green, c.blue + float(k) * c_step.blue};
  }
  while (major < last) {
    major++;
    if (d >= 0) {
      minor += walk.minor_step;
      d += 2 * (walk.d_minor - walk.d_major);
    } else {
      d += 2 * walk.d_minor;
    }
    c = {c.red + c_step.red, c.green + c_step.green, c.blue + c_step.blue};
    pen.Plot(x, y, 1.0f / over_z, flat ? flat_value : value());
    over_z += over_z_step;
  }
  // The counts come from the truncated ends and the walk from the rounded-up ones, so the walk can pass the end
  // pixel on its minor axis: its last pixel goes into the box as well, which then holds every pixel it drew.
  Update_t3d_screen_box(Box_coordinate(x), Box_coordinate(y));
}

bool Finite_position(const z_vertex_type* v) {
  return std::isfinite(v->position.x) && std::isfinite(v->position.y) && std::isfinite(v->position.z);
}

template <class P>
void Draw_lines() {
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  line_pen_type<P> pen{current_window_ptr};
  bool per_vertex = z_line_list->kind == gouraud_z_list;
  for (z_vertex_list_type* list = z_line_list; list; list = list->next) {
    if (!list->first || !Finite_position(list->first) || !Finite_position(list->last)) continue;
    Draw_line_3d(pen, Line_3d_walk(list->first, list->last), per_vertex ? nullptr : &list->color);
  }
  Free_z_vertex_lists(&z_line_list);
}

}  // namespace

void Draw_t3d_3d_line8() { Draw_lines<t3d_pixel8>(); }
void Draw_t3d_3d_line16() { Draw_lines<t3d_pixel16>(); }
void Draw_t3d_3d_line24() { Draw_lines<t3d_pixel32>(); }
