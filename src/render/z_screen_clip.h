// Clipping of projected z primitives to an integer screen box (h to the right, v downwards; the bottom edge
// is at v max). A vertex on a bound is inside.
#pragma once

#include <cstdint>

#include "render/screen_box.h"
#include "render/z_clipping.h"

// The sides of a screen box.
enum screen_box_edge_type : int32_t {
  left_edge = 0,    // h min
  right_edge = 1,   // h max
  bottom_edge = 2,  // v max
  top_edge = 3,     // v min
};

// Keeps h min <= h <= h max and v min <= v <= v max; the edges in the order left, right, bottom, top.
void Clip_z_polygon_to_screen_box(z_vertex_list_type* list, screen_box_type box);

// The same for every list of the chain.
void Clip_z_polygons_to_screen_box(z_vertex_list_type* chain, screen_box_type box);

// Lines keep h <= h max - 1 and v <= v max - 1.
void Clip_z_line_to_screen_box(z_vertex_list_type* chain, screen_box_type box);

// Keeps points with h min < h < h max - 1 and v min < v < v max - 1.
void Clip_z_point_to_screen_box(z_vertex_list_type* list, screen_box_type box);

// Classify edge a -> b against one side; for leaving and entering edges the cut point goes into scratch.
void Clip_screen_box_edge(screen_box_edge_type edge, z_vertex_list_type* list, z_vertex_type* a,
                          z_vertex_type* b, z_vertex_type* scratch, edge_visibility_type* visibility);
