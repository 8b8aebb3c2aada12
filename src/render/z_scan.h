// Z polygon scan conversion: the pending polygon is prepared (holes, clipping and projection, convex pieces),
// its edges put into the selected buffer's per-row edge table, and spans filled row by row with the depth
// test, in one colour or with interpolated vertex colours, under the parity modes.
//
// Row i is sampled at v = i + 1 and column j at h = j + 1: an edge from a to b (a.y <= b.y) covers the rows
// whose sample lies in (a.y, b.y], and a span from L to R the columns whose sample lies in (L.x, R.x]. Which
// samples those are is decided exactly (z_sample_edges.h), so that a mesh writes each pixel once. A pixel is
// drawn when its depth is less than or equal to the stored one. A full scan leaves the table and the active
// list empty. Engine thread only.
//
// The depth is the eye-space distance along the view axis, which is not linear across the screen, but its
// inverse is, and so is any value of the surface divided by it: edges carry 1 / depth, and a pixel's depth is
// the inverse of the value interpolated at its sample. Phong edges also carry their values over the depth,
// whose quotient by 1 / depth gives the value at a pixel. A polygon with a vertex at or behind the eye plane
// (drawn without clipping) has its depth itself interpolated.
#pragma once

#include <cstdint>

#include "render/z_sample_edges.h"
#include "render/z_vertices.h"

// One polygon edge of the edge table.
struct z_edge_type {
  sample_edge_type sample;   // the exact column on the current row
  float x;                   // h at the current row
  float x_step;              // change of x per row
  float depth;               // 1 / depth at the current row (the depth itself when linear_depth)
  float depth_step;          // change of depth per row
  float first_depth;         // depth at the first row: each row's is found from it, not by adding steps
  int32_t first_row;         // the first row the edge spans
  bool linear_depth;         // the polygon has a vertex at or behind the eye plane
  float depth_offset;        // taken from 1 / depth at each pixel: pushes the polygon behind its lines
  float inverse_z;           // 1 / depth (phong)
  float inverse_z_step;      // its change per row
  vector_type point;         // shading point over depth (phong)
  vector_type point_step;    // its change per row
  vector_type normal;        // normal over depth (phong)
  vector_type normal_step;   // its change per row
  vector_type texture;       // texture coordinates over depth (phong)
  vector_type texture_step;  // its change per row
  vector_type u_axis;        // texture tangent u over depth (phong)
  vector_type u_axis_step;   // its change per row
  vector_type v_axis;        // texture tangent v over depth (phong)
  vector_type v_axis_step;   // its change per row
  color_type color;          // colour (gouraud)
  color_type color_step;     // its change per row
  int32_t last_row;          // the last row the edge spans
  z_edge_type* next;         // row chain, then the active list; pool link
};

// How a polygon's depth runs across the screen.
struct z_depth_form_type {
  bool linear;   // a vertex lies at or behind the eye plane: the depth itself is interpolated, not 1 / depth
  float offset;  // taken from 1 / depth at each pixel (z_polygon_offset)
};

// The kind of the polygon whose edges are in the table.
extern z_vertex_list_kind_type z_polygon_kind;

// Whether that polygon shows the current window's texture: its lists carry texture coordinates and the
// backend's material slot selected a texture (z_texels.h). Its edges then carry 1 / depth and the texture
// coordinates over the depth, and flat edges the list's colour.
extern bool z_polygon_textured;

// Draws and consumes the pending polygon (or hands it to the backend when the window draws z itself).
void Draw_z_polygon();

// Prepares the pending polygon, builds the edge table and releases the polygon's lists.
void End_z_polygon();

// The preparation: holes removed, clipped and projected when enabled, convex pieces outside flat_z_mode,
// the backend colour set for a flat list.
void Prep_z_polygon();

// Adds the edge a -> b of the list to the table, its depth of the polygon's form.
void Add_z_edge(z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b, z_depth_form_type form);

// Sorts an edge chain by ascending column, then x (merge sort).
void Sort_z_edges(z_edge_type** chain);

// Scans the edge table in the backend's current colour (a textured polygon: its colours times its texels).
void Flat_shade_polygon();

// Scans the edge table with the edges' interpolated colours.
void Gouraud_shade_polygon();

// Moves row i's chain to the front of the active list, empties the row and sorts the active list.
void Activate_z_edges(int32_t row);

// Returns the active edges whose last row is i to the pool and advances the others by their column, x and
// depth steps (and colour or Phong steps by the polygon's kind).
void Advance_z_edges(int32_t row);

// Returns the edges of table rows y_min to y_max to the pool and empties the span.
void Empty_z_edge_table();
