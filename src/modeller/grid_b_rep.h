// Surfaces of grid primitives: a borrowed cached topology and a new geometry copied from the grid.
//
// The grid's nodes are appended in exactly the order in which the cached topology created its points and
// vertices, row by row along v and node by node along h. A short row leaves out the seam node i = 2f,
// which the topology shares with node 0; a long row lists it; a pole lists the single node of a
// collapsed row.
#pragma once

#include "modeller/b_rep.h"
#include "modeller/grid_prims.h"

// How one grid row is listed.
enum class row_form_type {
  pole,       // the node (0, j) alone
  short_row,  // nodes i = 0..2f-1
  long_row,   // nodes i = 0..2f
  closing_row,  // nodes i = 2f, 1..2f-1: a short row whose slot 0 serves only as the last cell's corner
  omitted,    // nothing (the row repeats row 0)
};

// The forms of the first row, the rows between and the last row, in listing order.
struct row_listing_type {
  row_form_type first;  // the first row listed
  row_form_type inner;  // every row between
  row_form_type last;   // the last row listed
};

// Appends one face geometry per grid cell to the current geometry.
using face_function_type = void (*)(const grid_type* grid);

// One way of turning the grid into a surface.
struct grid_case_type {
  surface_kind_type kind;           // of the new surface
  surface_closure_type closure;     // of the new surface
  topology_type* (*topology)();     // the cached topology it borrows
  row_listing_type points;          // which nodes give point geometries
  row_listing_type vertices;        // which nodes give vertex geometries
  bool top_down;                    // rows are listed from the last grid row down to row 0
  bool negated;                     // vertex normals are the negated grid normals
  face_function_type faces;         // the face geometries
};

// 0 for a complete sweep, 1 for a partial one: the index of a builder's cases.
inline int Sweep_index(float start, float end) { return Full_turn(start, end) ? 0 : 1; }

// A new smooth surface of the case from the grid just filled: the borrowed topology, then point, vertex
// and face geometries, with the three valid flags set.
surface_type* Grid_case_b_rep(const grid_case_type& grid_case, const grid_type* grid);

// The surface of a case: the cached unit surface of a self_similar case when *cache is set; else fill(grid)
// samples the shape and a new surface is built, and cached in *cache when the case is self_similar.
template <class Fill>
surface_type* Case_b_rep(const grid_case_type& grid_case, grid_type* grid, surface_type** cache, Fill fill) {
  bool cached = grid_case.kind == self_similar;
  if (cached && *cache) return *cache;
  fill(grid);
  surface_type* surface = Grid_case_b_rep(grid_case, grid);
  if (cached) *cache = surface;
  return surface;
}

// Face normals, cell rows j = 0.. and cells i = 0.. within: the unit cross product of the cell's
// diagonals d1 = P[i+1][j+1] - P[i][j] and d2 = P[i][j+1] - P[i+1][j].
void Grid_to_face_geometry(const grid_type* grid);

// The same with d1 = P[i][j] - P[i+1][j+1], the opposite normal.
void Grid_to_reverse_face_geometry(const grid_type* grid);

// The formula of Grid_to_face_geometry with the cell rows taken from the last down to 0.
void Grid_to_face_geometry2(const grid_type* grid);

// Sets the geometry's face-normal, vertex-normal and tangent valid flags.
void Set_geometry_valid(geometry_type* geometry);
