// Face triangulation for the vertex-array renderer: every face of a topology becomes triangles over its own
// b-rep vertices, in a list of recycled nodes that the caller copies into its index array and gives back.
//
// A three-sided face is one triangle. A larger face of one cycle is projected to a plane (through the
// inverse of the instance's transformation) and cut by ear clipping, a fan taking what no ear clip reaches.
// Should that cover anything outside the face (a triangle turning against the face), and for every face
// with holes, the modeller's triangulation cuts the face instead, its triangles turned the outer cycle's
// way. The working polygons are the modeller's. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/transform.h"

struct topology_type;
struct geometry_type;
struct vertex_type;
struct face_type;
struct triangulation_polygon_type;

// A triangle of the result.
struct triangle {
  vertex_type* vertices[3];  // corners in the face's winding
  face_type* face;           // the face it came from
  triangle* next;            // the next triangle, or the free-list link
};

// A quad; no face is emitted as one, so the quad list is always empty.
struct quad {
  vertex_type* vertices[4];  // corners in the face's winding
  face_type* face;           // the face it came from
  quad* next;                // the next quad, or the free-list link
};

// Nodes per allocation block; blocks are never freed.
constexpr int32_t kTriangleBlockSize = 512;

// The triangles of every face of the topology (the last face's first); quads is set to the empty list.
// The geometry must be bound to the topology.
triangle* TriangulateTopologyWithQuads(topology_type* topology, geometry_type* geometry, quad*& quads,
                                       trans_type trans);
triangle* TriangulateFacesWithQuads(face_type* faces, quad*& quads, trans_type trans);
triangle* TriangulateFaceWithQuads(face_type* face, quad*& quads, trans_type trans);

// Ear clipping of a ring of four or more corners; the ring keeps the corners left. *turned_back is set when
// a triangle turns against the ring.
triangle* TriangulatePoly(triangulation_polygon_type* polygon, trans_type trans, bool* turned_back);

// Planar positions: the corners under the inverse's linear part, dropping the component along which that
// image of the face normal is largest (ties to the lower component).
void ProjectPolygonVertices(triangulation_polygon_type* polygon, trans_type trans);

// Node allocation: from the free list, else the next node of the current block of kTriangleBlockSize.
triangle* NewTriangle(vertex_type* a, vertex_type* b, vertex_type* c, face_type* face);
quad* NewQuad(vertex_type* a, vertex_type* b, vertex_type* c, vertex_type* d, face_type* face);
// Pushes a whole list onto the free list.
void FreeAllTriangles(triangle* list);
void FreeAllQuads(quad* list);
int32_t GetNumTriangles(const triangle* list);
int32_t GetNumQuads(const quad* list);

// Nodes ever taken from blocks (the allocators' running counters).
int32_t Triangles_taken();
