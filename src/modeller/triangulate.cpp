// Face triangulation: direct splits, projection, hole bridging and ear clipping.
#include "modeller/triangulate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/console.h"
#include "modeller/contour_triangulation.h"
#include "modeller/records.h"

namespace {

vector_type Point_position(const vertex_type* vertex) { return vertex->point->point_geometry->position; }

vertex_type* Start_vertex(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_vertex : directed->edge->second_vertex;
}

// A ring of working vertices for a cycle.
triangulation_polygon_type* Cycle_to_polygon(const cycle_type* cycle, face_type* face) {
  auto* polygon = Allocate_records<triangulation_polygon_type>(1, __FILE__, __LINE__);
  polygon->face = face;
  if (face->face_geometry) polygon->normal = face->face_geometry->normal;
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    Append_to_list(&polygon->first, &polygon->last, New_polygon_vertex(Start_vertex(d)));
    ++polygon->vertex_count;
  }
  if (polygon->last) polygon->last->next = polygon->first;
  return polygon;
}

void Free_ring(triangulation_polygon_type* polygon) {
  polygon_vertex_type* vertex = polygon->first;
  for (int32_t n = 0; n < polygon->vertex_count; ++n) {
    polygon_vertex_type* next = vertex->next;
    OVFree(vertex);
    vertex = next;
  }
  OVFree(polygon);
}

// Planar positions on the coordinate plane chosen by the normal: (x, y) when |n.z| > |n.y|, else (x, z) when
// |n.y| > |n.x|, else (y, z).
void Project_ring(triangulation_polygon_type* polygon, vector_type normal) {
  polygon_vertex_type* vertex = polygon->first;
  for (int32_t n = 0; n < polygon->vertex_count; ++n, vertex = vertex->next) {
    vector_type p = Point_position(vertex->vertex);
    if (std::fabs(normal.z) > std::fabs(normal.y))
      vertex->position = {p.x, p.y};
    else if (std::fabs(normal.y) > std::fabs(normal.x))
      vertex->position = {p.x, p.z};
    else
      vertex->position = {p.y, p.z};
  }
}

// Holes of fewer than three vertices enclose nothing; they are left out.
void Drop_empty_holes(triangulation_polygon_type* outer) {
  for (triangulation_polygon_type** link = &outer->next; *link;) {
    triangulation_polygon_type* hole = *link;
    if (hole->vertex_count >= 3) {
      link = &hole->next;
      continue;
    }
    *link = hole->next;
    Free_ring(hole);
  }
}

void Reverse_ring(triangulation_polygon_type* polygon) {
  polygon_vertex_type* previous = polygon->last;
  polygon_vertex_type* vertex = polygon->first;
  for (int32_t n = 0; n < polygon->vertex_count; ++n) {
    polygon_vertex_type* next = vertex->next;
    vertex->next = previous;
    previous = vertex;
    vertex = next;
  }
  std::swap(polygon->first, polygon->last);
  polygon->counter_clockwise = !polygon->counter_clockwise;
}

polygon_vertex_type* Copy_polygon_vertex(const polygon_vertex_type* vertex) {
  polygon_vertex_type* copy = New_polygon_vertex(vertex->vertex);
  *copy = *vertex;
  return copy;
}

// Whether the bridge from the hole's first vertex to v crosses the outer ring or any hole ring.
bool Bridge_crosses(const triangulation_polygon_type* outer, const polygon_vertex_type* hole_vertex,
                    const polygon_vertex_type* v) {
  for (const triangulation_polygon_type* ring = outer; ring; ring = ring->next)
    if (Edge_intersection(ring->first, hole_vertex, v)) return true;
  return false;
}

