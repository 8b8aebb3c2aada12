// Face triangulation for the vertex-array renderer.
#include "modeller/array_triangulation.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "modeller/geometry.h"
#include "modeller/records.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"

namespace {

// A node allocator: a free list, then the nodes of the newest block. The blocks go with the pool.
template <class T>
struct node_pool {
  T* free_list = nullptr;
  std::vector<std::unique_ptr<T[]>> blocks;
  // Counts nodes handed out of blocks, not those reused from the free list, and is not lowered
  // when nodes come back. Taken modulo kTriangleBlockSize, it is also the next unused slot of the
  // newest block.
  int32_t counter = 0;

  T* Take() {
    if (T* node = free_list) {
      free_list = node->next;
      return node;
    }
    // A remainder of 0 means that the newest block is full or that there is none yet. With 512
    // nodes per block, counter 512 adds a second block and hands out its slot 0, and counter 513
    // hands out slot 1.
    if (counter % kTriangleBlockSize == 0) blocks.push_back(std::make_unique<T[]>(kTriangleBlockSize));
    return &blocks.back()[counter++ % kTriangleBlockSize];
  }

  void Give_back(T* list) {
    while (list) {
      // The link is saved before it is overwritten. The nodes land on the free list in reverse
      // order, and a null list changes nothing.
      T* next = list->next;
      list->next = free_list;
      free_list = list;
      list = next;
    }
  }
};

node_pool<triangle> psTriangleBlock;
node_pool<quad> psQuadBlock;

vector_type Position(const vertex_type* v) { return v->point->point_geometry->position; }

// v under the linear part of t.
vector_type Linear(const trans_type& t, vector_type v) {
  return t.x_axis * v.x + t.y_axis * v.y + t.z_axis * v.z;
}

// Whether the corner triple turns against the ring, beyond rounding.
bool Turns_back(const polygon_vertex_type* a, const polygon_vertex_type* b, const polygon_vertex_type* c,
                bool counter_clockwise) {
  vector2_type ab = Difference2(b->position, a->position), ac = Difference2(c->position, a->position);
  float turn = Cross_product2(ab, ac) * (counter_clockwise ? 1.0f : -1.0f);
  // The threshold scales with both sides, so it does not depend on the size of the face. A
  // zero-length side makes both operands 0, so a degenerate corner does not count as turning back.
  return turn < -1e-4f * Vector_length2(ab) * Vector_length2(ac);
}

// Takes b out of the ring after a.
void Unlink(triangulation_polygon_type* polygon, polygon_vertex_type* a, polygon_vertex_type* b) {
  // a must be the corner directly before b, since its link closes the gap. first and last are
  // moved off b before b is freed, so the ring stays whole for the next clip.
  a->next = b->next;
  if (polygon->first == b) polygon->first = b->next;
  if (polygon->last == b) polygon->last = a;
  polygon->vertex_count--;
  OVFree(b);
}

bool Convex_turn(float cross, bool counter_clockwise) { return counter_clockwise ? cross > 0 : cross < 0; }

// Emits (a, b, c) in front of *result and takes b out.
void Clip(triangulation_polygon_type* polygon, polygon_vertex_type* a, triangle** result, bool* turned_back) {
  polygon_vertex_type* b = a->next;
  polygon_vertex_type* c = b->next;
  // The test and the triangle both read b, so they come before Unlink frees it. The flag is raised
  // here but not cleared, so one such triangle marks the whole ring and the caller must start it
  // at false.
  if (Turns_back(a, b, c, polygon->counter_clockwise)) *turned_back = true;
  triangle* t = NewTriangle(a->vertex, b->vertex, c->vertex, polygon->face);
  t->next = *result;
  *result = t;
  Unlink(polygon, a, b);
}

// The outer cycle's normal from its positions (Newell's sum).
vector_type Cycle_normal(const triangulation_polygon_type* polygon) {
  vector_type n = zero_vector;
  const polygon_vertex_type* v = polygon->first;
  for (int32_t i = 0; i < polygon->vertex_count; i++, v = v->next) {
    vector_type p = Position(v->vertex), q = Position(v->next->vertex);
    // The sum is twice the enclosed area along the normal: the square (0,0), (1,0), (1,1), (0,1)
    // at z = 0 adds 0, 1, 1, 0 and gives (0, 0, 2). It is left unnormalised because only the sign
    // of a dot product with it is used.
    n = n + Cross_product(p, q);
  }
  return n;
}

// The modeller's triangles of the face, each turned the way of the outer cycle.
triangle* Modeller_triangles(face_type* face, vector_type outer_normal) {
  triangle_type* cut = Triangulate_face(face);
  triangle* result = nullptr;
  for (const triangle_type* t = cut; t; t = t->next) {
    vertex_type* a = t->vertices[0];
    vertex_type* b = t->vertices[1];
    vertex_type* c = t->vertices[2];
    vector_type pa = Position(a);
    // Exchanging two corners reverses the winding. A triangle of zero area gives 0 and keeps its
    // order.
    if (Dot_product(Cross_product(Position(b) - pa, Position(c) - pa), outer_normal) < 0) std::swap(b, c);
    triangle* node = NewTriangle(a, b, c, face);
    node->next = result;
    result = node;
  }
  Free_triangles(&cut);
  return result;
}

}  // namespace

triangle* NewTriangle(vertex_type* a, vertex_type* b, vertex_type* c, face_type* face) {
  // A recycled node still holds its old corners and free-list link. The assignment below replaces
  // every field, so the node starts as a list of one.
  triangle* t = psTriangleBlock.Take();
  *t = {{a, b, c}, face, nullptr};
  return t;
}

