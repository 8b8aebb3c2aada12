// Cap vertices: the mesh vertices of a boundary plane of a volume's grid, at its inside samples and at the
// crossings on its grid edges.
//
// A boundary plane is one layer of the grid across an axis; its two in-plane axes are (first, second): x and
// y for an xy plane, x and z for xz, y and z for yz. Layers count from 1. Without sample positions the plane
// takes a given coordinate on its axis (-1 first layer, +1 last, 0 for a flat volume) and the in-plane
// coordinates run from -1 by steps of 2/(n - 1). Cap vertices are separate from the isosurface's vertices at
// the same places; they continue vertex_counter.
#pragma once

#include <cstdint>

#include "modeller/isosurfaces.h"

// A 2-D array of int32 entries over a plane, in slices; the layout of a density array (strides 4, 4·A,
// 4·A·B; room for (A + 1)(B + 1)(slices + 1) entries).
struct plane_array_type {
  int32_t first_count;   // A, samples along the first axis
  int32_t second_count;  // B, samples along the second axis
  int32_t slice_count;   // slices
  int32_t first_stride;  // bytes along the first axis (4)
  int32_t second_stride; // bytes along the second axis: 4·A
  int32_t slice_stride;  // bytes from one slice to the next: 4·A·B
  int32_t* entries;      // first axis fastest
};

// The vertices of a plane: slice 0 the vertex at each inside sample, slice 1 the crossing on the first-axis
// grid edge that starts at the sample, slice 2 on the second-axis one; 0 where there is none.
using vertex_array_type = plane_array_type;

// A boundary plane: its in-plane axes and the axis across it (0 x, 1 y, 2 z).
struct cap_plane_type {
  int first;   // the first in-plane axis
  int second;  // the second in-plane axis
  int across;  // the axis the plane lies across
};

inline constexpr cap_plane_type kXyPlane{0, 1, 2};
inline constexpr cap_plane_type kXzPlane{0, 2, 1};
inline constexpr cap_plane_type kYzPlane{1, 2, 0};

// Start-up hook; does nothing.
void Init_isovertices();

// A vertex array of A × B samples and the given slices, all entries 0; the entries set to 0 again; the
// address of an entry; the block and record freed and *array cleared.
vertex_array_type* New_vertex_array(int32_t first_count, int32_t second_count, int32_t slices);
void Init_vertex_array(vertex_array_type* array);
int32_t* Index_vertex_array(const vertex_array_type* array, int32_t a, int32_t b, int32_t slice);
void Free_vertex_array(vertex_array_type** array);

// The same operations for any plane array (the edge arrays share the layout).
plane_array_type* New_plane_array(int32_t first_count, int32_t second_count, int32_t slices);
void Init_plane_array(plane_array_type* array);
int32_t* Index_plane_array(const plane_array_type* array, int32_t a, int32_t b, int32_t slice);
void Free_plane_array(plane_array_type** array);

// The grid indices (x, y, z) of sample (a, b) of the plane in the layer (from 1).
void Plane_sample(const cap_plane_type& plane, int32_t layer, int32_t a, int32_t b, int32_t (&sample)[3]);

// Slice 0: a new mesh vertex at every inside sample of the layer, second axis outer, first inner.
void Make_plane_vertices(const cap_plane_type& plane, mesh_type* mesh, float coordinate, int32_t layer,
                         vertex_array_type* vertices, const polarity_array_type* polarity, const volume_type* volume);

// Slices 1 and 2: a new mesh vertex at every crossing on the layer's first-axis, then second-axis grid edges.
void Make_plane_lattice(const cap_plane_type& plane, mesh_type* mesh, float coordinate, int32_t layer,
                        vertex_array_type* vertices, const polarity_array_type* polarity, const volume_type* volume);

// The members of the two families for each plane.
void Make_xy_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume);
void Make_xz_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume);
void Make_yz_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume);
void Make_xy_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume);
void Make_xz_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume);
void Make_yz_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume);
