// Z points, lines and thick lines.
#include "render/z_lines.h"

#include <cmath>

#include "render/backend.h"
#include "render/video_settings.h"
#include "foundation/errors.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_clipping.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "render/z_screen_clip.h"
#include "render/z_walk.h"

namespace {

void Bad_case(const char* what, int value) { OVError(kErrBadCase, 0, __FILE__, __LINE__, "%s %d", what, value); }

color_type Lerp(color_type a, color_type b, float t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// The colour a line vertex is drawn from: its own, or the list's for a flat list.
color_type Line_color(const z_vertex_list_type* list, const z_vertex_type* v) {
  return list->kind == flat_z_list ? list->color : v->color;
}

// Draws one point when it is strictly nearer than the stored depth.
void Draw_z_point(const z_vertex_type* v) {
  vector_type p = v->position;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.x <= -1.0f || p.y <= -1.0f) return;
  if (p.x >= 2e9f || p.y >= 2e9f) return;
  int32_t h = static_cast<int32_t>(p.x), row = static_cast<int32_t>(p.y);
  if (!Z_pixel_in_buffers(h, row)) return;
  float* stored = Index_z_buffer(z_buffer_ptr, h, row);
  if (!(p.z < *stored)) return;
  backend.Set_color(v->color.red, v->color.green, v->color.blue);
  Draw_pixel({h, row});
  *stored = p.z;
}

// Grows the touched boxes by every vertex of the list.
void Update_boxes(const z_vertex_list_type* list) {
  for (const z_vertex_type* v = list->first; v; v = v->next) Update_z_walk_boxes(v->position);
}

// The depth of the segment from a to b (length pixels long on the screen) beyond pixels past a: 1 / depth runs
// linearly along the screen when both ends lie before the eye, the depth itself otherwise. a's own depth where
// the line would pass the eye plane before it gets there.
float Depth_beyond(vector_type a, vector_type b, float length, float beyond) {
  if (beyond == 0.0f || length == 0.0f) return a.z;
  const float f = beyond / length;
  if (!(a.z > 0.0f && b.z > 0.0f)) return a.z + (a.z - b.z) * f;
  const float inverse = 1.0f / a.z + (1.0f / a.z - 1.0f / b.z) * f;
  return inverse > 0.0f ? 1.0f / inverse : a.z;
}

// Begins the thick segment's quadrilateral and gives its corners.
void Feed_thick_segment(const z_vertex_list_type* list, const z_vertex_type* a, const z_vertex_type* b, float width) {
  vector_type corners[4];
  Thick_segment_corners(a->position, b->position, width, !a->cut, !b->cut, corners);
  Begin_z_polygon();
  switch (list->kind) {
    case flat_z_list:
      for (const vector_type& corner : corners) Add_z_vertex(&corner);
      return;
    case gouraud_z_list:
      Set_z_color(&a->color);
      Add_z_vertex(&corners[0]);
      Add_z_vertex(&corners[1]);
      Set_z_color(&b->color);
      Add_z_vertex(&corners[2]);
      Add_z_vertex(&corners[3]);
      return;
    case phong_z_list:
      break;
  }
  Bad_case("line kind", list->kind);
}

// The screen box thick lines are cut to: the projection's, or the z-buffer's without one.
screen_box_type Thick_line_box() {
  if (current_projection_ptr) return current_projection_ptr->screen_box;
  return {0, 0, z_buffer_ptr->size.h, z_buffer_ptr->size.v};
}

}  // namespace

void Draw_z_points() {
  if (use_z_hardware) {
    backend.Draw_3d_points();
    return;
  }
  if (!z_point_list) return;
  if (z_clipping_enabled) Clip_and_project_z_point(z_point_list, current_viewport_ptr, current_projection_ptr);
  for (z_vertex_type* v = z_point_list->first; v; v = v->next) {
    Update_z_screen_boxes(v->position);
    Draw_z_point(v);
  }
  Free_z_vertex_lists(&z_point_list);
}