// Splices the first hole into the outer ring through the first outer vertex that a free bridge reaches:
// p → v′ → H.first … H.last → h′ → v. False when no outer vertex can be reached.
bool Bridge_first_hole(triangulation_polygon_type* outer) {
  triangulation_polygon_type* hole = outer->next;
  polygon_vertex_type* p = outer->last;
  polygon_vertex_type* v = outer->first;
  for (int32_t n = 0; n < outer->vertex_count; ++n, p = v, v = v->next) {
    if (Bridge_crosses(outer, hole->first, v)) continue;
    polygon_vertex_type* v_copy = Copy_polygon_vertex(v);
    polygon_vertex_type* h_copy = Copy_polygon_vertex(hole->first);
    p->next = v_copy;
    v_copy->next = hole->first;
    hole->last->next = h_copy;
    h_copy->next = v;
    outer->vertex_count += hole->vertex_count + 2;
    outer->first = v_copy;
    outer->last = p;
    outer->next = hole->next;
    OVFree(hole);
    return true;
  }
  return false;
}

void Move_first_hole_to_end(triangulation_polygon_type* outer) {
  triangulation_polygon_type* hole = outer->next;
  if (!hole->next) return;
  outer->next = hole->next;
  triangulation_polygon_type* last = outer->next;
  while (last->next) last = last->next;
  last->next = hole;
  hole->next = nullptr;
}

int Hole_count(const triangulation_polygon_type* outer) {
  int count = 0;
  for (const triangulation_polygon_type* hole = outer->next; hole; hole = hole->next) ++count;
  return count;
}

// Whether the polygon turns its own way from direction a to direction b.
bool Turn(const triangulation_polygon_type* polygon, vector2_type a, vector2_type b) {
  float cross = Cross_product2(a, b);
  return polygon->counter_clockwise ? cross > 0.0f : cross < 0.0f;
}

