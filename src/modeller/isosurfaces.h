// Isosurface extraction: the mesh of the surface where a volume's density crosses its threshold.
//
// A marching-cubes method. A sample is inside when its density is at least the threshold (a NaN density
// counts as inside). The table of the 256 cube configurations is derived at first use by walking around
// the cube's faces. One mesh vertex is made per crossed grid edge (x crossings first, then y, then z) and
// shared through a lattice of per-edge vertex numbers; one mesh edge is made per geometric edge and shared
// by the two cube polygons that use it, so the mesh comes out with proper edge indices. Caps on the grid's
// boundary are added by the cap builders (isovertices, isoedges) when the volume asks for them.
//
// Cube corners are numbered 1..8 by offset (dx, dy, dz): 1 (0,0,0), 2 (1,0,0), 3 (1,1,0), 4 (0,1,0),
// 5 (0,0,1), 6 (1,0,1), 7 (1,1,1), 8 (0,1,1); cube edges 1..12 join corners 1-2, 2-3, 3-4, 4-1, 5-6, 6-7,
// 7-8, 8-5, 1-5, 2-6, 3-7, 4-8.
#pragma once

#include <cstdint>

#include "modeller/polymeshes.h"
#include "modeller/volumes.h"

// Inside flags of the grid points: 1 inside, 0 outside; the layout of a density array.
struct polarity_array_type {
  int32_t x_count;             // samples along x
  int32_t y_count;             // samples along y
  int32_t z_count;             // samples along z
  int32_t x_stride;            // bytes along x (4)
  int32_t y_stride;            // bytes along y: 4·x count
  int32_t z_stride;            // bytes along z: 4·x count·y count
  int32_t* entries;            // x fastest; freed with each release
  polarity_array_type* next;   // free-list link
};

// The mesh vertex number on each grid edge: entry (axis, i, j, k) for the edge that starts at sample
// (i, j, k) and runs along the axis (0 x, 1 y, 2 z); 0 when the surface does not cross it.
struct lattice_type {
  int32_t x_count;      // samples along x
  int32_t y_count;      // samples along y
  int32_t z_count;      // samples along z
  int32_t axis_count;   // axes (3)
  int32_t x_stride;     // bytes along x (4)
  int32_t y_stride;     // bytes along y: 4·x count
  int32_t z_stride;     // bytes along z: 4·x count·y count
  int32_t axis_stride;  // bytes from one axis to the next: 4·x count·y count·z count
  int32_t* entries;     // room for (x count + 1)(y count + 1)(z count + 1) entries per axis, plus one axis
  lattice_type* next;   // free-list link
};

// The eight corner polarities of a cube, indexed 1..8 (index 0 unused).
struct polarity_type {
  int32_t corner[9];  // 1 inside, 0 outside
};

// One vertex of a case-table polygon: the cube edge it lies on.
struct voxel_vertex_type {
  int32_t edge;             // cube edge 1..12
  voxel_vertex_type* next;  // the next vertex of the polygon
};

// One polygon of a cube configuration.
struct voxel_polygon_type {
  voxel_polygon_type* next;  // the next polygon of the configuration
  voxel_vertex_type* first;  // its vertices in order
  voxel_vertex_type* last;   // its last vertex
};

// One edge that starts at a mesh vertex.
struct edge_node_type {
  int32_t other;         // the vertex at its other end
  int32_t edge;          // its mesh edge number
  edge_node_type* next;  // the next edge of the same vertex
};

// Edge nodes per pool block.
constexpr int kEdgeNodeBlockSize = 256;

// A block of edge nodes; blocks are chained and reused by every extraction.
struct edge_node_block_type {
  edge_node_type nodes[kEdgeNodeBlockSize];  // the nodes handed out in order
  edge_node_block_type* next;                // the next block of the pool
};

// Configurations of a cube: one bit per corner.
constexpr int kCubeConfigurations = 256;

// Per configuration, its polygons (the last one made first); built by Make_cubes.
extern voxel_polygon_type* voxel_tessellation[kCubeConfigurations];

// Whether voxel_tessellation has been built.
extern bool cubes_done;

// Byte offsets (entries 1..12) of the lattice entries of a cube's edges from its lowest corner's x entry,
// for the counts of the last New_lattice.
extern int32_t lattice_offset[13];

// Mesh vertices, edges and faces made so far by the current extraction (shared with the caps).
extern int32_t vertex_counter;
extern int32_t edge_counter;
extern int32_t face_counter;

// The recycled records and the edge-node pool.
extern polarity_array_type* polarity_array_free_list;
extern lattice_type* lattice_free_list;
extern edge_node_block_type* edge_node_block_list;

// Module start-up: Init_isosurfaces, then the cap modules' hooks.
void Init_isomeshes();

// Marks the case table unbuilt (releasing it), empties both free lists and releases the edge-node pool.
void Init_isosurfaces();

// Releases the case table and marks it unbuilt.
void Init_cubes();

// A new mesh of the volume's isosurface; empty for a null volume or one without densities. Sample positions
// whose counts differ from the densities' are error type 9.
mesh_type* Volume_to_mesh(const volume_type* volume);

// Builds voxel_tessellation on first call.
void Make_cubes();

// The configuration index: the sum of 2^(k - 1) over the inside corners k.
int Polarity_to_index(const polarity_type* polarity);

// Polarity arrays: new (entries zero), freed (record recycled, *array cleared), and the address of an entry.
polarity_array_type* New_polarity_array(int32_t nx, int32_t ny, int32_t nz);
void Free_polarity_array(polarity_array_type** array);
int32_t* Index_polarity_array(const polarity_array_type* array, int32_t i, int32_t j, int32_t k);

// Lattices: new with zero entries (also setting lattice_offset), freed, and the address of an entry.
lattice_type* New_lattice(int32_t nx, int32_t ny, int32_t nz, int32_t axes);
void Free_lattice(lattice_type** lattice);
int32_t* Index_lattice(const lattice_type* lattice, int32_t i, int32_t j, int32_t k, int32_t axis);

// Fills the polarity of every grid point.
void Make_volume_polarity(const volume_type* volume, polarity_array_type* polarity);

// Makes a mesh vertex on every crossed grid edge and records it in the lattice; restarts vertex_counter.
void Make_volume_vertices(const volume_type* volume, mesh_type* mesh, const polarity_array_type* polarity,
                          lattice_type* lattice);

// Whether the polarities of sample s0 and its neighbour along the axis differ; if so, *position is where the
// surface crosses that grid edge: t = (threshold - d0)/(d1 - d0) of the way between the sample positions,
// or without them grid_position with its component along the axis set to (t + s0's index) × step - 1.
bool Edge_crossing(const volume_type* volume, const polarity_array_type* polarity, const int32_t (&s0)[3], int axis,
                   vector_type grid_position, vector_type* position);

// Makes the faces of every cube from the case table, sharing edges; restarts edge_counter and face_counter.
void Make_volume_faces(mesh_type* mesh, const polarity_array_type* polarity, const lattice_type* lattice);

// Adds the edge from vertex from to vertex to to the mesh's last face: the existing edge (negated when it
// runs the other way) or a new one.
void Make_voxel_polygon_edge(mesh_type* mesh, int32_t from, int32_t to);

// The case table's nodes.
voxel_polygon_type* New_voxel_polygon();
voxel_vertex_type* New_voxel_vertex(int32_t edge);
