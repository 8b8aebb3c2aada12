// Scan conversion of projected bounds into the screen cells: each front face of the unit square or cube,
// placed by the object's frame, is projected (clipped when the object is not wholly in view), sampled at the
// cell centres, and its outline is widened into thick lines so that grazed cells are listed too.
//
// Cell coordinates are pixel coordinates / 8 − 0.5, so integer coordinates are cell centres. Engine thread
// only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

struct surface_type;
struct z_vertex_type;

// An edge of the polygon being scan-converted, at the current cell row.
struct boxel_edge_type {
  float x;           // at the current row
  float dx;          // per row
  float z;
  float dz;
  int32_t last_row;  // the last row it covers
  boxel_edge_type* next;
};

// An empty edge table of the rows of the grid; the end returns every edge to the allocator.
void Begin_boxel_edges(int32_t rows);
void End_boxel_edges();

// The front faces of surface under the frame of the object being placed, each as Boxelize_z_polygon.
void Boxelize_surface(surface_type* surface, bool visible);

// Lists the object in the cells of the current z polygon (pixel coordinates) and of its thick outline.
void Boxelize_z_polygon();

// The cells of a rectangle around the segment, wide and long enough to hold the centre of every cell the
// segment touches.
void Boxelize_thick_line(vector_type from, vector_type to);

// Adds the edge a → b of a polygon in cell coordinates to the edge table; an edge crossing no row centre is
// dropped.
void Add_boxel_edge(const z_vertex_type* a, const z_vertex_type* b);

// Makes the current z polygon (cell coordinates) the polygon to scan, sorted by row and x, and frees it.
void End_boxel_polygon();

// Lists the object in every cell whose centre lies inside the polygon.
void Boxelize_polygon();

// Sorts a list by x; on equal x an edge of the second half comes first.
void Sort_boxel_edges(boxel_edge_type** list);
