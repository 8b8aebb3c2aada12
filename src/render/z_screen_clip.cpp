// Clipping of projected z primitives to an integer screen box.
#include "render/z_screen_clip.h"

#include "foundation/errors.h"
#include "render/z_clip_stages.h"

namespace {

// The bounds of the screen-box clip in progress.
pixel_type min_pixel;
// Both bounds are set by the polygon and line entry points before their stages run and read back
// in Excess, so one box's clip has to finish before another box is stored.
pixel_type max_pixel;

// The signed excess of a position beyond the edge's bound (positive: outside), and the bound.
float Excess(screen_box_edge_type edge, vector_type p, float* bound, bool* horizontal) {
  switch (edge) {
    case left_edge: *bound = static_cast<float>(min_pixel.h); *horizontal = true; return *bound - p.x;
    case right_edge: *bound = static_cast<float>(max_pixel.h); *horizontal = true; return p.x - *bound;
    case bottom_edge: *bound = static_cast<float>(max_pixel.v); *horizontal = false; return p.y - *bound;
    case top_edge: *bound = static_cast<float>(min_pixel.v); *horizontal = false; return *bound - p.y;
  }
  // A 0 for both ends makes Clip_screen_box_edge report the edge as visible and return before it
  // reads the bound, which this path leaves unset.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "screen box edge %d", static_cast<int>(edge));
  return 0.0f;
}

ZEdgeClassifier Edge_classifier(screen_box_edge_type edge) {
  return [edge](z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b, z_vertex_type* scratch,
                edge_visibility_type* visibility) { Clip_screen_box_edge(edge, list, a, b, scratch, visibility); };
}

constexpr screen_box_edge_type kEdgeOrder[4] = {left_edge, right_edge, bottom_edge, top_edge};

}  // namespace

void Clip_screen_box_edge(screen_box_edge_type edge, z_vertex_list_type* list, z_vertex_type* a,
                          z_vertex_type* b, z_vertex_type* scratch, edge_visibility_type* visibility) {
  float bound;
  bool horizontal;
  // Written as a negated <= so that a NaN coordinate counts as outside; an excess of exactly 0 is
  // inside.
  bool a_out = !(Excess(edge, a->position, &bound, &horizontal) <= 0.0f);
  bool b_out = !(Excess(edge, b->position, &bound, &horizontal) <= 0.0f);
  if (a_out == b_out) {
    *visibility = a_out ? edge_invisible : edge_visible;
    return;
  }
  *visibility = a_out ? edge_entering : edge_leaving;
  vector_type delta = b->position - a->position;
  // One end is inside and the other outside, so the divisor is not 0 for finite positions. With a
  // left bound of 10, a.x = 4 and b.x = 20, t = 6 / 16 = 0.375, measured from a whichever end is
  // outside.
  float t = horizontal ? (bound - a->position.x) / delta.x : (bound - a->position.y) / delta.y;
  Interpolate_z_vertex(scratch, list, a, b, delta, t);
}

void Clip_z_polygon_to_screen_box(z_vertex_list_type* list, screen_box_type box) {
  min_pixel = {box.h_min, box.v_min};
  max_pixel = {box.h_max, box.v_max};
  for (screen_box_edge_type edge : kEdgeOrder) Clip_z_polygon_stage(list, Edge_classifier(edge));
}

void Clip_z_polygons_to_screen_box(z_vertex_list_type* chain, screen_box_type box) {
  for (; chain; chain = chain->next) Clip_z_polygon_to_screen_box(chain, box);
}

void Clip_z_line_to_screen_box(z_vertex_list_type* chain, screen_box_type box) {
  min_pixel = {box.h_min, box.v_min};
  // A box from 0 to 640 keeps a line up to h = 639, where a polygon may reach 640.
  max_pixel = {box.h_max - 1, box.v_max - 1};
  for (screen_box_edge_type edge : kEdgeOrder) Clip_z_line_stage(chain, Edge_classifier(edge));
}

void Clip_z_point_to_screen_box(z_vertex_list_type* list, screen_box_type box) {
  Clip_z_point_stage(list, [box](vector_type p) {
    // Both comparisons are strict, so a point on a bound is dropped, unlike a line's end: with h
    // from 0 to 640 it needs 0 < h < 639. The box is captured, and the shared bounds stay
    // untouched.
    return box.h_min < p.x && p.x < box.h_max - 1 && box.v_min < p.y && p.y < box.v_max - 1;
  });
}
