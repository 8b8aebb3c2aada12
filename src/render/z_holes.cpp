// Orientation of z polygons, segment crossing tests and the merging of holes into their outline.
#include "render/z_holes.h"

#include <algorithm>
#include <cmath>

namespace {

// Closes the list into a ring (next and prev) and opens it again.
void Close_ring(z_vertex_list_type* list) {
  list->last->next = list->first;
  list->first->prev = list->last;
}

void Open_ring(z_vertex_list_type* list) {
  list->last->next = nullptr;
  list->first->prev = nullptr;
}

vector2_type Direction_to(const z_vertex_type* from, const z_vertex_type* to) {
  return Normalize2(Difference2(Vector_to_vector2(to->position), Vector_to_vector2(from->position)));
}

// Reverses the vertex order of a list (its prev links made consistent) and its orientation flag.
void Reverse_z_list(z_vertex_list_type* list) {
  z_vertex_type* v = list->first;
  while (v) {
    z_vertex_type* next = v->next;
    v->next = v->prev;
    v->prev = next;
    v = next;
  }
  std::swap(list->first, list->last);
  list->orientation = !list->orientation;
}

bool At_same_place(const z_vertex_type* a, const z_vertex_type* b) {
  return a->position.x == b->position.x && a->position.y == b->position.y;
}

// Whether w lies on the segment from a to b, between its ends (exact for float positions but for the last
// rounding).
bool On_segment(const z_vertex_type* a, const z_vertex_type* b, const z_vertex_type* w) {
  double ax = a->position.x, ay = a->position.y, bx = b->position.x, by = b->position.y;
  double wx = w->position.x, wy = w->position.y;
  if ((bx - ax) * (wy - ay) - (by - ay) * (wx - ax) != 0.0) return false;
  return std::min(ax, bx) <= wx && wx <= std::max(ax, bx) && std::min(ay, by) <= wy && wy <= std::max(ay, by);
}

// Whether segment h -> v crosses no ring of the lists from polygon up to (not including) end, and, when
// strict, passes through none of their vertices: a bridge through a vertex could run along the inside of a
// hole.
bool Bridge_is_clear(z_vertex_list_type* polygon, z_vertex_list_type* end, z_vertex_type* h, z_vertex_type* v,
                     bool strict) {
  for (z_vertex_list_type* list = polygon; list != end; list = list->next) {
    if (Edge_intersection(list->first, h, v)) return false;
    if (!strict) continue;
    z_vertex_type* w = list->first;
    do {
      if (!At_same_place(w, h) && !At_same_place(w, v) && On_segment(h, v, w)) return false;
      w = w->next;
    } while (w != list->first);
  }
  return true;
}

// Links the hole's ring into the polygon's between p and v: p, v', the hole from h to its last, h', v.
void Bridge(z_vertex_list_type* polygon, z_vertex_list_type* hole, z_vertex_type* p, z_vertex_type* v) {
  z_vertex_type* h = hole->first;
  z_vertex_type* v_copy = Copy_z_vertex(v);
  z_vertex_type* h_copy = Copy_z_vertex(h);
  p->next = v_copy;
  v_copy->prev = p;
  v_copy->next = h;
  h->prev = v_copy;
  hole->last->next = h_copy;
  h_copy->prev = hole->last;
  h_copy->next = v;
  v->prev = h_copy;
  polygon->first = v_copy;
  polygon->last = p;
  polygon->vertex_number += hole->vertex_number + 2;
  hole->first = hole->last = nullptr;
  hole->vertex_number = 0;
}

// Twice the signed area of the triangle a, b, c in x and y.
double Twice_area(const z_vertex_type* a, const z_vertex_type* b, const z_vertex_type* c) {
  return (double(b->position.x) - a->position.x) * (double(c->position.y) - a->position.y) -
         (double(b->position.y) - a->position.y) * (double(c->position.x) - a->position.x);
}

// Whether the segment from a to c starts into the face at a, between a's ring neighbours, the face lying to
// the left of the ring for sense 1 and to the right for -1. Of the copies of a bridged vertex only one has
// the new bridge inside its corner; a bridge from another copy would cross the ring there.
bool Into_face(const z_vertex_type* a, const z_vertex_type* c, double sense) {
  const z_vertex_type* pred = a->prev;
  const z_vertex_type* next = a->next;
  if (sense * Twice_area(pred, a, next) >= 0.0)
    return sense * Twice_area(a, c, pred) > 0.0 && sense * Twice_area(c, a, next) > 0.0;
  return !(sense * Twice_area(a, c, next) >= 0.0 && sense * Twice_area(c, a, pred) >= 0.0);
}

// Twice the signed area of the polygon's ring.
double Twice_area(const z_vertex_list_type* polygon) {
  double sum = 0.0;
  const z_vertex_type* a = polygon->first;
  do {
    const z_vertex_type* b = a->next;
    sum += double(a->position.x) * b->position.y - double(b->position.x) * a->position.y;
    a = b;
  } while (a != polygon->first);
  return sum;
}

// Tries every polygon vertex, from the first, as the other end of a bridge from the hole's first vertex.
// Strict (for an outline with area): the bridge must also start into the face at both ends and pass through
// no vertex. An outline without area (a face seen edge-on in x and y) is bridged by crossings alone.
bool Bridge_hole(z_vertex_list_type* polygon, z_vertex_list_type* hole, z_vertex_list_type* end, bool strict) {
  z_vertex_type* v = polygon->first;
  double sense = polygon->orientation ? 1.0 : -1.0;
  do {
    if ((!strict || (Into_face(v, hole->first, sense) && Into_face(hole->first, v, sense))) &&
        Bridge_is_clear(polygon, end, hole->first, v, strict)) {
      Bridge(polygon, hole, v->prev, v);
      return true;
    }
    v = v->next;
  } while (v != polygon->first);
  return false;
}

// Bridges the hole from the first of its other vertices that can be bridged.
bool Bridge_hole_elsewhere(z_vertex_list_type* polygon, z_vertex_list_type* hole, z_vertex_list_type* end,
                           bool strict) {
  z_vertex_type* first = hole->first;
  for (z_vertex_type* h = first->next; h != first; h = h->next) {
    hole->first = h;
    hole->last = h->prev;
    if (Bridge_hole(polygon, hole, end, strict)) return true;
  }
  hole->first = first;
  hole->last = first->prev;
  return false;
}

// Puts the chain's holes (non-empty ones, rings closed, turned against the polygon) after the polygon and
// returns how many there are.
int Prepare_holes(z_vertex_list_type* polygon, z_vertex_list_type* holes) {
  z_vertex_list_type* end = polygon->next;
  z_vertex_list_type* tail = polygon;
  int count = 0;
  while (holes) {
    z_vertex_list_type* hole = holes;
    holes = holes->next;
    if (!hole->first) {
      Free_z_vertex_list(&hole);
      continue;
    }
    Orient_z_polygon(hole);
    if (hole->orientation == polygon->orientation) Reverse_z_list(hole);
    Close_ring(hole);
    tail = tail->next = hole;
    count++;
  }
  tail->next = end;
  return count;
}

// Returns the hole after the polygon to the pools.
void Drop_first_hole(z_vertex_list_type* polygon) {
  z_vertex_list_type* hole = polygon->next;
  polygon->next = hole->next;
  if (hole->first) Open_ring(hole);
  Free_z_vertex_list(&hole);
}

// Moves the hole after the polygon to just before end.
void Move_first_hole_back(z_vertex_list_type* polygon, z_vertex_list_type* end) {
  z_vertex_list_type* hole = polygon->next;
  if (hole->next == end) return;
  polygon->next = hole->next;
  z_vertex_list_type* tail = polygon;
  while (tail->next != end) tail = tail->next;
  tail->next = hole;
  hole->next = end;
}

}  // namespace

