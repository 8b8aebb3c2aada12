// Z polygon scan conversion: preparation, the edge table and the flat and Gouraud scans.
#include "render/z_scan.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "render/backend.h"
#include "render/video_settings.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_span.h"
#include "render/z_texels.h"
#include "render/z_triangles.h"

z_vertex_list_kind_type z_polygon_kind = flat_z_list;
bool z_polygon_textured = false;

namespace {

z_edge_type* New_z_edge() {
  if (z_edge_type* edge = z_edge_free_list) {
    z_edge_free_list = edge->next;
    return edge;
  }
  auto* edge = static_cast<z_edge_type*>(OVMalloc(sizeof(z_edge_type)));
  Check_allocation(edge, __FILE__, __LINE__);
  return edge;
}

void Pool_z_edge(z_edge_type* edge) {
  edge->next = z_edge_free_list;
  z_edge_free_list = edge;
}

bool Finite(vector_type p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

color_type Color_sum(color_type a, color_type b, float s) {
  return {a.red + b.red * s, a.green + b.green * s, a.blue + b.blue * s};
}

color_type Color_difference(color_type b, color_type a) {
  return {b.red - a.red, b.green - a.green, b.blue - a.blue};
}

// 1 / depth of a projected vertex; a depth of 0 counts as 1, as in the projection.
float Inverse_depth(const z_vertex_type* v) { return v->position.z == 0.0f ? 1.0f : 1.0f / v->position.z; }

// The change of 1 / depth per pixel across and down the screen (0 for a list without area), from the
// vertices v0, vi, vi+1 that span the largest triangle: the polygon is flat, so any such three give it.
vector2_type Inverse_depth_gradient(const z_vertex_list_type* list) {
  const z_vertex_type* a = list->first;
  double best = 0.0;
  vector2_type gradient{0.0f, 0.0f};
  for (const z_vertex_type* b = a ? a->next : nullptr; b && b->next; b = b->next) {
    const vector_type &p0 = a->position, &p1 = b->position, &p2 = b->next->position;
    double x1 = p1.x - p0.x, y1 = p1.y - p0.y, x2 = p2.x - p0.x, y2 = p2.y - p0.y;
    double area = x1 * y2 - x2 * y1;
    if (!(std::fabs(area) > best)) continue;
    best = std::fabs(area);
    double w1 = 1.0 / p1.z - 1.0 / p0.z, w2 = 1.0 / p2.z - 1.0 / p0.z;
    gradient = {float((w1 * y2 - w2 * y1) / area), float((w2 * x1 - w1 * x2) / area)};
  }
  return gradient;
}

// How a polygon's depth runs: linear with a vertex at or behind the eye plane, else as 1 / depth, pushed back
// when z_polygon_offset is on by as much as it changes over one pixel along its steeper axis (a line pixel
// takes its depth up to half a pixel across the line from its sample) and by the roundings of the scan: 16
// units in the last place of the nearest vertex's 1 / depth. A larger share of the depth would let lines far
// behind a face show through it where a pixel spans a small share of the depth (a narrow view of far objects).
z_depth_form_type Depth_form(const z_vertex_list_type* chain) {
  float nearest = std::numeric_limits<float>::infinity();
  for (const z_vertex_list_type* list = chain; list; list = list->next)
    for (const z_vertex_type* v = list->first; v; v = v->next) {
      if (!(v->position.z > 0.0f)) return {true, 0.0f};
      nearest = std::min(nearest, v->position.z);
    }
  if (!z_polygon_offset || !chain) return {false, 0.0f};
  vector2_type g = Inverse_depth_gradient(chain);
  return {false, std::max(std::fabs(g.x), std::fabs(g.y)) + 0x1p-20f / nearest};
}

// Orders edges by their exact column, then by x.
bool Before(const z_edge_type* a, const z_edge_type* b) {
  return a->sample.column < b->sample.column || (a->sample.column == b->sample.column && a->x < b->x);
}

// Sets a value of the edge over the depth and its step: it is va at a and vb at b, whose inverse depths are wa
// and wb.
void Set_over_depth(vector_type* value, vector_type* step, vector_type va, vector_type vb, float wa, float wb,
                    float k, float m) {
  *step = (vb * wb - va * wa) * k;
  *value = va * wa + *step * m;
}

// The edge's 1 / depth and its texture coordinates over the depth (Phong and textured polygons).
void Set_texture_edge(z_edge_type* e, const z_vertex_type* a, const z_vertex_type* b, float k, float m) {
  const float wa = Inverse_depth(a), wb = Inverse_depth(b);
  e->inverse_z_step = (wb - wa) * k;
  e->inverse_z = wa + e->inverse_z_step * m;
  Set_over_depth(&e->texture, &e->texture_step, a->texture, b->texture, wa, wb, k, m);
}

// The Phong values of an edge: 1 / depth, and every value over the depth.
void Set_phong_edge(z_edge_type* e, const z_vertex_type* a, const z_vertex_type* b, float k, float m) {
  Set_texture_edge(e, a, b, k, m);
  const float wa = Inverse_depth(a), wb = Inverse_depth(b);
  Set_over_depth(&e->normal, &e->normal_step, a->normal, b->normal, wa, wb, k, m);
  Set_over_depth(&e->u_axis, &e->u_axis_step, a->u_axis, b->u_axis, wa, wb, k, m);
  Set_over_depth(&e->v_axis, &e->v_axis_step, a->v_axis, b->v_axis, wa, wb, k, m);
  Set_over_depth(&e->point, &e->point_step, a->point, b->point, wa, wb, k, m);
}

// Merges two sorted edge chains.
z_edge_type* Merge_z_edges(z_edge_type* a, z_edge_type* b) {
  z_edge_type head{};
  z_edge_type* tail = &head;
  while (a && b) {
    z_edge_type** smaller = Before(b, a) ? &b : &a;
    tail = tail->next = *smaller;
    *smaller = (*smaller)->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

// Walks a flat span in runs of visible and hidden columns; each visible run is drawn in one line.
void Flat_span(const z_edge_type& left, const z_edge_type& right, const z_span_type& span) {
  parity_mode_type mode = Checked_parity_mode();
  bool test_parity = mode != no_parity, toggle = mode == set_parity;
  z_span_depths_type depths(left, right, span);
  float z = depths.At(left, span, span.first);
  for (int32_t h = span.first; h <= span.last;) {
    int32_t start = h;
    bool visible = Z_column_visible(span, h, z, test_parity);
    do {
      if (visible) span.depths[h] = z;
      if (toggle) Toggle_parity(&span.parity[h]);
      h++;
      z = depths.At(left, span, h);
    } while (h <= span.last && Z_column_visible(span, h, z, test_parity) == visible);
    if (visible) Draw_h_line(start, h - 1, span.row);
  }
}

// Walks a Gouraud span: each visible run starts in its first column's colour and ends, in Draw_span, with
// the colour of the column after it.
void Gouraud_span(const z_edge_type& left, const z_edge_type& right, const z_span_type& span) {
  parity_mode_type mode = Checked_parity_mode();
  bool test_parity = mode == not_parity, toggle = mode == set_parity;
  z_span_depths_type depths(left, right, span);
  float inverse = span.width == 0.0f ? 0.0f : 1.0f / span.width;
  color_type dc = Color_sum({0, 0, 0}, Color_difference(right.color, left.color), inverse);
  float z = depths.At(left, span, span.first);
  color_type c = Color_sum(left.color, dc, span.offset);
  for (int32_t h = span.first; h <= span.last;) {
    int32_t start = h;
    bool visible = Z_column_visible(span, h, z, test_parity);
    if (visible) backend.Set_color(c.red, c.green, c.blue);
    do {
      if (visible) span.depths[h] = z;
      if (visible && toggle) Toggle_parity(&span.parity[h]);
      h++;
      z = depths.At(left, span, h);
      c = Color_sum(c, dc, 1.0f);
    } while (h <= span.last && Z_column_visible(span, h, z, test_parity) == visible);
    if (visible) Draw_span(start, h - 1, span.row, c);
  }
}

// Walks a span of a textured polygon pixel by pixel: a visible pixel shows the texel at its texture coordinates
// (the edges' values over the depth divided by the interpolated 1 / depth) times its colour, which is the
// list's for a flat polygon, and keeps its depth unless the texture leaves its texel out. Parity as the flat
// and Gouraud walks keep it.
void Textured_span(const z_edge_type& left, const z_edge_type& right, const z_span_type& span) {
  parity_mode_type mode = Checked_parity_mode();
  bool flat = z_polygon_kind == flat_z_list;
  bool test_parity = flat ? mode != no_parity : mode == not_parity, toggle = mode == set_parity;
  z_span_depths_type depths(left, right, span);
  for (int32_t h = span.first; h <= span.last; h++) {
    float t = span.offset + float(h - span.first);  // columns past the left edge
    float z = depths.At(left, span, h);
    bool visible = Z_column_visible(span, h, z, test_parity);
    if (toggle && (flat || visible)) Toggle_parity(&span.parity[h]);
    if (!visible) continue;
    float f = span.width == 0.0f ? 0.0f : t / span.width;  // the part of the span from the left edge
    float w = left.inverse_z + (right.inverse_z - left.inverse_z) * f;
    vector_type over_depth = left.texture + (right.texture - left.texture) * f;
    color_type c = Color_sum(left.color, Color_difference(right.color, left.color), f);
    if (!Z_textured_color(over_depth * (1.0f / w), &c)) continue;
    span.depths[h] = z;
    backend.Set_color(c.red, c.green, c.blue);
    Draw_pixel({h, span.row});
  }
}

void Bad_kind(int kind) { OVError(kErrBadCase, 0, __FILE__, __LINE__, "kind %d", kind); }

}  // namespace

bool Z_span(int32_t row, const z_edge_type& left, const z_edge_type& right, z_span_type* span) {
  int32_t last_column = Z_buffers_limit().h;
  span->row = row;
  span->first = static_cast<int32_t>(std::clamp<int64_t>(left.sample.column, 0, last_column + 1));
  span->last = static_cast<int32_t>(std::clamp<int64_t>(right.sample.column - 1, -1, last_column));
  if (std::isnan(left.x) || std::isnan(right.x) || span->last < span->first) return false;
  span->offset = static_cast<float>(span->first) + 1.0f - left.x;
  span->width = right.x - left.x;
  span->depths = Index_z_buffer(z_buffer_ptr, 0, row);
  span->parity = parity_buffer_ptr ? Index_parity_buffer(parity_buffer_ptr, 0, row) : nullptr;
  return true;
}

float Span_step(const z_span_type& span, float a, float b) { return span.width == 0.0f ? 0.0f : (b - a) / span.width; }

void Draw_z_polygon() {
  if (use_z_hardware) {
    backend.Draw_3d_polygon();
    return;
  }
  End_z_polygon();
  if (z_polygon_textured && z_polygon_kind != phong_z_list) {
    Scan_z_edge_table([](int32_t row) { For_each_z_span(row, Textured_span); });
    return;
  }
  switch (z_buffer_mode) {
    case flat_z_mode:
      Flat_shade_polygon();
      return;
    case gouraud_z_mode:
      switch (z_polygon_kind) {
        case flat_z_list: Flat_shade_polygon(); return;
        case gouraud_z_list: Gouraud_shade_polygon(); return;
        case phong_z_list: return;
      }
      Bad_kind(z_polygon_kind);
      return;
  }
  Bad_kind(z_buffer_mode);
}

void End_z_polygon() {
  Prep_z_polygon();
  Empty_z_edge_table();
  z_polygon_textured = z_polygon_list && z_polygon_list->textured && Z_texture_shown();
  z_depth_form_type form = Depth_form(z_polygon_list);
  for (z_vertex_list_type* list = z_polygon_list; list; list = list->next)
    for (z_vertex_type* v = list->first; v; v = v->next) Add_z_edge(list, v, v->next ? v->next : list->first, form);
  if (y_min < y_max)
    for (int32_t row = y_min; row <= y_max; row++) Sort_z_edges(Index_z_edge_table(z_edge_table_ptr, row));
  if (z_polygon_list) z_polygon_kind = z_polygon_list->kind;
  Free_z_vertex_lists(&z_polygon_list);
}

void Prep_z_polygon() {
  if (!z_polygon_list) return;
  Remove_z_holes(z_polygon_list, &z_hole_list);
  if (z_clipping_enabled) Clip_and_project_z_polygon(z_polygon_list, current_viewport_ptr, current_projection_ptr);
  if (z_buffer_mode != flat_z_mode) Convexify_z_polygons(z_polygon_list);
  if (z_polygon_list->kind == flat_z_list) {
    const color_type& c = z_polygon_list->color;
    backend.Set_color(c.red, c.green, c.blue);
  }
}

// Edges with a non-finite end add nothing; rows are clamped to the table before any is indexed.
void Add_z_edge(z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b, z_depth_form_type form) {
  Update_z_screen_boxes(a->position);
  if (!z_edge_table_ptr || !z_buffer_ptr || !Finite(a->position) || !Finite(b->position)) return;
  int64_t ay = Subpixel(a->position.y), by = Subpixel(b->position.y);
  if (ay > by) {
    std::swap(a, b);
    std::swap(ay, by);
  }
  // The rows whose sample i + 1 lies in (a.y, b.y].
  int64_t first = std::max<int64_t>(Floor_pixel(ay), 0);
  int64_t last = std::min<int64_t>(Floor_pixel(by) - 1, Z_buffers_limit().v);
  if (last < first) return;
  float k = 1.0f / (b->position.y - a->position.y);
  float m = static_cast<float>(first) - a->position.y + 1.0f;
  z_edge_type* e = New_z_edge();
  e->sample = Sample_edge(Subpixel(a->position.x), ay, Subpixel(b->position.x), by, first + 1);
  e->x_step = (b->position.x - a->position.x) * k;
  e->x = a->position.x + e->x_step * m;
  float da = form.linear ? a->position.z : 1.0f / a->position.z;
  float db = form.linear ? b->position.z : 1.0f / b->position.z;
  e->depth_step = (db - da) * k;
  e->first_depth = e->depth = da + e->depth_step * m;
  e->first_row = static_cast<int32_t>(first);
  e->linear_depth = form.linear;
  e->depth_offset = form.offset;
  if (list->kind == gouraud_z_list) {
    e->color_step = Color_sum({0, 0, 0}, Color_difference(b->color, a->color), k);
    e->color = Color_sum(a->color, e->color_step, m);
  } else if (list->kind == phong_z_list) {
    Set_phong_edge(e, a, b, k, m);
  } else if (z_polygon_textured) {
    e->color = list->color;
    e->color_step = {0, 0, 0};
  }
  if (z_polygon_textured && list->kind != phong_z_list) Set_texture_edge(e, a, b, k, m);
  e->last_row = static_cast<int32_t>(last);
  z_edge_type** head = Index_z_edge_table(z_edge_table_ptr, static_cast<int32_t>(first));
  e->next = *head;
  *head = e;
  y_min = std::min(y_min, static_cast<int32_t>(first));
  y_max = std::max(y_max, static_cast<int32_t>(last));
}

// A chain already in order (the usual case from one row to the next) is left as it is.
void Sort_z_edges(z_edge_type** chain) {
  z_edge_type* head = *chain;
  z_edge_type* e = head;
  while (e && e->next && !Before(e->next, e)) e = e->next;
  if (!e || !e->next) return;
  z_edge_type* slow = head;
  for (z_edge_type* fast = head->next; fast && fast->next; fast = fast->next->next) slow = slow->next;
  z_edge_type* second = slow->next;
  slow->next = nullptr;
  Sort_z_edges(&head);
  Sort_z_edges(&second);
  *chain = Merge_z_edges(head, second);
}

void Flat_shade_polygon() {
  Scan_z_edge_table([](int32_t row) { For_each_z_span(row, Flat_span); });
}

void Gouraud_shade_polygon() {
  Scan_z_edge_table([](int32_t row) { For_each_z_span(row, Gouraud_span); });
}

void Activate_z_edges(int32_t row) {
  z_edge_type** head = Index_z_edge_table(z_edge_table_ptr, row);
  if (z_edge_type* chain = *head) {
    z_edge_type* tail = chain;
    while (tail->next) tail = tail->next;
    tail->next = z_active_edge_list;
    z_active_edge_list = chain;
    *head = nullptr;
  }
  Sort_z_edges(&z_active_edge_list);
}

void Advance_z_edges(int32_t row) {
  for (z_edge_type** link = &z_active_edge_list; *link;) {
    z_edge_type* e = *link;
    if (e->last_row == row) {
      *link = e->next;
      Pool_z_edge(e);
      continue;
    }
    e->sample.Step();
    e->x += e->x_step;
    e->depth = e->first_depth + e->depth_step * static_cast<float>(row + 1 - e->first_row);
    if (z_polygon_textured && z_polygon_kind != phong_z_list) {
      e->inverse_z += e->inverse_z_step;
      e->texture += e->texture_step;
    }
    if (z_polygon_kind == gouraud_z_list || (z_polygon_textured && z_polygon_kind == flat_z_list)) {
      e->color = Color_sum(e->color, e->color_step, 1.0f);
    } else if (z_polygon_kind == phong_z_list) {
      e->inverse_z += e->inverse_z_step;
      e->point += e->point_step;
      e->normal += e->normal_step;
      e->texture += e->texture_step;
      e->u_axis += e->u_axis_step;
      e->v_axis += e->v_axis_step;
    }
    link = &e->next;
  }
}

void Empty_z_edge_table() {
  for (int32_t row = y_min; z_edge_table_ptr && row <= y_max; row++) {
    z_edge_type** head = Index_z_edge_table(z_edge_table_ptr, row);
    while (z_edge_type* e = *head) {
      *head = e->next;
      Pool_z_edge(e);
    }
  }
  y_min = 0x7fff;
  y_max = -1;
}