// Twice the signed area of the triangle a, b, c (positive counter-clockwise), in double precision: from float
// positions it is exact but for the last rounding, so nearly collinear corners get their true side.
double Twice_area(vector2_type a, vector2_type b, vector2_type c) {
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Whether point p lies in the triangle a, b, c (bounds included) of the polygon's orientation.
bool In_triangle(const triangulation_polygon_type* polygon, vector2_type p, vector2_type a, vector2_type b,
                 vector2_type c) {
  double sign = polygon->counter_clockwise ? 1.0 : -1.0;
  return sign * Twice_area(a, b, p) >= 0.0 && sign * Twice_area(b, c, p) >= 0.0 && sign * Twice_area(c, a, p) >= 0.0;
}

// Whether the ear (cur, mid, far) turns the polygon's way and no other remaining vertex lies in it. A vertex at
// one of the ear's corners (the second copy of a bridged vertex) does not count: it touches the ear without
// entering it. The turn is judged from the positions, not from the convex flags: nearly collinear corners
// can carry a flag that rounding set, and cutting them would give a reversed sliver.
bool Ear_empty(const triangulation_polygon_type* polygon, const polygon_vertex_type* cur) {
  const polygon_vertex_type* mid = cur->next;
  const polygon_vertex_type* far = mid->next;
  vector2_type a = cur->position, b = mid->position, c = far->position;
  if (!((polygon->counter_clockwise ? 1.0 : -1.0) * Twice_area(a, b, c) > 0.0)) return false;
  for (const polygon_vertex_type* w = far->next; w != cur; w = w->next) {
    if (w->position == a || w->position == b || w->position == c) continue;
    if (In_triangle(polygon, w->position, a, b, c)) return false;
  }
  return true;
}

// Where an ear-clipping pass stands.
struct clip_state_type {
  triangulation_polygon_type* polygon;  // the ring being cut
  polygon_vertex_type* prev;            // cur's predecessor
  polygon_vertex_type* cur;             // where the walk stands
  triangle_type* triangles;             // the face's triangles, newest first
};

void Push_triangle(clip_state_type* state, triangle_type* triangle) {
  triangle->next = state->triangles;
  state->triangles = triangle;
}

// Cuts the ear at mid = cur.next: its triangle joins the list and mid leaves the ring.
void Clip_ear(clip_state_type* state) {
  triangulation_polygon_type* polygon = state->polygon;
  polygon_vertex_type* cur = state->cur;
  polygon_vertex_type* mid = cur->next;
  polygon_vertex_type* far = mid->next;
  Push_triangle(state, New_triangle(cur->vertex, mid->vertex, far->vertex, polygon->face));
  cur->next = far;
  if (polygon->first == mid) polygon->first = far;
  if (polygon->last == mid) polygon->last = cur;
  --polygon->vertex_count;
  OVFree(mid);
  cur->direction = Normalize2(Difference2(far->position, cur->position));
  cur->convex = Turn(polygon, state->prev->direction, cur->direction);
  far->convex = Turn(polygon, cur->direction, far->direction);
}

// One pass: cuts the ears that the test accepts until three vertices remain or the walk comes back to
// where it last cut (or started) without cutting.
template <class Test>
void Clip_pass(clip_state_type* state, Test accepts) {
  polygon_vertex_type* marker = state->cur;
  while (state->polygon->vertex_count > 3) {
    if (accepts(state->cur)) {
      Clip_ear(state);
      marker = state->cur;
      continue;
    }
    state->prev = state->cur;
    state->cur = state->cur->next;
    if (state->cur == marker) return;
  }
}

// The last pass cuts any convex empty ear; should a whole round find none (a degenerate ring), it cuts at
// cur regardless, so that the pass always ends.
void Clip_remaining(clip_state_type* state) {
  bool forced = false;
  polygon_vertex_type* marker = state->cur;
  while (state->polygon->vertex_count > 3) {
    if (forced || (state->cur->next->convex && Ear_empty(state->polygon, state->cur))) {
      Clip_ear(state);
      marker = state->cur;
      forced = false;
      continue;
    }
    state->prev = state->cur;
    state->cur = state->cur->next;
    forced = state->cur == marker;
  }
}

triangle_type* Clip_ears(triangulation_polygon_type* polygon) {
  clip_state_type state{polygon, polygon->last, polygon->first, nullptr};
  Clip_pass(&state, [polygon](const polygon_vertex_type* cur) {
    const polygon_vertex_type* mid = cur->next;
    return !cur->convex && mid->convex && !Edge_intersection(cur, cur, mid->next) && Ear_empty(polygon, cur);
  });
  Clip_pass(&state, [polygon](const polygon_vertex_type* cur) {
    const polygon_vertex_type* mid = cur->next;
    return mid->convex && !mid->next->convex && !Edge_intersection(cur, cur, mid->next) && Ear_empty(polygon, cur);
  });
  Clip_remaining(&state);
  polygon_vertex_type* cur = state.cur;
  Push_triangle(&state, New_triangle(cur->vertex, cur->next->vertex, cur->next->next->vertex, polygon->face));
  return state.triangles;
}

// The area vector of the triangle a, b, c along n (positive when it turns the way n says).
float Turn_along(vector_type a, vector_type b, vector_type c, vector_type n) {
  return Dot_product(Cross_product(b - a, c - a), n);
}

// A quadrilateral A, B, C, D: (A, B, C) then (C, D, A) when the diagonal A-C lies inside it, else (B, C, D)
// then (D, A, B).
triangle_type* Split_quadrilateral(const triangulation_polygon_type* polygon) {
  const polygon_vertex_type* v = polygon->first;
  vertex_type* q[4] = {v->vertex, v->next->vertex, v->next->next->vertex, v->next->next->next->vertex};
  vector_type p[4] = {Point_position(q[0]), Point_position(q[1]), Point_position(q[2]), Point_position(q[3])};
  vector_type n = Cross_product(p[2] - p[0], p[3] - p[1]);
  bool ac_inside = Turn_along(p[0], p[1], p[2], n) > 0.0f && Turn_along(p[2], p[3], p[0], n) > 0.0f;
  bool bd_inside = Turn_along(p[1], p[2], p[3], n) > 0.0f && Turn_along(p[3], p[0], p[1], n) > 0.0f;
  int s = !ac_inside && bd_inside ? 1 : 0;
  triangle_type* first = New_triangle(q[s], q[s + 1], q[s + 2], polygon->face);
  first->next = New_triangle(q[s + 2], q[(s + 3) % 4], q[s], polygon->face);
  return first;
}

// The triangles of a projected face with holes, cut by the contour triangulation that every renderer shares;
// false when it fails.
bool Cut_with_holes(const triangulation_polygon_type* outer, triangle_type** triangles) {
  std::vector<const polygon_vertex_type*> corners;
  std::vector<double> xy;
  std::vector<int32_t> ends;
  for (const triangulation_polygon_type* ring = outer; ring; ring = ring->next) {
    const polygon_vertex_type* v = ring->first;
    for (int32_t n = 0; n < ring->vertex_count; ++n, v = v->next) {
      corners.push_back(v);
      xy.insert(xy.end(), {double(v->position.x), double(v->position.y)});
    }
    ends.push_back(int32_t(corners.size()));
  }
  std::vector<int32_t> cut;
  if (!Triangulate_contours(xy.data(), ends.data(), int32_t(ends.size()), &cut)) return false;
  for (size_t k = 0; k < cut.size(); k += 3) {
    triangle_type* triangle = New_triangle(corners[size_t(cut[k])]->vertex, corners[size_t(cut[k + 1])]->vertex,
                                           corners[size_t(cut[k + 2])]->vertex, outer->face);
    triangle->next = *triangles;
    *triangles = triangle;
  }
  return true;
}

void Write_point(const char* label, const vertex_type* vertex) {
  vector_type p = Point_position(vertex);
  OVPrintf("%s = % .5E% .5E% .5E\n", label, double(p.x), double(p.y), double(p.z));
}

}  // namespace

