// Triangulation and convex pieces of z polygons, and the reusable triangle chains the backends draw from.
//
// A chain's head belongs to its caller; elements are reused (free when not in use) and only Free_z_triangles
// returns them. Triangles point into the polygon's own vertex records, valid until the list is freed.
#pragma once

#include "render/z_vertices.h"

// One triangle of a chain.
struct z_triangle_type {
  z_vertex_type* a;              // first vertex, in the polygon's winding
  z_vertex_type* b;              // second vertex
  z_vertex_type* c;              // third vertex
  z_vertex_list_kind_type kind;  // the source list's kind
  color_type* color;             // the source list's colour
  bool in_use;                   // filled since the last recycle
  z_triangle_type* next;         // next element
};

// Triangles of every list of the chain: ear cutting above 4 vertices, the quad rule at 4, one at 3.
void Triangulate_z_polygons(z_vertex_list_type* chain, z_triangle_type* triangles);

// Ear cutting; the list is then only to be freed.
void Triangulate_z_poly(z_vertex_list_type* list, z_triangle_type* triangles);

// (A, B, C) and (A, C, D), leaving out degenerate ones.
void Triangulate_z_quad(z_vertex_list_type* list, z_triangle_type* triangles);

// Cuts concave lists of more than 4 vertices into ears (new lists after it) and a remaining ring.
void Convexify_z_polygons(z_vertex_list_type* chain);
void Convexify_z_polygon(z_vertex_list_type* list);
void Convexify_z_poly(z_vertex_list_type* list);

// Fills the first free element of the chain (appending one when all are in use).
void Add_new_z_triangle(z_triangle_type* triangles, z_vertex_list_kind_type kind, color_type* color,
                        z_vertex_type* a, z_vertex_type* b, z_vertex_type* c);

// Marks every element free.
void Recycle_z_triangles(z_triangle_type* triangles);

// Releases the element and all that follow it.
void Free_z_triangles(z_triangle_type* triangles);
