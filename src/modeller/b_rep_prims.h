// Surfaces of the planar primitives, the torus and the block, and the release of the facet-dependent caches.
//
// The plane, the complete disk, the triangle, the parallelogram and the block have no shape parameter and
// are cached as self_similar unit surfaces: the plane and disk until the facet count changes, the others
// for the whole run. Every other call returns a new topo_similar surface that its caller owns. All
// surfaces are smoothly shaded; angles are in degrees.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"

// The cached unit surfaces, null until first requested.
extern surface_type* unit_plane_ptr;
extern surface_type* unit_disk_ptr;
extern surface_type* unit_triangle_ptr;
extern surface_type* unit_parallelogram_ptr;
extern surface_type* unit_block_ptr;

// Releases the unit surfaces of an earlier run and runs the quadrics' start-up (the shared grid). Called at
// start-up.
void Init_b_rep_prims();

// Releases every cache that depends on the facet count: the faceted topologies, the quadrics' unit
// surfaces, the plane and the disk. The caller has dropped every surface that borrows them.
void Free_faceted_b_reps();

// How many times those caches have been released: a tessellation taken from them stays valid only while
// this is unchanged.
uint32_t Faceted_b_reps_generation();

// Releases every cached primitive: the faceted ones, the unit triangle, parallelogram and block, and the
// cached topologies. The caller has dropped every surface that borrows them.
void Free_b_rep_prims();

// The square -1..1 in x and y at z = 0.
surface_type* Plane_b_rep();

// The unit disk at z = 0, or a sector of it.
surface_type* Disk_b_rep(float start, float end);

// The ring between inner_radius and 1 at z = 0, or a sector of it.
surface_type* Ring_b_rep(float inner_radius, float start, float end);

// The unit torus of tube radius `radius`: u about the z axis, v around the tube.
surface_type* Torus_b_rep(float radius, float u_start, float u_end, float v_start, float v_end);

// The triangle (-1, -1), (1, -1), (-1, 1) at z = 0.
surface_type* Triangle_b_rep();

// The square (-1, -1), (1, -1), (1, 1), (-1, 1) at z = 0.
surface_type* Parallelogram_b_rep();

// A new unit triangle whose vertices carry the given normals unchanged.
surface_type* Shaded_triangle_b_rep(vector_type normal1, vector_type normal2, vector_type normal3);

// The closed cube -1..1.
surface_type* Block_b_rep();
