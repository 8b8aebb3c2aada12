// Hole removal and orientation of z polygons, and the 2-D segment tests they use.
//
// All 2-D work uses the x and y of the vertex positions: screen h and v once projected, eye-space x and y
// before. A turn at b from a's direction to b's is positive when the 2-D cross product is.
#pragma once

#include "render/z_vertices.h"

// Merges every hole of *holes into the polygon with bridge edges and clears *holes. A bridge runs inside the
// face and through no vertex. A hole that cannot be bridged from any of its vertices is returned to the pools
// and the outline drawn without it.
void Remove_z_holes(z_vertex_list_type* polygon, z_vertex_list_type** holes);

// Sets every vertex's direction and convex flag and the list's orientation.
void Orient_z_polygon(z_vertex_list_type* list);

// Whether segment a -> b crosses an edge of the closed ring that starts at ring (edges ending at a or b
// skipped; inclusive when a is not convex).
bool Edge_intersection(z_vertex_type* ring, z_vertex_type* a, z_vertex_type* b);

// Whether segments p1 -> p2 and p3 -> p4 meet; *t and *s are the parameters on each.
bool Line_intersection(vector2_type p1, vector2_type p2, vector2_type p3, vector2_type p4, float* t, float* s,
                       bool inclusive);

// (v.x, v.y).
vector2_type Vector_to_vector2(vector_type v);
