// Face triangulation: every face of a mesh, isosurface or polygon surface cut into triangles for the ray
// tracer, each with the inverse of a frame spanned by two of its edges.
//
// Faces of 3 and 4 vertices are split directly (a quadrilateral along the diagonal that lies inside it).
// Larger faces, and faces with holes, are projected onto a coordinate plane. Faces with holes are cut by the
// shared contour triangulation (should it fail, holes are bridged into the outer boundary and cut as below).
// A face without holes is cut by ear clipping, preferring ears next to reflex corners. An ear is cut only
// when it turns the face's way and no other remaining vertex lies in it, so every triangle lies inside the
// face and has its orientation. Working polygons are rings: the last vertex's next is the first.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "modeller/b_rep.h"

// One triangle of a triangle list.
struct triangle_type {
  trans_type frame_inverse;               // inverse of the frame at the second vertex: x = third - second,
                                          // y = first - second, z = x × y
  vertex_type* vertices[3];               // first, second, third, in the face's order
  vertex_geometry_type* vertex_data[3];   // the three vertices' geometry
  face_type* face;                        // the face it came from
  face_geometry_type* face_data;          // the face's geometry
  triangle_type* next;                    // the next triangle of the list
};

// One vertex of a working polygon.
struct polygon_vertex_type {
  vertex_type* vertex;       // the topology vertex
  bool convex;               // the polygon turns its own way here
  vector2_type direction;    // unit direction to the next vertex
  vector2_type position;     // planar position (zero until projected)
  polygon_vertex_type* next; // the next vertex of the ring
};

// A working polygon: the outer boundary of a face, with its holes chained behind it.
struct triangulation_polygon_type {
  int32_t vertex_count;              // vertices in the ring
  vector_type normal;                // the face's normal
  polygon_vertex_type* first;        // the ring's first vertex
  polygon_vertex_type* last;         // and its last
  bool counter_clockwise;            // set by Orient_polygon
  face_type* face;                   // the face
  triangulation_polygon_type* next;  // the next hole
};

// Start-up hook; does nothing.
void Init_triangles();

// Binds the surface's own geometry and triangulates every face; each face's triangles go, as a block, in
// front of the list, so the last face's come first.
triangle_type* Triangulate_mesh(surface_type* surface);

// The triangles of one face, or null for fewer than 3 vertices. The face geometry holds its normal.
triangle_type* Triangulate_face(face_type* face);

// Frees every triangle of the list and clears *list.
void Free_triangles(triangle_type** list);

// Diagnostic prints of the positions of one triangle or of each triangle of a list.
void Write_triangle(const triangle_type* triangle);
void Write_triangles(const triangle_type* list);

// A triangle of three vertices of the face, with its frame inverse and data words.
triangle_type* New_triangle(vertex_type* a, vertex_type* b, vertex_type* c, face_type* face);

// The working polygon of a face: a vertex per directed edge of its first cycle (where the edge starts);
// every further cycle a hole, chained in reverse cycle order.
triangulation_polygon_type* Face_to_polygon(face_type* face);

// Frees a working polygon, its holes and their vertices.
void Free_triangulation_polygon(triangulation_polygon_type** polygon);

// Unit directions to the next vertex, convex flags, and whether the ring turns counter-clockwise.
void Orient_polygon(triangulation_polygon_type* polygon);

// Whether the segment a→b crosses an edge of the ring of start that has neither a nor b as an end; touching
// counts unless a is convex.
bool Edge_intersection(const polygon_vertex_type* start, const polygon_vertex_type* a, const polygon_vertex_type* b);

// Bridges every hole into the outer ring (after orienting all rings and reversing the holes that turn the
// outer ring's way); a hole that no bridge reaches is dropped once every remaining hole has failed in turn.
void Remove_holes(triangulation_polygon_type* outer);

// A working vertex for a topology vertex.
polygon_vertex_type* New_polygon_vertex(vertex_type* vertex);