vector2_type Vector_to_vector2(vector_type v) { return {v.x, v.y}; }

void Orient_z_polygon(z_vertex_list_type* list) {
  if (!list->first) return;
  list->last->next = list->first;
  for (z_vertex_type* v = list->first;; v = v->next) {
    v->direction = Direction_to(v, v->next);
    if (v == list->last) break;
  }
  double positive = 0.0, negative = 0.0;
  for (z_vertex_type* a = list->first;; a = a->next) {
    z_vertex_type* b = a->next;
    float dot = std::clamp(Dot_product2(a->direction, b->direction), -1.0f, 1.0f);
    float cross = Cross_product2(a->direction, b->direction);
    b->convex = cross > 0.0f;
    (cross > 0.0f ? positive : negative) += std::acos(dot);
    if (a == list->last) break;
  }
  list->orientation = positive > negative;
  list->last->next = nullptr;
  if (!list->orientation)
    for (z_vertex_type* v = list->first; v; v = v->next) v->convex = !v->convex;
}

bool Line_intersection(vector2_type p1, vector2_type p2, vector2_type p3, vector2_type p4, float* t, float* s,
                       bool inclusive) {
  vector2_type d1 = Difference2(p2, p1), d2 = Difference2(p4, p3), w = Difference2(p1, p3);
  float num = w.y * d2.x - w.x * d2.y;
  float den = d1.x * d2.y - d1.y * d2.x;
  if (num == 0.0f || den == 0.0f) {
    *t = *s = 0.0f;
    return false;
  }
  *t = num / den;
  *s = std::fabs(d2.x) > std::fabs(d2.y) ? (*t * d1.x + p1.x - p3.x) / d2.x : (*t * d1.y + p1.y - p3.y) / d2.y;
  if (inclusive) return 0.0f <= *t && *t <= 1.0f && 0.0f <= *s && *s <= 1.0f;
  return 0.0f < *t && *t < 1.0f && 0.0f < *s && *s < 1.0f;
}

