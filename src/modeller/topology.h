// Topology records of a boundary representation: points, vertices, edges, faces and their links.
//
// A topology only holds connectivity; its elements reach their data through geometry pointers that the
// Bind_*_geometry operations set just before use, so one topology can serve many surfaces. Lists keep
// creation order and ids run from 0 in that order. Elements are allocated one by one with OVMalloc.
#pragma once

#include <cstdint>

struct point_geometry_type;
struct vertex_geometry_type;
struct edge_geometry_type;
struct face_geometry_type;
struct edge_type;
struct face_type;
struct cycle_type;

// How an edge is drawn and shaded.
enum edge_kind_type : int32_t {
  hard_edge = 0,       // a crease or boundary, drawn as an outline
  soft_edge = 1,       // an edge inside a smooth region
  duplicate_edge = 2,  // repeats its twin edge across a seam
};

// One edge that ends at a vertex of a point.
struct edge_ref_type {
  edge_type* edge;      // the edge, or its twin for a duplicate edge
  edge_ref_type* next;  // the next reference of the point (older)
};

// One face met at a vertex or along an edge.
struct face_ref_type {
  face_type* face;      // the face
  bool visited;         // scratch mark of walks around a vertex; clear outside them
  face_ref_type* next;  // the next reference (older)
};

// A position in space, shared by the vertices that use it.
struct point_type {
  point_geometry_type* point_geometry;  // its position record, set by Bind_point_geometry
  edge_ref_type* first_edge_ref;        // edges ending at its vertices, newest first
  bool on_edge;                         // some hard or soft edge ends here
  bool on_soft_edge;                    // some soft edge ends here
  int32_t id;                           // position in the point list
  point_type* next;                     // the next point
};

// A use of a point with its own normal and texture coordinate.
struct vertex_type {
  vertex_geometry_type* vertex_geometry;  // its shading record, set by Bind_vertex_geometry
  face_ref_type* first_face_ref;          // faces of the directed edges that start here, newest first
  point_type* point;                      // the point it uses
  int32_t id;                             // position in the vertex list
  vertex_type* next;                      // the next vertex
};

// An edge between two vertices.
struct edge_type {
  edge_geometry_type* edge_data;  // scratch vectors attached by a computation, else null
  point_type* first_point;        // point of the first vertex
  point_type* second_point;       // point of the second vertex
  vertex_type* first_vertex;      // where the edge starts
  vertex_type* second_vertex;     // where the edge ends
  edge_kind_type kind;            // hard, soft or duplicate
  edge_type* twin;                // the edge a duplicate repeats; null for the other kinds
  face_ref_type* first_face_ref;  // faces of the directed edges over it or its duplicates, newest first
  int32_t id;                     // position in the edge list
  edge_type* next;                // the next edge
};

// One use of an edge in a cycle.
struct directed_edge_type {
  bool orientation;          // true: runs from the edge's first vertex to its second
  edge_type* edge;           // the edge
  cycle_type* cycle;         // the cycle it belongs to
  directed_edge_type* next;  // the next directed edge of the cycle
};

// A closed boundary of a face.
struct cycle_type {
  directed_edge_type* first_directed_edge;  // the boundary in order
  face_type* face;                          // the face it bounds
  cycle_type* next;                         // the next cycle of the face (a hole)
};

// A face: an outer cycle and maybe holes.
struct face_type {
  cycle_type* first_cycle;              // the outer boundary; further cycles are holes
  face_geometry_type* face_geometry;    // its normal record, set by Bind_face_geometry
  int32_t id;                           // position in the face list
  face_type* next;                      // the next face
};

// The connectivity of a boundary representation.
struct topology_type {
  point_type* first_point;          // point list head
  vertex_type* first_vertex;        // vertex list head
  edge_type* first_edge;            // edge list head
  face_type* first_face;            // face list head
  point_type* last_point;           // point list tail
  vertex_type* last_vertex;         // vertex list tail
  edge_type* last_edge;             // edge list tail
  face_type* last_face;             // face list tail
  int32_t point_count;              // points made; the next point's id
  int32_t vertex_count;             // vertices made; the next vertex's id
  int32_t edge_count;               // edges made; the next edge's id
  int32_t face_count;               // faces made; the next face's id
  int32_t edge_ref_count;           // edge references made (two per edge)
  int32_t face_ref_count;           // face references made (two per directed edge)
  int32_t directed_edge_count;      // directed edges made
  int32_t cycle_count;              // cycles made
  bool every_vertex_on_edge;        // set when the first face is made: every vertex's point is on an edge
  int32_t ref_count;                // references held; 1 at creation
  int32_t facets;                   // the facet count a cached grid topology was built for; 0 for others
};

// Does nothing; kept as a step of the start-up order.
void Init_topology();

// An empty topology with one reference.
topology_type* New_topology();

// Adds one reference and returns the topology.
topology_type* Copy_topology(topology_type* topology);

// Releases one reference; at zero frees every element and the record and clears *topology.
void Free_topology(topology_type** topology);

// One cleared element each (pointers null, flags and ids 0), linked nowhere.
point_type* New_point();
vertex_type* New_vertex();
edge_type* New_edge();
edge_ref_type* New_edge_ref();
face_ref_type* New_face_ref();
directed_edge_type* New_directed_edge();
cycle_type* New_cycle();
face_type* New_face();

// Prints the numbers of elements and links found by walking the lists ("nil topology" for null).
void Inspect_topology(const topology_type* topology);

// Prints the topology's stored counters in the same wording ("nil topology" for null).
void Report_topology(const topology_type* topology);

// Prints "hard_edge", "soft_edge" or "duplicate_edge"; another value is an impossible case.
void Write_edge_kind(edge_kind_type kind);
