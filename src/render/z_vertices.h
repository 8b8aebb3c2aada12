// Z vertices and vertex lists: the records that carry every z primitive through clipping, projection, hole
// removal, triangulation and scan conversion, and their pools.
//
// Outside an operation a list's prev and next links are consistent (the first vertex's prev and the last's
// next are null), except for lists that a triangulator walked: those keep only next, first and last. Records
// come from free lists and are never handed back to the allocator.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// What a list's vertices carry besides their positions (and texture coordinates when textured).
enum z_vertex_list_kind_type : int32_t {
  flat_z_list = 0,     // one colour for the whole list: the list's color
  gouraud_z_list = 1,  // one colour per vertex
  phong_z_list = 2,    // per-vertex normal, point, u axis and v axis
};

// One vertex.
struct z_vertex_type {
  vector_type position;   // eye-space point before projection; (h, v, depth) after
  color_type color;       // colour (gouraud lists)
  vector_type texture;    // texture coordinates (textured lists)
  vector_type normal;     // normal (phong lists)
  vector_type point;      // shading point (phong lists)
  vector_type u_axis;     // texture tangent u (phong lists)
  vector_type v_axis;     // texture tangent v (phong lists)
  bool convex;            // the outline turns in the polygon's own sense here
  bool cut;               // made by clipping where an edge crosses a boundary
  vector2_type direction;  // unit 2-D direction to the next vertex
  z_vertex_type* prev;    // previous vertex, null for the first
  z_vertex_type* next;    // next vertex, null for the last; pool link
};

// One polygon, hole, polyline or point set.
struct z_vertex_list_type {
  z_vertex_list_kind_type kind;  // what the vertices carry
  bool textured;                 // the vertices carry texture coordinates
  int32_t vertex_number;         // vertices in the chain
  color_type color;              // the list's colour
  z_vertex_type* first;          // first vertex, or null
  z_vertex_type* last;           // last vertex, or null
  bool orientation;              // set by Orient_z_polygon; false in a new list
  z_vertex_list_type* next;      // next list of a chain; pool link
};

// Empties both pools.
void Init_z_vertices();

// A pooled list of the kind, colour and textured flag, without vertices.
z_vertex_list_type* New_z_vertex_list(z_vertex_list_kind_type kind, color_type color, bool textured);

// A pooled vertex; its fields are whatever the record held (zero when new).
z_vertex_type* New_z_vertex();

// Appends a copy of v to the list.
void Add_new_z_vertex(z_vertex_list_type* list, const z_vertex_type* v);

// A pooled copy of v with prev and next null.
z_vertex_type* Copy_z_vertex(z_vertex_type* v);

// A new list of the same kind, colour and textured flag holding copies of the list's vertices.
z_vertex_list_type* Copy_z_vertex_list(z_vertex_list_type* list);

// Exchanges every field of a and b except next; returns b's next.
z_vertex_list_type* Swap_z_vertex_lists(z_vertex_list_type* a, z_vertex_list_type* b);

// result = the point at t on a -> b: position a + t * delta, and the fields the list's kind carries.
void Interpolate_z_vertex(z_vertex_type* result, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                          vector_type delta, float t);

// Return one vertex, a vertex chain (following next), a list or a chain of lists to the pools; clear the
// pointer.
void Free_z_vertex(z_vertex_type** v);
void Free_z_vertices(z_vertex_type** v);
void Free_z_vertex_list(z_vertex_list_type** list);
void Free_z_vertex_lists(z_vertex_list_type** list);

// Outlines the list (or every list of the chain) in the current window.
void Preview_z_vertex_list(z_vertex_list_type* list);
void Preview_z_vertex_lists(z_vertex_list_type* chain);

// Debugging prints of the vertex colours.
void Write_z_vertex_list(z_vertex_list_type* list);
void Write_z_vertex_lists(z_vertex_list_type* chain);

// Records in the pools (for tests of steady drawing).
int32_t Pooled_z_vertices();
int32_t Pooled_z_vertex_lists();
