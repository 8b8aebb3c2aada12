// Per-surface data that the renderers compute on demand for surfaces made from meshes, isosurfaces and
// polygons: face normals, vertex normals, texture tangents, hard edges by crease angle, and the fitting of
// surfaces into the unit cube.
//
// The callers bind the surface's point, vertex and face geometry to its topology before each computation.
#pragma once

#include "foundation/transform.h"
#include "modeller/b_rep.h"

// Each face's normal from its outer cycle (holes are ignored): the normalised sum of the cross products of
// consecutive edge vectors; z_vector for a face of fewer than two directed edges. Sets the flag.
void Find_mesh_face_normals(surface_type* surface);

// Each vertex's given normal normalised; where none is given (zero), the mean of the face normals around
// its point, each face reference counted once, with the agreement flag telling whether the mean lies on
// the side of every one of them. Sets the flag.
void Find_mesh_vertex_normals(surface_type* surface);

// Each vertex's u and v tangents: the sums, over the edges at its point, of the edge vector times the
// change of u (of v) along the edge; not normalised. Sets the flag.
void Find_mesh_uv_vectors(surface_type* surface);

// Boundary edges become hard; with a non-zero meshCreaseAngle, soft edges whose first two faces meet at
// more than that angle become hard. Duplicate edges are left alone.
void Find_mesh_hard_edges(topology_type* topology, surface_type* surface);

// Fits a list of surfaces (linked through next) into the cube -1..1 and returns in *trans the map of the
// cube back onto the box they occupied; half sizes below 1e-6 are raised to 1e-6. Vertex normals are
// divided by the half sizes too.
void Unitize_mesh(surface_type* surfaces, trans_type* trans);
