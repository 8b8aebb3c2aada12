// Ear cutting of z polygons into triangles or convex pieces, and the reusable triangle chains.
#include "render/z_triangles.h"

#include <initializer_list>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "render/z_holes.h"

namespace {

// The state of an ear-cutting walk around a list's ring.
struct ear_walk_type {
  z_vertex_list_type* list;  // the list walked
  z_vertex_type* v;          // the current vertex
  z_vertex_type* pred;       // its predecessor in the ring
  int32_t remaining;         // vertices left in the ring
};

// Whether the turn from one unit direction to the next is in the list's own sense.
bool Turns_convex(const z_vertex_list_type* list, vector2_type from, vector2_type to) {
  float cross = Cross_product2(from, to);
  return list->orientation ? cross > 0.0f : cross < 0.0f;
}

// Orients the list, closes its ring and starts at its first vertex.
ear_walk_type Start_walk(z_vertex_list_type* list) {
  Orient_z_polygon(list);
  list->last->next = list->first;
  return {list, list->first, list->last, list->vertex_number};
}

// Twice the signed area of the triangle a, b, c in x and y, in double precision (exact for float positions
// but for the last rounding).
double Twice_area(const z_vertex_type* a, const z_vertex_type* b, const z_vertex_type* c) {
  return (double(b->position.x) - a->position.x) * (double(c->position.y) - a->position.y) -
         (double(b->position.y) - a->position.y) * (double(c->position.x) - a->position.x);
}

bool At_same_place(const z_vertex_type* a, const z_vertex_type* b) {
  return a->position.x == b->position.x && a->position.y == b->position.y;
}

// Whether the diagonal from a to c starts into the ring's inside at a, between its neighbours pred and next.
bool In_cone(const z_vertex_type* pred, const z_vertex_type* a, const z_vertex_type* next, const z_vertex_type* c,
             double sense) {
  if (sense * Twice_area(pred, a, next) >= 0.0)
    return sense * Twice_area(a, c, pred) > 0.0 && sense * Twice_area(c, a, next) > 0.0;
  return !(sense * Twice_area(a, c, next) >= 0.0 && sense * Twice_area(c, a, pred) >= 0.0);
}

// Whether the diagonal from a to c starts strictly outside the ring at a: into the outside, or into the other
// side of a bridge.
bool Out_of_cone(const z_vertex_type* pred, const z_vertex_type* a, const z_vertex_type* next,
                 const z_vertex_type* c, double sense) {
  if (sense * Twice_area(pred, a, next) >= 0.0)
    return sense * Twice_area(a, c, pred) < 0.0 || sense * Twice_area(c, a, next) < 0.0;
  return sense * Twice_area(a, c, next) > 0.0 && sense * Twice_area(c, a, pred) > 0.0;
}

// Whether the ear (v, b, n) turns against the list's sense, its diagonal leaves the ring at v or n, or
// another vertex of the ring lies strictly inside it. The crossing test alone misses both: it skips the edges at v and n and sees no crossing where a
// vertex lies on the diagonal's line, so an ear could reach over a zero-length edge or a bridge. A vertex at
// one of the corners (a bridge's copy, a repeated point) touches the ear without entering it.
bool Ear_is_wrong(const ear_walk_type& walk) {
  const z_vertex_type* v = walk.v;
  const z_vertex_type* b = v->next;
  const z_vertex_type* n = b->next;
  double sense = walk.list->orientation ? 1.0 : -1.0;
  if (sense * Twice_area(v, b, n) < 0.0) return true;
  if (Out_of_cone(walk.pred, v, b, n, sense) || Out_of_cone(b, n, n->next, v, sense)) return true;
  for (const z_vertex_type* w = n->next; w != v; w = w->next) {
    if (At_same_place(w, v) || At_same_place(w, b) || At_same_place(w, n)) continue;
    if (sense * Twice_area(v, b, w) > 0.0 && sense * Twice_area(b, n, w) > 0.0 && sense * Twice_area(n, v, w) > 0.0)
      return true;
  }
  return false;
}

// Whether segments p-q and r-s cross at a point inside both.
bool Cross_properly(const z_vertex_type* p, const z_vertex_type* q, const z_vertex_type* r, const z_vertex_type* s) {
  double d1 = Twice_area(p, q, r), d2 = Twice_area(p, q, s), d3 = Twice_area(r, s, p), d4 = Twice_area(r, s, q);
  return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// An ear judged from positions alone, sound in a ring that touches itself (bridges run both ways, copies of a
// vertex): it turns the list's way, its diagonal starts inside the ring at both ends, no other vertex lies in
// or on it and no edge crosses its diagonal. Vertices at its corners' places are passed over: their edges
// leave the corner outside the ear. An ear over a zero-length edge covers nothing and is always sound.
bool Is_sound_ear(const ear_walk_type& walk) {
  const z_vertex_type* v = walk.v;
  const z_vertex_type* b = v->next;
  const z_vertex_type* n = b->next;
  if (At_same_place(b, v) || At_same_place(b, n)) return true;
  double sense = walk.list->orientation ? 1.0 : -1.0;
  if (!(sense * Twice_area(v, b, n) > 0.0) || !In_cone(walk.pred, v, b, n, sense) ||
      !In_cone(b, n, n->next, v, sense))
    return false;
  for (const z_vertex_type* w = n->next; w != v; w = w->next) {
    bool at_corner = At_same_place(w, v) || At_same_place(w, b) || At_same_place(w, n);
    if (!at_corner && sense * Twice_area(v, b, w) >= 0.0 && sense * Twice_area(b, n, w) >= 0.0 &&
        sense * Twice_area(n, v, w) >= 0.0)
      return false;
    const z_vertex_type* x = w->next;
    if (x != v && !At_same_place(w, v) && !At_same_place(w, n) && !At_same_place(x, v) && !At_same_place(x, n) &&
        Cross_properly(v, n, w, x))
      return false;
  }
  return true;
}

// Whether some corner of the ring turns against the list's sense or turns back on itself (a spike without
// area, as a bridge to a hole without area makes); repeated points are passed over.
bool Has_reflex_corner(const ear_walk_type& walk) {
  double sense = walk.list->orientation ? 1.0 : -1.0;
  const z_vertex_type* a = walk.pred;
  do {
    const z_vertex_type* b = a->next;
    const z_vertex_type* c = b->next;
    while (c != a && At_same_place(c, b)) c = c->next;
    if (!At_same_place(a, b)) {
      double turn = sense * Twice_area(a, b, c);
      double ahead = (double(b->position.x) - a->position.x) * (double(c->position.x) - b->position.x) +
                     (double(b->position.y) - a->position.y) * (double(c->position.y) - b->position.y);
      if (turn < 0.0 || (turn == 0.0 && ahead < 0.0)) return true;
    }
    a = b;
  } while (a != walk.pred);
  return false;
}

bool Is_ear(const ear_walk_type& walk) {
  z_vertex_type* b = walk.v->next;
  z_vertex_type* n = b->next;
  return b->convex && (!walk.v->convex || !n->convex) && !Edge_intersection(walk.v, walk.v, n) && !Ear_is_wrong(walk);
}

// Takes b = v.next out of the ring and updates the turns at v and at the new successor.
z_vertex_type* Cut_ear(ear_walk_type* walk) {
  z_vertex_type* v = walk->v;
  z_vertex_type* b = v->next;
  z_vertex_type* n = b->next;
  v->next = n;
  v->direction = Normalize2(Difference2(Vector_to_vector2(n->position), Vector_to_vector2(v->position)));
  v->convex = Turns_convex(walk->list, walk->pred->direction, v->direction);
  n->convex = Turns_convex(walk->list, v->direction, n->direction);
  walk->remaining--;
  return b;
}

// Cuts ears until three vertices are left or a whole round finds none; on_ear gets each ear (v, b, n)
// before b is taken out, and returns b's new place (or null).
template <typename OnEar>
void Cut_ears(ear_walk_type* walk, OnEar& on_ear) {
  z_vertex_type* stop = walk->v;
  while (walk->remaining > 3) {
    if (Is_ear(*walk)) {
      on_ear(walk->v, walk->v->next, walk->v->next->next);
      on_ear.Removed(Cut_ear(walk));
      stop = walk->v;
      continue;
    }
    walk->pred = walk->v;
    walk->v = walk->v->next;
    if (walk->v == stop) return;
  }
}

// After a walk that stalled on a ring with a reflex corner: cuts sound ears wherever they are,
// and when a whole round finds none, an ear without area (collinear or repeated corners), which leaves the
// covered region as it is; then sound ears again. Whatever is left goes to the fan. A convex ring is left to
// the fan as it is.
template <typename OnEar>
void Cut_sound_ears(ear_walk_type* walk, OnEar& on_ear) {
  if (walk->remaining <= 3 || !Has_reflex_corner(*walk)) return;
  z_vertex_type* stop = walk->v;
  bool flat = false;  // looking for an ear without area
  while (walk->remaining > 3) {
    z_vertex_type* b = walk->v->next;
    if (flat ? Twice_area(walk->v, b, b->next) == 0.0 : Is_sound_ear(*walk)) {
      on_ear(walk->v, b, b->next);
      on_ear.Removed(Cut_ear(walk));
      stop = walk->v;
      flat = false;
      continue;
    }
    walk->pred = walk->v;
    walk->v = b;
    if (walk->v == stop) {
      if (flat) return;
      flat = true;
    }
  }
}

// Collects triangles and keeps the removed vertices in order.
struct triangle_sink_type {
  z_triangle_type* triangles;  // the chain filled
  z_vertex_list_type* list;    // the source list
  z_vertex_type* removed;      // first removed vertex
  z_vertex_type* removed_tail;  // last removed vertex

  void operator()(z_vertex_type* a, z_vertex_type* b, z_vertex_type* c) {
    Add_new_z_triangle(triangles, list->kind, &list->color, a, b, c);
  }
  void Removed(z_vertex_type* b) {
    if (removed_tail) removed_tail->next = b;
    else removed = b;
    removed_tail = b;
    b->next = nullptr;
  }
};

// Makes ears into new three-vertex lists, newest first after the list; removed vertices are pooled.
struct piece_sink_type {
  z_vertex_list_type* list;    // the source list
  z_vertex_list_type* pieces;  // the ear lists, newest first

  void operator()(z_vertex_type* a, z_vertex_type* b, z_vertex_type* c) {
    z_vertex_list_type* ear = New_z_vertex_list(list->kind, list->color, list->textured);
    for (z_vertex_type* v : {a, b, c}) Add_new_z_vertex(ear, v);
    ear->next = pieces;
    pieces = ear;
  }
  void Removed(z_vertex_type* b) {
    Free_z_vertex(&b);
    list->vertex_number--;
  }
};

bool Same_position(const z_vertex_type* a, const z_vertex_type* b) { return a->position == b->position; }

}  // namespace

void Triangulate_z_polygons(z_vertex_list_type* chain, z_triangle_type* triangles) {
  for (; chain; chain = chain->next) {
    if (chain->vertex_number > 4) Triangulate_z_poly(chain, triangles);
    else if (chain->vertex_number == 4) Triangulate_z_quad(chain, triangles);
    else if (chain->vertex_number == 3)
      Add_new_z_triangle(triangles, chain->kind, &chain->color, chain->first, chain->first->next, chain->last);
  }
}

void Triangulate_z_poly(z_vertex_list_type* list, z_triangle_type* triangles) {
  ear_walk_type walk = Start_walk(list);
  triangle_sink_type sink{triangles, list, nullptr, nullptr};
  Cut_ears(&walk, sink);
  Cut_sound_ears(&walk, sink);
  z_vertex_type* v = walk.v;
  while (walk.remaining > 3) {
    sink(v, v->next, v->next->next);
    z_vertex_type* b = v->next;
    v->next = b->next;
    walk.remaining--;
    sink.Removed(b);
  }
  sink(v, v->next, v->next->next);
  z_vertex_type* third = v->next->next;
  list->first = v;
  third->next = sink.removed;
  list->last = sink.removed_tail ? sink.removed_tail : third;
  list->last->next = nullptr;
}

void Triangulate_z_quad(z_vertex_list_type* list, z_triangle_type* triangles) {
  z_vertex_type* a = list->first;
  z_vertex_type* b = a->next;
  z_vertex_type* c = b->next;
  z_vertex_type* d = c->next;
  if (Same_position(a, c)) return;
  // Concave at b or d: b and d turn opposite ways while a and c turn alike, so the diagonal a-c runs outside
  // and b-d inside. A crossed quad turns opposite ways at a and c too and keeps the a-c split.
  if (Twice_area(a, b, c) * Twice_area(c, d, a) < 0.0 && Twice_area(b, c, d) * Twice_area(d, a, b) > 0.0) {
    Add_new_z_triangle(triangles, list->kind, &list->color, b, c, d);
    Add_new_z_triangle(triangles, list->kind, &list->color, d, a, b);
    return;
  }
  if (!Same_position(a, b) && !Same_position(b, c)) Add_new_z_triangle(triangles, list->kind, &list->color, a, b, c);
  if (!Same_position(a, d) && !Same_position(c, d)) Add_new_z_triangle(triangles, list->kind, &list->color, a, c, d);
}

void Convexify_z_polygons(z_vertex_list_type* chain) {
  while (chain) {
    z_vertex_list_type* successor = chain->next;
    if (chain->vertex_number > 4) Convexify_z_poly(chain);
    chain = successor;
  }
}

void Convexify_z_polygon(z_vertex_list_type* list) {
  if (list->vertex_number > 4) Convexify_z_poly(list);
}

void Convexify_z_poly(z_vertex_list_type* list) {
  ear_walk_type walk = Start_walk(list);
  piece_sink_type sink{list, nullptr};
  Cut_ears(&walk, sink);
  list->first = walk.v;
  list->last = walk.pred;
  list->last->next = nullptr;
  if (!sink.pieces) return;
  z_vertex_list_type* tail = sink.pieces;
  while (tail->next) tail = tail->next;
  tail->next = list->next;
  list->next = sink.pieces;
}

void Add_new_z_triangle(z_triangle_type* triangles, z_vertex_list_kind_type kind, color_type* color,
                        z_vertex_type* a, z_vertex_type* b, z_vertex_type* c) {
  z_triangle_type* t = triangles;
  while (t->in_use && t->next) t = t->next;
  if (t->in_use) {
    auto* fresh = static_cast<z_triangle_type*>(OVMalloc(sizeof(z_triangle_type)));
    Check_allocation(fresh, __FILE__, __LINE__);
    t = t->next = fresh;
  }
  t->a = a;
  t->b = b;
  t->c = c;
  t->kind = kind;
  t->color = color;
  t->in_use = true;
}

void Recycle_z_triangles(z_triangle_type* triangles) {
  for (; triangles; triangles = triangles->next) triangles->in_use = false;
}

void Free_z_triangles(z_triangle_type* triangles) {
  while (triangles) {
    z_triangle_type* next = triangles->next;
    OVFree(triangles);
    triangles = next;
  }
}