bool Edge_intersection(z_vertex_type* ring, z_vertex_type* a, z_vertex_type* b) {
  vector2_type p1 = Vector_to_vector2(a->position), p2 = Vector_to_vector2(b->position);
  z_vertex_type* e = ring;
  do {
    z_vertex_type* f = e->next;
    bool touches = e == a || e == b || f == a || f == b;
    float t, s;
    if (!touches && Line_intersection(p1, p2, Vector_to_vector2(e->position), Vector_to_vector2(f->position), &t,
                                      &s, !a->convex))
      return true;
    e = f;
  } while (e != ring);
  return false;
}

// Holes are bridged one at a time from the hole after the polygon; a hole that cannot be bridged moves to
// the back. When a whole round of the remaining holes bridges none, each is tried from its other vertices;
// when that round bridges none either, the remaining holes are dropped.
void Remove_z_holes(z_vertex_list_type* polygon, z_vertex_list_type** holes) {
  z_vertex_list_type* chain = *holes;
  *holes = nullptr;
  if (!chain) return;
  if (!polygon->first) {
    Free_z_vertex_lists(&chain);
    return;
  }
  z_vertex_list_type* end = polygon->next;
  Orient_z_polygon(polygon);
  int remaining = Prepare_holes(polygon, chain);
  Close_ring(polygon);
  bool strict = Twice_area(polygon) != 0.0;
  for (int failures = 0, failures_elsewhere = 0; remaining > 0;) {
    if (failures == remaining) {
      if (failures_elsewhere == remaining) {
        Drop_first_hole(polygon);
        remaining--;
        failures = failures_elsewhere = remaining;
      } else if (Bridge_hole_elsewhere(polygon, polygon->next, end, strict)) {
        Drop_first_hole(polygon);
        remaining--;
        failures = failures_elsewhere = 0;
      } else {
        Move_first_hole_back(polygon, end);
        failures_elsewhere++;
      }
      continue;
    }
    if (Bridge_hole(polygon, polygon->next, end, strict)) {
      Drop_first_hole(polygon);
      remaining--;
      failures = 0;
    } else {
      Move_first_hole_back(polygon, end);
      failures++;
    }
  }
  Open_ring(polygon);
}
