// Mend_surface: welds coincident points of a surface's own topology and marks repeated edges as duplicates.
//
// A later point that lies closer than mendingTolerance to an earlier one is merged into it: its vertices,
// edges and edge references move to the earlier point, and it leaves the point list together with the
// point geometry in the same list position, so that binding stays paired. Vertices keep their own
// normals and texture coordinates. Then every later edge between the same two points as an earlier
// edge becomes a duplicate of it, handing its face references over; the earlier edge becomes hard.
#include "foundation/memory.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/mesh_settings.h"

namespace {

bool Coincident(const point_type* a, const point_type* b) {
  vector_type difference = a->point_geometry->position - b->point_geometry->position;
  return Dot_product(difference, difference) < mendingTolerance * mendingTolerance;
}

// Moves every use of point `from` over to point `to`.
void Move_point_uses(topology_type* topology, point_type* from, point_type* to) {
  for (vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next)
    if (vertex->point == from) vertex->point = to;
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    if (edge->first_point == from) edge->first_point = to;
    if (edge->second_point == from) edge->second_point = to;
  }
  if (edge_ref_type* last = from->first_edge_ref) {
    while (last->next) last = last->next;
    last->next = to->first_edge_ref;
    to->first_edge_ref = from->first_edge_ref;
    from->first_edge_ref = nullptr;
  }
  to->on_edge = to->on_edge || from->on_edge;
  to->on_soft_edge = to->on_soft_edge || from->on_soft_edge;
}

// Unlinks the point after `previous` (and its point geometry after `previous_record`) and frees both.
void Remove_point(topology_type* topology, geometry_type* geometry, point_type* previous,
                  point_geometry_type* previous_record) {
  point_type* point = previous->next;
  point_geometry_type* record = previous_record->next;
  previous->next = point->next;
  previous_record->next = record->next;
  if (topology->last_point == point) topology->last_point = previous;
  if (geometry->last_point == record) geometry->last_point = previous_record;
  --topology->point_count;
  --geometry->point_count;
  OVFree(point);
  Free_point_geometry(&record);
}

void Weld_points(topology_type* topology, geometry_type* geometry) {
  for (point_type* kept = topology->first_point; kept; kept = kept->next) {
    point_type* previous = kept;
    point_geometry_type* previous_record = kept->point_geometry;
    while (previous->next) {
      point_type* later = previous->next;
      if (later->point_geometry && Coincident(kept, later)) {
        Move_point_uses(topology, later, kept);
        Remove_point(topology, geometry, previous, previous_record);
      } else {
        previous = later;
        previous_record = previous_record->next;
      }
    }
  }
  int32_t id = 0;
  for (point_type* point = topology->first_point; point; point = point->next) point->id = id++;
}

bool Same_points(const edge_type* a, const edge_type* b) {
  return (a->first_point == b->first_point && a->second_point == b->second_point) ||
         (a->first_point == b->second_point && a->second_point == b->first_point);
}

void Rename_edge_refs(point_type* point, const edge_type* from, edge_type* to) {
  for (edge_ref_type* ref = point->first_edge_ref; ref; ref = ref->next)
    if (ref->edge == from) ref->edge = to;
}

// Makes `later` a duplicate of `earlier`: its face references and its points' references go over.
void Make_duplicate(edge_type* later, edge_type* earlier) {
  later->kind = duplicate_edge;
  later->twin = earlier;
  earlier->kind = hard_edge;
  earlier->first_point->on_edge = earlier->second_point->on_edge = true;
  if (face_ref_type* last = later->first_face_ref) {
    while (last->next) last = last->next;
    last->next = earlier->first_face_ref;
    earlier->first_face_ref = later->first_face_ref;
    later->first_face_ref = nullptr;
  }
  Rename_edge_refs(later->first_point, later, earlier);
  Rename_edge_refs(later->second_point, later, earlier);
}

void Mark_repeated_edges(topology_type* topology) {
  for (edge_type* later = topology->first_edge; later; later = later->next) {
    if (later->kind == duplicate_edge) continue;
    for (edge_type* earlier = topology->first_edge; earlier != later; earlier = earlier->next)
      if (earlier->kind != duplicate_edge && Same_points(earlier, later)) {
        Make_duplicate(later, earlier);
        break;
      }
  }
}

}  // namespace

void Mend_surface(surface_type* surface) {
  if (!surface || surface->kind != dissimilar || !surface->topology || !surface->geometry) return;
  if (surface->topology->point_count != surface->geometry->point_count) return;
  Bind_point_geometry(surface, surface->geometry);
  Weld_points(surface->topology, surface->geometry);
  Mark_repeated_edges(surface->topology);
}
