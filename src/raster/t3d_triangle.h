// The software rasteriser's triangle filling, written once for every pixel format and shading: vertex
// ordering, edge pairing, and scanlines drawn left to right in runs of 8 pixels with one perspective division
// per run.
//
// Scanline rows and columns follow the setup: the scanlines lie at the whole y in [top y, bottom y), each drawn
// on the row above, and a scanline covers the columns from floor(left x) up to, not including, floor(right x),
// both found exactly (z_sample_edges.h), so that triangles sharing edges and vertices draw each pixel once.
// Values are taken at each pixel's sample, x = column + 1. Rows outside 0..height - 1 and columns outside
// 0..width - 1 are not written, and triangles of zero area or with values that are not finite are skipped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "render/backend_window.h"
#include "raster/t3d_boxes.h"
#include "raster/t3d_depth.h"
#include "raster/t3d_gradient.h"

// Where a filler draws: the current window's frame and depth buffers.
template <class P>
struct t3d_target_type {
  const backend_window* window;  // the window, for its size and depth mapping
  typename P::element* frame;    // pixel (0, 0)
  uint32_t* depth;               // depth entry of pixel (0, 0)
};

template <class P>
t3d_target_type<P> T3d_target(const backend_window* window) {
  return {window, static_cast<typename P::element*>(window->frame_buffer), window->z_origin};
}

namespace t3d_fill {

// Interpolation state along a scanline: z and the quantities, with 1/z and the quantities over z.
template <int N>
struct span_values_type {
  float over_z[N];   // 1/z, then each quantity over z
  float value[N];    // z, then each quantity
};

// z and the quantities from the over-z values.
template <int N>
void Recover(span_values_type<N>& v) {
  v.value[0] = 1.0f / v.over_z[0];
  for (int k = 1; k < N; k++) v.value[k] = v.over_z[k] * v.value[0];
}

// Draws count pixels from column x on one row, the values growing by step per pixel. A pixel in the window
// whose depth passes goes to shade(pixel, depth entry, mapped depth, quantities).
template <class P, int N, class Shade>
void Draw_pixels(const t3d_target_type<P>& target, int32_t row, int64_t x, int64_t count, float* value,
                 const float* step, Shade& shade) {
  const backend_window& window = *target.window;
  typename P::element* pixels = target.frame + ptrdiff_t(row) * window.frame_stride;
  uint32_t* entries = target.depth + ptrdiff_t(row) * window.z_stride;
  for (int64_t i = 0; i < count; i++, x++) {
    if (x >= 0 && x < window.width) {
      uint32_t depth = Z_buffer_depth(window, value[0]);
      if (depth < entries[x]) shade(pixels + x, entries + x, depth, value + 1);
    }
    for (int k = 0; k < N; k++) value[k] += step[k];
  }
}

// One scanline of w pixels from column xs, edge p on its left: the values start from p's, moved to the first
// pixel's sample.
template <class P, t3d_values_type V, class Shade>
void Draw_scanline(const t3d_target_type<P>& target, const t3d_edge_type<V>& p, const t3d_gradients_type<V>& g,
                   int64_t xs, int64_t w, Shade& shade) {
  constexpr int N = T3d_value_count(V);
  int64_t width = target.window->width;
  if (w <= 0 || xs + w <= 0 || xs >= width) return;
  int64_t skipped = xs < 0 ? -xs / 8 * 8 : 0;  // whole runs left of the window
  int64_t x = xs + skipped, left = w - skipped;
  span_values_type<N> s;
  float lead = float(x + 1) - p.x;
  for (int k = 0; k < N; k++) s.over_z[k] = p.value[k] + lead * g.d_dx[k];
  Recover(s);
  for (; left > 8 && x < width; left -= 8, x += 8) {
    span_values_type<N> end;
    for (int k = 0; k < N; k++) end.over_z[k] = s.over_z[k] + 8 * g.d_dx[k];
    Recover(end);
    float step[N];
    for (int k = 0; k < N; k++) step[k] = 0.125f * (end.value[k] - s.value[k]);
    Draw_pixels<P, N>(target, p.row, x, 8, s.value, step, shade);
    s = end;
  }
  if (x >= width) return;
  span_values_type<N> last;
  for (int k = 0; k < N; k++) last.over_z[k] = s.over_z[k] + float(left - 1) * g.d_dx[k];
  Recover(last);
  float step[N] = {};
  if (left > 1) {
    for (int k = 0; k < N; k++) step[k] = (last.value[k] - s.value[k]) / float(left - 1);
  }
  Draw_pixels<P, N>(target, p.row, x, left, s.value, step, shade);
}

// The scanlines of one half of a triangle: as many as the edge `counted` has. Edges p and q are the pair,
// p taken as the left one until a scanline shows the opposite. Both edges step after each scanline.
template <class P, t3d_values_type V, class Shade>
void Draw_half(const t3d_target_type<P>& target, t3d_edge_type<V>* p, t3d_edge_type<V>* q,
               const t3d_edge_type<V>& counted, const t3d_gradients_type<V>& g, Shade& shade) {
  int32_t scanlines = counted.height;
  int32_t skip = std::min(scanlines, std::max(0, -1 - p->row));
  if (skip > 0) p->Step(skip), q->Step(skip), scanlines -= skip;
  for (; scanlines > 0 && p->row < target.window->height; scanlines--) {
    int64_t xs = p->sample.column, w = q->sample.column - xs;
    if (w < 0) {
      std::swap(p, q);
      w = -w;
      xs = p->sample.column;
    }
    if (p->row >= 0) Draw_scanline<P, V>(target, *p, g, xs, w, shade);
    p->Step(), q->Step();
  }
}

// The ratio of an edge's width to its scanlines, the largest double for an edge without scanlines.
template <t3d_values_type V>
double Slope_guess(const t3d_edge_type<V>& edge) {
  return edge.height > 0 ? double(edge.width) / double(edge.height) : std::numeric_limits<double>::max();
}

// Top, middle and bottom of three y values, with the strict comparisons of the vertex-order table.
inline void Order_by_y(float y0, float y1, float y2, int* order) {
  auto set = [order](int top, int middle, int bottom) { order[0] = top, order[1] = middle, order[2] = bottom; };
  if (y0 < y1) {
    if (y2 < y0) set(2, 0, 1);
    else if (y1 < y2) set(0, 1, 2);
    else set(0, 2, 1);
  } else {
    if (y2 < y1) set(2, 1, 0);
    else if (y0 < y2) set(1, 0, 2);
    else set(1, 2, 0);
  }
}

inline bool Finite_vertex(const z_vertex_type* v) {
  return std::isfinite(v->position.x) && std::isfinite(v->position.y) && std::isfinite(v->position.z);
}

}  // namespace t3d_fill

