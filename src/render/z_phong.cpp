// Per-pixel Phong drawing of z polygons and lines.
#include "render/z_phong.h"

#include <cmath>

#include "render/backend.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_clipping.h"
#include "render/z_lines.h"
#include "render/z_pipeline.h"
#include "render/z_span.h"
#include "render/z_texels.h"
#include "render/z_walk.h"

namespace {

// The Phong values at one place: shading point, normal, texture and axes (each over the depth in polygons).
struct phong_values_type {
  vector_type point;    // shading point
  vector_type normal;   // normal
  vector_type texture;  // texture coordinates
  vector_type u_axis;   // texture tangent u
  vector_type v_axis;   // texture tangent v

  phong_values_type& operator+=(const phong_values_type& d) {
    point += d.point;
    normal += d.normal;
    texture += d.texture;
    u_axis += d.u_axis;
    v_axis += d.v_axis;
    return *this;
  }
};

phong_values_type Edge_values(const z_edge_type& e) { return {e.point, e.normal, e.texture, e.u_axis, e.v_axis}; }

// Every value times s.
phong_values_type Scaled(const phong_values_type& q, float s) {
  return {q.point * s, q.normal * s, q.texture * s, q.u_axis * s, q.v_axis * s};
}

phong_values_type Vertex_values(const z_vertex_type& v) { return {v.point, v.normal, v.texture, v.u_axis, v.v_axis}; }

// a + (b - a) * t for every value.
phong_values_type Lerp(const phong_values_type& a, const phong_values_type& b, float t) {
  auto lerp = [t](vector_type x, vector_type y) { return x + (y - x) * t; };
  return {lerp(a.point, b.point), lerp(a.normal, b.normal), lerp(a.texture, b.texture), lerp(a.u_axis, b.u_axis),
          lerp(a.v_axis, b.v_axis)};
}

// (b - a) * s for every value.
phong_values_type Step(const phong_values_type& a, const phong_values_type& b, float s) {
  auto step = [s](vector_type x, vector_type y) { return (y - x) * s; };
  return {step(a.point, b.point), step(a.normal, b.normal), step(a.texture, b.texture), step(a.u_axis, b.u_axis),
          step(a.v_axis, b.v_axis)};
}

// Shades and draws one pixel with the values q, times its texel in a textured polygon; false when the texture
// leaves the pixel out.
bool Shade_pixel(int32_t h, int32_t v, const phong_values_type& q, bool edge) {
  vector_type view = q.point - eye_point;
  float distance = Vector_length(view);
  vector_type direction = distance > 0.0f ? view * (1.0f / distance) : zero_vector;
  color_type c = edge ? Shade_edge_point(q.point, q.normal, direction, q.texture, q.u_axis, q.v_axis, distance)
                      : Shade_point(q.point, q.normal, direction, q.texture, q.u_axis, q.v_axis, distance);
  if (!edge && z_polygon_textured && !Z_textured_color(q.texture, &c)) return false;
  backend.Set_color(c.red, c.green, c.blue);
  Draw_pixel({h, v});
  return true;
}

// One span of a Phong polygon; the values over the depth and 1 / depth are stepped, and their quotient shaded.
void Phong_span(const z_edge_type& left, const z_edge_type& right, const z_span_type& span, parity_mode_type mode) {
  float inverse = span.width == 0.0f ? 0.0f : 1.0f / span.width;
  z_span_depths_type depths(left, right, span);
  float dw = Span_step(span, left.inverse_z, right.inverse_z);
  phong_values_type d = Step(Edge_values(left), Edge_values(right), inverse);
  phong_values_type q = Edge_values(left);
  q += Step({}, d, span.offset);
  float w = left.inverse_z + dw * span.offset;
  for (int32_t h = span.first; h <= span.last; h++, w += dw, q += d) {
    float z = depths.At(left, span, h);
    if (Z_column_visible(span, h, z, mode != no_parity) && Shade_pixel(h, span.row, Scaled(q, 1.0f / w), false))
      span.depths[h] = z;
    if (mode == set_parity) Toggle_parity(&span.parity[h]);
  }
}

// The Phong walk of one segment; values are interpolated directly.
void Phong_segment(z_vertex_type* a, z_vertex_type* b, parity_mode_type mode) {
  z_walk_type walk;
  if (!z_buffer_ptr || !Start_z_walk(a->position, b->position, &walk)) return;
  z_walk_depths_type depths = Walk_depths(walk, a->position.z, b->position.z);
  phong_values_type q = Lerp(Vertex_values(*a), Vertex_values(*b), walk.t_start);
  phong_values_type q_end = Lerp(Vertex_values(*a), Vertex_values(*b), walk.t_end);
  float inverse = walk.major == 0 ? 0.0f : 1.0f / static_cast<float>(walk.major);
  phong_values_type d = Step(q, q_end, inverse);
  int32_t i = 0;
  Walk_z_segment(walk, [&](int32_t h, int32_t v) {
    float z = depths.At(i++);
    if (Z_pixel_in_buffers(h, v)) {
      float* stored = Index_z_buffer(z_buffer_ptr, h, v);
      uint8_t* parity = mode == no_parity ? nullptr : Index_parity_buffer(parity_buffer_ptr, h, v);
      if (z <= *stored && (!parity || *parity == 0)) {
        Shade_pixel(h, v, q, true);
        *stored = z;
      }
      if (mode == set_parity) Toggle_parity(parity);
    }
    q += d;
  });
}

}  // namespace

void Phong_z_polygon() {
  Scan_z_edge_table([](int32_t row) {
    parity_mode_type mode = Checked_parity_mode();
    For_each_z_span(row, [mode](const z_edge_type& left, const z_edge_type& right, const z_span_type& span) {
      Phong_span(left, right, span, mode);
    });
    Update_window();
  });
}

void Phong_z_line() {
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  for (z_vertex_list_type* list = z_line_list; list; list = list->next) {
    for (z_vertex_type* v = list->first; v; v = v->next) Update_z_walk_boxes(v->position);
    for (z_vertex_type* a = list->first; a && a->next; a = a->next) {
      parity_mode_type mode = Checked_parity_mode();
      if (mode == not_parity) Phong_shade_not_parity_line(a, a->next);
      else Phong_segment(a, a->next, mode);
    }
  }
  Free_z_vertex_lists(&z_line_list);
}

void Phong_shade_not_parity_line(z_vertex_type* a, z_vertex_type* b) { Phong_segment(a, b, not_parity); }

// A point set of a Phong surface is drawn as plain points.
void Phong_z_points() {
  Draw_z_points();
}

void Phong_z_thick_line(float) { Phong_z_line(); }