void Draw_z_line() {
  if (use_z_hardware) {
    backend.Draw_3d_line();
    return;
  }
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  for (z_vertex_list_type* list = z_line_list; list; list = list->next) {
    Update_boxes(list);
    for (z_vertex_type* a = list->first; a && a->next; a = a->next) {
      if (z_buffer_mode == flat_z_mode) backend.Set_color(list->color.red, list->color.green, list->color.blue);
      else if (z_buffer_mode != gouraud_z_mode) Bad_case("z mode", z_buffer_mode);
      Draw_z_segment(list, a, a->next);
    }
  }
  Free_z_vertex_lists(&z_line_list);
}

// Each pixel of the walk passes when its depth is at most the stored one (and, under the parity modes, its
// parity byte is 0); under set_parity every pixel of the walk toggles its byte.
void Draw_z_segment(z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b) {
  z_walk_type walk;
  if (!z_buffer_ptr || !Start_z_walk(a->position, b->position, &walk)) return;
  parity_mode_type mode = Checked_parity_mode();
  bool gouraud = z_buffer_mode == gouraud_z_mode;
  z_walk_depths_type depths = Walk_depths(walk, a->position.z, b->position.z);
  color_type ca = Line_color(list, a), cb = Line_color(list, b);
  color_type c = Lerp(ca, cb, walk.t_start), c_end = Lerp(ca, cb, walk.t_end);
  float inverse = walk.major == 0 ? 0.0f : 1.0f / static_cast<float>(walk.major);
  color_type dc = {(c_end.red - c.red) * inverse, (c_end.green - c.green) * inverse, (c_end.blue - c.blue) * inverse};
  int32_t i = 0;
  Walk_z_segment(walk, [&](int32_t h, int32_t v) {
    float z = depths.At(i++);
    if (Z_pixel_in_buffers(h, v)) {
      float* stored = Index_z_buffer(z_buffer_ptr, h, v);
      uint8_t* parity = mode == no_parity ? nullptr : Index_parity_buffer(parity_buffer_ptr, h, v);
      if (z <= *stored && (!parity || *parity == 0)) {
        if (gouraud) backend.Set_color(c.red, c.green, c.blue);
        Draw_pixel({h, v});
        *stored = z;
      }
      if (mode == set_parity) *parity = *parity ? 0 : 1;
    }
    c = {c.red + dc.red, c.green + dc.green, c.blue + dc.blue};
  });
}

void Thick_segment_corners(vector_type a, vector_type b, float width, bool cap_a, bool cap_b,
                           vector_type corners[4]) {
  vector2_type d = Normalize2({b.x - a.x, b.y - a.y});
  if (d.x == 0.0f && d.y == 0.0f) d = {1.0f, 0.0f};
  vector2_type s = Scale2(d, width);
  vector2_type p = {s.y, -s.x};
  vector2_type sa = cap_a ? s : vector2_type{0.0f, 0.0f}, sb = cap_b ? s : vector2_type{0.0f, 0.0f};
  const float length = std::hypot(b.x - a.x, b.y - a.y);
  const float za = Depth_beyond(a, b, length, cap_a ? width : 0.0f);
  const float zb = Depth_beyond(b, a, length, cap_b ? width : 0.0f);
  corners[0] = {a.x - sa.x + p.x, a.y - sa.y + p.y, za};
  corners[1] = {a.x - sa.x - p.x, a.y - sa.y - p.y, za};
  corners[2] = {b.x + sb.x - p.x, b.y + sb.y - p.y, zb};
  corners[3] = {b.x + sb.x + p.x, b.y + sb.y + p.y, zb};
}

void Draw_z_thick_line(float width) {
  if (use_z_hardware) {
    backend.Draw_3d_thick_line(width);
    return;
  }
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  bool clipping = z_clipping_enabled;
  z_clipping_enabled = false;
  for (z_vertex_list_type* list = z_line_list; list && z_buffer_ptr; list = list->next) {
    for (z_vertex_type* a = list->first; a && a->next; a = a->next) {
      Feed_thick_segment(list, a, a->next, width);
      Clip_z_polygon_to_screen_box(z_polygon_list, Thick_line_box());
      Draw_z_polygon();
    }
  }
  z_clipping_enabled = clipping;
  Free_z_vertex_lists(&z_line_list);
}