void Init_triangles() {}

polygon_vertex_type* New_polygon_vertex(vertex_type* vertex) {
  polygon_vertex_type* polygon_vertex = Allocate_records<polygon_vertex_type>(1, __FILE__, __LINE__);
  polygon_vertex->vertex = vertex;
  return polygon_vertex;
}

triangle_type* New_triangle(vertex_type* a, vertex_type* b, vertex_type* c, face_type* face) {
  triangle_type* triangle = Allocate_records<triangle_type>(1, __FILE__, __LINE__);
  vector_type pa = Point_position(a), pb = Point_position(b), pc = Point_position(c);
  vector_type x = pc - pb;
  vector_type y = pa - pb;
  vector_type z = Cross_product(x, y);
  trans_type frame = To_trans(&pb, &x, &y, &z);
  Inverse_trans(&triangle->frame_inverse, &frame);
  vertex_type* corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    triangle->vertices[k] = corners[k];
    triangle->vertex_data[k] = corners[k]->vertex_geometry;
  }
  triangle->face = face;
  triangle->face_data = face->face_geometry;
  return triangle;
}

triangulation_polygon_type* Face_to_polygon(face_type* face) {
  triangulation_polygon_type* outer = Cycle_to_polygon(face->first_cycle, face);
  for (const cycle_type* cycle = face->first_cycle->next; cycle; cycle = cycle->next) {
    triangulation_polygon_type* hole = Cycle_to_polygon(cycle, face);
    hole->next = outer->next;
    outer->next = hole;
  }
  return outer;
}

void Free_triangulation_polygon(triangulation_polygon_type** polygon) {
  while (triangulation_polygon_type* ring = *polygon) {
    *polygon = ring->next;
    Free_ring(ring);
  }
}

void Orient_polygon(triangulation_polygon_type* polygon) {
  polygon_vertex_type* v = polygon->first;
  for (int32_t n = 0; n < polygon->vertex_count; ++n, v = v->next)
    v->direction = Normalize2(Difference2(v->next->position, v->position));
  float left = 0.0f;
  float right = 0.0f;
  for (int32_t n = 0; n < polygon->vertex_count; ++n, v = v->next) {
    polygon_vertex_type* next = v->next;
    float angle = std::acos(std::clamp(Dot_product2(v->direction, next->direction), -1.0f, 1.0f));
    float cross = Cross_product2(v->direction, next->direction);
    (cross > 0.0f ? left : right) += angle;
    next->convex = cross > 0.0f;
  }
  polygon->counter_clockwise = left > right;
  if (polygon->counter_clockwise) return;
  for (int32_t n = 0; n < polygon->vertex_count; ++n, v = v->next) v->convex = !v->convex;
}