// Fills one triangle: its three vertices go into the current dirty box, then its two halves are drawn.
template <class P, t3d_values_type V, class Shade>
void Fill_t3d_triangle(const t3d_target_type<P>& target, z_vertex_type* const* vertices, t3d_texel_scale_type scale,
                       Shade& shade) {
  using edge = t3d_edge_type<V>;
  if (!std::all_of(vertices, vertices + 3, t3d_fill::Finite_vertex)) return;
  t3d_gradients_type<V> g(vertices, scale);
  if (!g.Finite()) return;
  for (int i = 0; i < 3; i++) {
    Update_t3d_screen_box(T3d_screen_int(vertices[i]->position.x, std::trunc),
                          T3d_screen_int(vertices[i]->position.y, std::trunc));
  }
  int order[3];
  t3d_fill::Order_by_y(vertices[0]->position.y, vertices[1]->position.y, vertices[2]->position.y, order);
  // The first scanline lies on the row above the top vertex's first whole y (as snapped): the box takes it in
  // too, so that the next clear erases it.
  const vector_type& top = vertices[order[0]]->position;
  Update_t3d_screen_box(T3d_screen_int(top.x, std::trunc), int32_t(Ceil_pixel(Subpixel(top.y)) - 1));
  edge longest(vertices, order[0], order[2], g), upper(vertices, order[0], order[1], g);
  edge lower(vertices, order[1], order[2], g);
  bool middle_left = upper.height > 0 ? double(upper.width) / double(upper.height) < t3d_fill::Slope_guess(longest)
                                      : longest.x > lower.x;
  if (middle_left) {
    t3d_fill::Draw_half<P, V>(target, &upper, &longest, upper, g, shade);
    t3d_fill::Draw_half<P, V>(target, &lower, &longest, lower, g, shade);
  } else {
    t3d_fill::Draw_half<P, V>(target, &longest, &upper, upper, g, shade);
    t3d_fill::Draw_half<P, V>(target, &longest, &lower, lower, g, shade);
  }
}
