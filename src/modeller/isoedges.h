// Cap edges and faces: the caps that close an isosurface where the inside region meets the grid's boundary.
//
// On each boundary plane, every grid cell with an inside corner becomes one face whose outline follows the
// inside samples and the crossings on the cell's sides; side edges are shared by the two cells beside them,
// chords between two crossings belong to one cell. Caps continue the mesh's vertex and edge numbering
// (vertex_counter, edge_counter) and face away from the volume.
#pragma once

#include <cstdint>

#include "modeller/isovertices.h"

// The edges of a plane: slice 0 the mesh edge on the first-axis grid edge that starts at the sample, slice 1
// on the second-axis one; 0 where there is none.
using edge_array_type = plane_array_type;

// Start-up hook; does nothing.
void Init_isoedges();

// An edge array of A × B samples and the given slices, all entries 0; the entries set to 0 again; the
// address of an entry; the block and record freed and *array cleared.
edge_array_type* New_edge_array(int32_t first_count, int32_t second_count, int32_t slices);
void Init_edge_array(edge_array_type* array);
int32_t* Index_edge_array(const edge_array_type* array, int32_t a, int32_t b, int32_t slice);
void Free_edge_array(edge_array_type** array);

// Mesh edges along the plane's grid edges: between two inside samples, or from the inside sample to the
// crossing; first-axis edges (second axis outer) into slice 0, then second-axis edges (first axis outer) into
// slice 1.
void Make_plane_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices);

// The same, taking each crossing vertex from the volume's lattice (shared with the isosurface) instead of
// the vertex array's slices 1 and 2.
void Make_plane_lattice_edges(const cap_plane_type& plane, mesh_type* mesh, int32_t layer, edge_array_type* edges,
                              const vertex_array_type* vertices, const lattice_type* lattice);

// One face with the given flag per grid cell with an inside corner (Make_capping_face), second axis outer.
void Make_plane_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices);

// The face of the cell whose lowest sample is (a, b), when some corner is inside: walking the four sides
// from the first inside corner, the side edges (or their halves to the crossings) and a chord from the
// crossing where the outline left the inside to the one where it comes back.
void Make_capping_face(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices,
                       int32_t a, int32_t b);

// The members of the three families for each plane.
void Make_xy_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices);
void Make_xz_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices);
void Make_yz_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices);
void Make_xy_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices);
void Make_xz_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices);
void Make_yz_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices);
void Make_xy_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice);
void Make_xz_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice);
void Make_yz_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice);

// The six caps of a volume whose counts all exceed 1: per plane pair, the first and the last layer, each
// with its vertices, crossings, edges and faces.
void Make_volume_caps(mesh_type* mesh, const volume_type* volume, const polarity_array_type* polarity);

// The single cap of a flat volume (a count of 1): the yz plane when x has one sample, else the xz plane when
// y has one, else the xy plane; layer 1, coordinate 0, faces forward.
void Make_flat_volume_cap(mesh_type* mesh, const volume_type* volume, const polarity_array_type* polarity);
