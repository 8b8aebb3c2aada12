// Indexed polygon meshes as applets describe them: vertices, edges between vertex numbers, and faces as
// cycles of signed edge numbers.
//
// Vertices, edges and faces are numbered from 1 in the order added (the numbering is implicit in list
// order). Edge index k > 0 in a face runs mesh edge k from its first vertex to its second, -k runs it
// backwards; 0 names no edge. Indices are not checked here: Mesh_topology checks them.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// One vertex of a mesh.
struct mesh_vertex_type {
  vector_type position;      // where it lies
  vector_type normal;        // its normal; zero means "not given"
  vector_type texture;       // texture coordinate
  vector_type back_texture;  // back texture coordinate
  mesh_vertex_type* next;    // the vertex added after it
};

// One edge of a mesh.
struct mesh_edge_type {
  int32_t first;         // 1-based number of its first vertex
  int32_t second;        // 1-based number of its second vertex
  mesh_edge_type* next;  // the edge added after it
};

// One signed edge number of a face.
struct mesh_edge_index_type {
  int32_t index;               // +k: edge k forwards; -k: backwards
  mesh_edge_index_type* next;  // the next index of the cycle
};

// One face of a mesh.
struct mesh_face_type {
  bool forward;                       // indices were given in cycle order (else stored reversed)
  int32_t index_count;                // indices in the list
  mesh_edge_index_type* first_index;  // the cycle's first index
  mesh_edge_index_type* last_index;   // and its last
  mesh_face_type* next;               // the face added after it
};

// An indexed polygon mesh.
struct mesh_type {
  int32_t vertex_count;           // vertices added
  int32_t edge_count;             // edges added
  int32_t face_count;             // faces added
  mesh_vertex_type* vertices;     // in the order added
  mesh_edge_type* edges;          // in the order added
  mesh_face_type* faces;          // in the order added
  mesh_vertex_type* vertex_tail;  // the last vertex
  mesh_edge_type* edge_tail;      // the last edge
  mesh_face_type* face_tail;      // the last face
};

// Start-up hook; does nothing.
void Init_polymeshes();

// A new empty mesh.
mesh_type* New_mesh();

// Appends a vertex.
void Add_mesh_vertex(mesh_type* mesh, vector_type position, vector_type normal, vector_type texture,
                     vector_type back_texture);

// Appends an edge between two 1-based vertex numbers, stored unchecked.
void Add_mesh_edge(mesh_type* mesh, int32_t first, int32_t second);

// Appends an empty face; later edge indices go to it.
void Add_mesh_face(mesh_type* mesh, bool forward);

// Adds an index to the last face: appended when the face is forward, else -index put in front. The mesh
// must have a face.
void Add_mesh_edge_index(mesh_type* mesh, int32_t index);

// Turns every face over: its indices in reverse order, each negated.
void Reverse_mesh_faces(mesh_type* mesh);

// Frees every vertex, edge and face with its indices and the record, and clears *mesh; null does nothing.
void Free_mesh(mesh_type** mesh);

// The same counts, edge lists and first face (flag and indices); false when either has no face.
bool Same_mesh_topology(const mesh_type* a, const mesh_type* b);

// True for one record; else Same_mesh_topology and the same vertex positions and texture coordinates.
bool Same_mesh(const mesh_type* a, const mesh_type* b);
