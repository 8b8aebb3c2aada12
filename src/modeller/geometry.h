// Geometry records of a boundary representation: positions, vertex shading data and face normals.
//
// A geometry belongs to one surface. Its four kinds of data record come from pools: each kind has a
// last-in-first-out free list, consulted first, and a current block of 512 records handed out in order;
// blocks are never returned to the allocator. Releasing a whole geometry splices each of its lists onto
// the free list of that kind. Geometry records themselves are recycled through geometry_free_list.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// The position of a point.
struct point_geometry_type {
  vector_type position;       // where the point lies
  point_geometry_type* next;  // the next record of the list
};

// The shading data of a vertex.
struct vertex_geometry_type {
  vector_type normal;          // vertex normal (not always unit length)
  int32_t normal_agreement;    // 1 when the normal lies on the side of every adjacent face normal
  vector_type texture;         // texture coordinate (u, v, 1 for the primitives)
  vector_type back_texture;    // back texture coordinate
  vector_type u_tangent;       // direction of increasing u
  vector_type v_tangent;       // direction of increasing v
  vertex_geometry_type* next;  // the next record of the list
};

// Scratch vectors attached to an edge by a computation.
struct edge_geometry_type {
  vector_type first;         // first scratch vector
  vector_type second;        // second scratch vector
  edge_geometry_type* next;  // the next record of the list
};

// The normal of a face.
struct face_geometry_type {
  vector_type normal;        // unit face normal
  face_geometry_type* next;  // the next record of the list
};

// The data of one surface, in the creation order of its topology's elements.
struct geometry_type {
  point_geometry_type* first_point;     // point geometry list head
  point_geometry_type* last_point;      // and tail
  vertex_geometry_type* first_vertex;   // vertex geometry list head
  vertex_geometry_type* last_vertex;    // and tail
  edge_geometry_type* first_edge;       // edge geometry list head
  edge_geometry_type* last_edge;        // and tail
  face_geometry_type* first_face;       // face geometry list head
  face_geometry_type* last_face;        // and tail
  bool indexed;                         // Index_geometry has run
  int32_t point_count;                  // point geometries appended by the builder
  int32_t vertex_count;                 // vertex geometries appended by the builder
  int32_t edge_count;                   // edge geometries (counted only by indexing)
  int32_t face_count;                   // face geometries appended by the builder
  point_geometry_type* point_array;     // indexed points, or null
  vertex_geometry_type* vertex_array;   // indexed vertices, or null
  edge_geometry_type* edge_array;       // indexed edges, or null
  face_geometry_type* face_array;       // indexed faces, or null
  bool vertex_normals_valid;            // the vertex normals are filled
  bool tangents_valid;                  // the u and v tangents are filled
  bool face_normals_valid;              // the face normals are filled
  geometry_type* next;                  // free-list link
};

// Records per pool block.
constexpr int kGeometryBlockSize = 512;

// The recycled geometry records.
extern geometry_type* geometry_free_list;

// Empties every free list, zeroes the pool counters, forgets the current blocks and the current geometry.
void Init_geometry();

// Does nothing; kept as the shut-down step.
void Shutdown_geometry();

// Releases the free geometry records and every block of the data record pools, once no surface uses them.
void Free_geometry();

// A cleared geometry: lists, counts, arrays and flags empty.
geometry_type* New_geometry();

// One data record from its free list or pool, with next null; a vertex geometry gets agreement 1 and an
// edge geometry two zero vectors. Other fields keep what the record held before.
point_geometry_type* New_point_geometry();
vertex_geometry_type* New_vertex_geometry();
edge_geometry_type* New_edge_geometry();
face_geometry_type* New_face_geometry();

// Pushes one record onto its free list and clears *record.
void Free_point_geometry(point_geometry_type** record);
void Free_vertex_geometry(vertex_geometry_type** record);
void Free_edge_geometry(edge_geometry_type** record);
void Free_face_geometry(face_geometry_type** record);

// Returns one whole list of the geometry to its free list and frees that kind's indexed array.
void Free_geometry_points(geometry_type* geometry);
void Free_geometry_vertices(geometry_type* geometry);
void Free_geometry_edges(geometry_type* geometry);
void Free_geometry_faces(geometry_type* geometry);

// Returns all four lists and arrays, recycles the record and clears *geometry; null does nothing.
void Free_geometry(geometry_type** geometry);

// Copies the four lists into arrays (each copy linked to the next element) and returns the lists;
// a second call on one geometry is an internal error.
void Index_geometry(geometry_type* geometry);

// Makes the geometry current for the indexed accessors below.
void Set_geometry(geometry_type* geometry);

// The record at a 0-based index of the current geometry's arrays; meaningful for an indexed geometry.
point_geometry_type* Get_point_geometry(int index);
vertex_geometry_type* Get_vertex_geometry(int index);
edge_geometry_type* Get_edge_geometry(int index);
face_geometry_type* Get_face_geometry(int index);

// Prints the lengths of the four lists ("nil geometry" for null).
void Inspect_geometry(const geometry_type* geometry);
