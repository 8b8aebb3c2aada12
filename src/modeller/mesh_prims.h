// The cached topologies of the faceted primitives, and the topologies of point sets and polylines.
//
// A grid primitive's topology depends only on its kind, on whether its sweep is complete and on the facet
// count, never on radii or angles, so each is built once and cached. Seventeen of the twenty cached
// topologies depend on the facet count and are released when it changes; the triangle, parallelogram
// and block topologies live for the whole run. Surfaces borrow cached topologies without a reference.
// Grid topologies are built on a quad mesh of (h count + 1) x (v count + 1) slots: points row by row, then
// vertices row by row, then all h-edges row by row and all v-edges column by column, then the faces.
#pragma once

#include "modeller/grid_prims.h"
#include "modeller/polygons.h"
#include "modeller/topology.h"

// The scratch record of a grid topology under construction.
struct quad_mesh_type {
  int32_t h_count;                                 // cells along h
  int32_t v_count;                                 // cells along v
  point_type* (*points)[kGridSlots];               // the point of slot [i][j]
  vertex_type* (*vertices)[kGridSlots];            // the vertex of slot [i][j]
  edge_type* (*h_edges)[kGridSlots];               // [i][j] joins slot (i, j) to (i + 1, j)
  edge_type* (*v_edges)[kGridSlots];               // [i][j] joins slot (i, j) to (i, j + 1)
};

// The block's six faces as indices of its corner points P0..P7, each in cycle order.
inline constexpr int kBlockFacePoints[6][4] = {{0, 4, 7, 3}, {2, 6, 5, 1}, {1, 5, 4, 0},
                                               {3, 7, 6, 2}, {3, 2, 1, 0}, {4, 5, 6, 7}};

// The one quad mesh record, made by Init_mesh_prims.
extern quad_mesh_type* quad_mesh_ptr;

// The cached topologies, null until first requested.
extern topology_type* sphere_topology_ptr;
extern topology_type* cylinder_topology_ptr;
extern topology_type* paraboloid_topology_ptr;
extern topology_type* hyperboloid1_topology_ptr;
extern topology_type* sphere_sweep_topology_ptr;
extern topology_type* cylinder_sweep_topology_ptr;
extern topology_type* paraboloid_sweep_topology_ptr;
extern topology_type* hyperboloid1_sweep_topology_ptr;
extern topology_type* plane_topology_ptr;
extern topology_type* disk_topology_ptr;
extern topology_type* ring_topology_ptr;
extern topology_type* triangle_topology_ptr;
extern topology_type* parallelogram_topology_ptr;
extern topology_type* disk_sweep_topology_ptr;
extern topology_type* ring_sweep_topology_ptr;
extern topology_type* torus_topology_ptr;
extern topology_type* torus_u_sweep_topology_ptr;
extern topology_type* torus_v_sweep_topology_ptr;
extern topology_type* torus_uv_sweep_topology_ptr;
extern topology_type* block_topology_ptr;

// Makes the quad mesh record (once) and releases the twenty cached topologies. Called at start-up.
void Init_mesh_prims();

// Frees the cached topologies and the quad mesh record.
void Free_mesh_prims();

// The cached topologies, each built on first use at the current facet count.
topology_type* Sphere_topology();
topology_type* Sphere_sweep_topology();
topology_type* Cylinder_topology();
topology_type* Cylinder_sweep_topology();
topology_type* Paraboloid_topology();
topology_type* Paraboloid_sweep_topology();
topology_type* Hyperboloid1_topology();
topology_type* Hyperboloid1_sweep_topology();
topology_type* Plane_topology();
topology_type* Disk_topology();
topology_type* Disk_sweep_topology();
topology_type* Ring_topology();
topology_type* Ring_sweep_topology();
topology_type* Torus_topology();
topology_type* Torus_u_sweep_topology();
topology_type* Torus_v_sweep_topology();
topology_type* Torus_uv_sweep_topology();
topology_type* Triangle_topology();
topology_type* Parallelogram_topology();
topology_type* Block_topology();

// A new topology of count points, each with one vertex and its on-edge flag set; no edges or faces.
topology_type* Point_topology(int count);

// Point_topology with hard edges between each vertex and the next (an open polyline).
topology_type* Line_topology(int count);

// A new topology of one face: per contour of the chain, a point and a vertex per polygon vertex in list
// order and a closed ring of hard edges used forwards; the first contour is the face's outer cycle, every
// further one a hole. A contour of one vertex has no edges.
topology_type* Polygon_topology(const polygon_type* polygon);
topology_type* Shaded_polygon_topology(const shaded_polygon_type* polygon);

// One face per cell, row by row: cycles visit (i, j), (i, j+1), (i+1, j+1), (i+1, j); missing edges of
// collapsed rows are skipped.
void Make_faces_from_mesh(const quad_mesh_type* mesh);

// The same with the opposite winding: (i, j+1), (i, j), (i+1, j), (i+1, j+1).
void Make_reverse_faces_from_mesh(const quad_mesh_type* mesh);

// Releases the cache's reference to the seventeen facet-dependent topologies and forgets them; the triangle,
// parallelogram and block stay. Surfaces built on them keep their own references.
void Free_faceted_topologies();

// Releases the cache's reference to every cached topology and forgets them.
void Free_cached_topologies();