bool Edge_intersection(const polygon_vertex_type* start, const polygon_vertex_type* a, const polygon_vertex_type* b) {
  vector2_type d1 = Difference2(b->position, a->position);
  const polygon_vertex_type* v = start;
  do {
    const polygon_vertex_type* next = v->next;
    if (v != a && v != b && next != a && next != b) {
      vector2_type d2 = Difference2(next->position, v->position);
      float denominator = d1.x * d2.y - d1.y * d2.x;
      if (denominator != 0.0f) {
        vector2_type av = Difference2(a->position, v->position);
        float t = (av.y * d2.x - av.x * d2.y) / denominator;
        float s = std::fabs(d2.x) > std::fabs(d2.y) ? (a->position.x + t * d1.x - v->position.x) / d2.x
                                                     : (a->position.y + t * d1.y - v->position.y) / d2.y;
        bool crossed = a->convex ? (t > 0.0f && t < 1.0f && s > 0.0f && s < 1.0f)
                                 : (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f);
        if (crossed) return true;
      }
    }
    v = next;
  } while (v != start);
  return false;
}

void Remove_holes(triangulation_polygon_type* outer) {
  if (!outer->next) return;
  for (triangulation_polygon_type* ring = outer; ring; ring = ring->next) Orient_polygon(ring);
  for (triangulation_polygon_type* hole = outer->next; hole; hole = hole->next)
    if (hole->counter_clockwise == outer->counter_clockwise) Reverse_ring(hole);
  int failures = 0;
  while (outer->next) {
    if (Bridge_first_hole(outer)) {
      failures = 0;
    } else if (++failures >= Hole_count(outer)) {
      triangulation_polygon_type* unreachable = outer->next;
      outer->next = nullptr;
      Free_triangulation_polygon(&unreachable);
    } else {
      Move_first_hole_to_end(outer);
    }
  }
}

triangle_type* Triangulate_face(face_type* face) {
  triangulation_polygon_type* polygon = Face_to_polygon(face);
  Drop_empty_holes(polygon);
  triangle_type* triangles = nullptr;
  if (polygon->vertex_count < 3) {
    Free_triangulation_polygon(&polygon);
    return nullptr;
  }
  if (polygon->next || polygon->vertex_count >= 5) {
    for (triangulation_polygon_type* ring = polygon; ring; ring = ring->next) Project_ring(ring, polygon->normal);
    if (polygon->next && Cut_with_holes(polygon, &triangles)) {
      Free_triangulation_polygon(&polygon);
      return triangles;
    }
    Remove_holes(polygon);
  }
  if (polygon->vertex_count == 3) {
    polygon_vertex_type* a = polygon->first;
    triangles = New_triangle(a->vertex, a->next->vertex, a->next->next->vertex, face);
  } else if (polygon->vertex_count == 4) {
    triangles = Split_quadrilateral(polygon);
  } else if (polygon->vertex_count >= 5) {
    Orient_polygon(polygon);
    triangles = Clip_ears(polygon);
  }
  Free_triangulation_polygon(&polygon);
  return triangles;
}

triangle_type* Triangulate_mesh(surface_type* surface) {
  Bind_point_geometry(surface, surface->geometry);
  Bind_vertex_geometry(surface, surface->geometry);
  Bind_face_geometry(surface, surface->geometry);
  triangle_type* list = nullptr;
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    triangle_type* block = Triangulate_face(face);
    if (!block) continue;
    triangle_type* tail = block;
    while (tail->next) tail = tail->next;
    tail->next = list;
    list = block;
  }
  return list;
}

void Free_triangles(triangle_type** list) {
  Free_record_list(*list);
  *list = nullptr;
}

void Write_triangle(const triangle_type* triangle) {
  OVPrintf("triangle:\n");
  Write_point("point1", triangle->vertices[0]);
  Write_point("point2", triangle->vertices[1]);
  Write_point("point3", triangle->vertices[2]);
}

void Write_triangles(const triangle_type* list) {
  for (; list; list = list->next) Write_triangle(list);
}
