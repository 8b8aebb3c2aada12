// The facet count, the trigonometric tables built from it and the parametric grids of curved primitives.
//
// Every curved primitive is sampled on a grid of 2f cells along h (longitude, i) and a builder-given
// number of cells along v (j), f being the facet count. Each node holds a position, a normal, a texture
// coordinate (u, v, 1) and the u and v tangents. The normals of the torus, cone, paraboloid and both
// hyperboloids are not unit length; consumers normalise them. Angles are in degrees; a range is a full
// turn exactly when it runs from 0 to 360, and a latitude range is full exactly when it runs from -90 to 90.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// Largest facet count, and the number of table entries and grid nodes per direction it needs.
constexpr int kMaxFacets = 32;
constexpr int kGridSlots = 2 * kMaxFacets + 1;

// The modeller's facet count, 1..32 once set.
extern int32_t grid_facets;

// The facet count the tables were last built for (0 = never).
extern int32_t lookup_table_size;

// With n = lookup_table_size, entries 0..2n: i/(2n), i/n, 1 - i/n, sin(i pi/n), cos(i pi/n).
extern float longitude[kGridSlots];
extern float lattitude[kGridSlots];
extern float reverse_lattitude[kGridSlots];
extern float sine[kGridSlots];
extern float cosine[kGridSlots];

// A sampled primitive: node arrays indexed [i][j], i along h (0..width) and j along v (0..height).
struct grid_type {
  int32_t width;                        // cells along h
  int32_t height;                       // cells along v
  bool h_wraparound;                    // h is a full turn
  bool v_wraparound;                    // v is a full turn or a full latitude range
  vector_type (*points)[kGridSlots];    // positions
  vector_type (*normals)[kGridSlots];   // normals
  vector_type (*textures)[kGridSlots];  // texture coordinates (u, v, 1)
  vector_type (*u_tangents)[kGridSlots];  // tangents along increasing u
  vector_type (*v_tangents)[kGridSlots];  // tangents along increasing v
};

// Facet count 1 and no tables. Called once at start-up.
void Init_grid_prims();

// Stores count clamped to 1..32 and rebuilds the tables when the value changed.
void Set_facets(int count);

// The facet count.
int Get_facets();

// Rebuilds the tables when they were built for another facet count.
void Make_trig_tables();

// A grid with its five node arrays allocated.
grid_type* New_grid();

// Frees a grid's arrays and the record.
void Dispose_grid(grid_type* grid);

// Prints the grid's header, then every node's point and every node's normal.
void Write_grid(const grid_type* grid);

// The grid builders: each fills every node of the grid and its four header fields.
void Grid_plane(grid_type* grid);
void Grid_disk(grid_type* grid, float start, float end);
void Grid_ring(grid_type* grid, float inner_radius, float start, float end);
void Grid_torus(grid_type* grid, float radius, float u_start, float u_end, float v_start, float v_end);
void Grid_sphere(grid_type* grid, float longitude_start, float longitude_end, float latitude_start,
                 float latitude_end);
void Grid_cylinder(grid_type* grid, float start, float end);
void Grid_cone(grid_type* grid, float radius, float start, float end);
void Grid_paraboloid(grid_type* grid, float start, float end);
void Grid_hyperboloid1(grid_type* grid, float radius, float start, float end);
void Grid_hyperboloid2(grid_type* grid, float radius, float start, float end);

// Whether an angle range is a full turn, and a latitude range the full -90..90.
bool Full_turn(float start, float end);
bool Full_latitude(float start, float end);
