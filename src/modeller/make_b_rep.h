// The current-surface builder: appends topology and geometry elements one at a time.
//
// The builder keeps a current topology, geometry, cycle and directed-edge tail, and maintains every list,
// counter, cross-reference and flag of the records as it appends. Only one topology and one geometry are
// under construction at a time. Builders emit point, vertex and face geometries in exactly the order in
// which they create points, vertices and faces, because binding pairs them by list position.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"

// Clears the builder's state. Called once at start-up.
void Init_make_b_rep();

// A new empty geometry, made current.
geometry_type* Make_geometry();

// A new empty topology, made current.
topology_type* Make_topology();

// A new surface with a new current geometry and topology attached, made current.
surface_type* Make_surface(surface_kind_type kind, surface_closure_type closure, surface_shading_type shading);

// Appends a point geometry to the current geometry.
void Make_point_geometry(const vector_type* position);
void Make_point_geometry(vector_type position);

// Appends a vertex geometry to the current geometry (agreement flag 1).
void Make_vertex_geometry(const vector_type* normal, const vector_type* texture, const vector_type* u_tangent,
                          const vector_type* v_tangent, const vector_type* back_texture);

// The same with a zero back texture coordinate.
void Make_vertex_geometry(vector_type normal, vector_type texture, vector_type u_tangent, vector_type v_tangent);

// Appends a face geometry to the current geometry.
void Make_face_geometry(const vector_type* normal);
void Make_face_geometry(vector_type normal);

// Append copies of all the source's records of one kind to the target's list, leaving the target's counts.
void Copy_point_geometry(const geometry_type* source, geometry_type* target);
void Copy_vertex_geometry(const geometry_type* source, geometry_type* target);
void Copy_face_geometry(const geometry_type* source, geometry_type* target);

// Appends a new point (both edge flags clear) to the current topology.
point_type* Make_point_topology();

// Appends a new vertex on the point to the current topology.
vertex_type* Make_vertex_topology(point_type* point);

// Appends an edge between two vertices on different points and links it to both points; returns null
// (making nothing) when the vertices or their points coincide or are missing. A duplicate edge's point
// references name its twin.
edge_type* Make_edge_topology(vertex_type* first_vertex, vertex_type* second_vertex, edge_kind_type kind,
                              edge_type* twin);

// Starts a new face with its outer cycle, which becomes the current cycle.
void Make_face_topology();

// Starts a hole of the current cycle's face, which becomes the current cycle.
cycle_type* Make_hole();

// Appends a use of the edge to the current cycle and references the face from the starting vertex and
// from the edge (or its twin); a null edge is ignored.
void Make_directed_edge(edge_type* edge, bool orientation);