quad* NewQuad(vertex_type* a, vertex_type* b, vertex_type* c, vertex_type* d, face_type* face) {
  quad* q = psQuadBlock.Take();
  *q = {{a, b, c, d}, face, nullptr};
  return q;
}

void FreeAllTriangles(triangle* list) { psTriangleBlock.Give_back(list); }
void FreeAllQuads(quad* list) { psQuadBlock.Give_back(list); }
int32_t GetNumTriangles(const triangle* list) { return List_length(list); }
int32_t GetNumQuads(const quad* list) { return List_length(list); }
// The counter grows only when the free list is empty, so this is the largest number of triangle
// nodes in use at one time.
int32_t Triangles_taken() { return psTriangleBlock.counter; }

void ProjectPolygonVertices(triangulation_polygon_type* polygon, trans_type trans) {
  trans_type inverse;
  Inverse_trans(&inverse, &trans);
  vector_type n = Linear(inverse, polygon->normal);
  float a0 = std::fabs(n.x), a1 = std::fabs(n.y), a2 = std::fabs(n.z);
  // A normal of (0.1, -0.9, 0.3) drops y. The comparisons are strict, so (0.5, 0.5, 0.1) drops x,
  // as does a zero normal.
  int dropped = a2 > a1 && a2 > a0 ? 2 : a1 > a0 ? 1 : 0;
  polygon_vertex_type* v = polygon->first;
  for (int32_t i = 0; i < polygon->vertex_count; i++, v = v->next) {
    vector_type p = Linear(inverse, Position(v->vertex));
    // Keeping (x, z) mirrors the ring: one running counter-clockwise about +y comes out clockwise.
    // The winding must therefore be judged on these projected positions.
    v->position = dropped == 0 ? vector2_type{p.y, p.z} : dropped == 1 ? vector2_type{p.x, p.z} : vector2_type{p.x, p.y};
  }
}

triangle* TriangulatePoly(triangulation_polygon_type* polygon, trans_type trans, bool* turned_back) {
  ProjectPolygonVertices(polygon, trans);
  Orient_polygon(polygon);
  bool ccw = polygon->counter_clockwise;
  polygon_vertex_type* a = polygon->first;
  polygon_vertex_type* p = polygon->last;
  // The corner where the last clip happened, or the starting corner. Clip removes the corner after
  // a, and a then becomes last_clip, so this pointer stays in the ring.
  polygon_vertex_type* last_clip = a;
  triangle* result = nullptr;
  while (polygon->vertex_count > 3) {
    polygon_vertex_type* b = a->next;
    polygon_vertex_type* c = b->next;
    // b is cut as an ear if it is convex, at least one neighbour is not, and the new side a-c
    // meets no edge. In an all-convex ring no corner qualifies, so the scan makes one lap and
    // leaves the ring to the fan: a pentagon takes two fan clips and the final one, three
    // triangles.
    if (b->convex && !(a->convex && c->convex) && !Edge_intersection(a, a, c)) {
      Clip(polygon, a, &result, turned_back);
      // The side leaving a now ends at c, so the turns at a and c have changed and are worked out
      // again; later ear tests read them. p is still the corner before a.
      a->direction = Normalize2(Difference2(c->position, a->position));
      a->convex = Convex_turn(Cross_product2(p->direction, a->direction), ccw);
      c->convex = Convex_turn(Cross_product2(a->direction, c->direction), ccw);
      last_clip = a;
      continue;
    }
    p = a;
    a = b;
    // A full lap without a clip means that another would find nothing either.
    if (a == last_clip) break;
  }
  while (polygon->vertex_count > 3) Clip(polygon, a, &result, turned_back);
  // Three corners are left, a, its successor and p. The last clip removes the successor, so a and
  // p are the ring that remains to be freed.
  polygon->first = a;
  polygon->last = p;
  Clip(polygon, a, &result, turned_back);
  return result;
}

triangle* TriangulateFaceWithQuads(face_type* face, quad*& quads, trans_type trans) {
  quads = nullptr;
  if (!face->first_cycle) return nullptr;
  triangulation_polygon_type* polygon = Face_to_polygon(face);
  triangle* result = nullptr;
  // A second polygon means that the face has more than one cycle, which ear clipping of a single
  // ring cannot handle.
  if (polygon->next) {
    result = Modeller_triangles(face, Cycle_normal(polygon));
  } else if (polygon->vertex_count == 3) {
    polygon_vertex_type* a = polygon->first;
    result = NewTriangle(a->vertex, a->next->vertex, a->next->next->vertex, face);
  } else if (polygon->vertex_count > 3) {
    // Taken before the clipping, which removes corners from the ring.
    vector_type outer_normal = Cycle_normal(polygon);
    bool turned_back = false;
    result = TriangulatePoly(polygon, trans, &turned_back);
    if (turned_back) {
      // The rejected triangles go back first, so the modeller's triangles can reuse their nodes.
      FreeAllTriangles(result);
      result = Modeller_triangles(face, outer_normal);
    }
  }
  Free_triangulation_polygon(&polygon);
  return result;
}

triangle* TriangulateFacesWithQuads(face_type* faces, quad*& quads, trans_type trans) {
  triangle* result = nullptr;
  for (face_type* face = faces; face; face = face->next) {
    triangle* block = TriangulateFaceWithQuads(face, quads, trans);
    if (!block) continue;
    triangle* tail = block;
    while (tail->next) tail = tail->next;
    // Only the new block is walked to its tail, so joining costs time in proportion to the
    // triangles, not to the list built so far.
    tail->next = result;
    result = block;
  }
  quads = nullptr;
  return result;
}

triangle* TriangulateTopologyWithQuads(topology_type* topology, geometry_type*, quad*& quads, trans_type trans) {
  return TriangulateFacesWithQuads(topology->first_face, quads, trans);
}
