// The current-surface builder's state and its append operations.
#include "modeller/make_b_rep.h"

#include "foundation/errors.h"
#include "modeller/records.h"
#include "modeller/topology.h"

namespace {

// What the builder appends to.
struct make_b_rep_state {
  surface_type* surface;                  // set only by Make_surface
  geometry_type* geometry;                // the geometry under construction
  topology_type* topology;                // the topology under construction
  cycle_type* cycle;                      // the cycle that directed edges join
  directed_edge_type* last_directed_edge; // tail of the current cycle; null after a new face or hole
};

// Shared by the Make_ functions below. Starting a new topology or geometry replaces only that
// pointer, so cycle and last_directed_edge still refer to the earlier topology until
// Make_face_topology resets them.
make_b_rep_state s_Make;

// Pushes at the head, so a point's references run from the newest edge to the oldest and no tail
// is needed.
void Push_edge_ref(point_type* point, edge_type* edge) {
  edge_ref_type* ref = New_edge_ref();
  ref->edge = edge;
  ref->next = point->first_edge_ref;
  point->first_edge_ref = ref;
}

// Takes the address of the list head so that vertices and edges can share it; the newest face
// comes first.
void Push_face_ref(face_ref_type** list, face_type* face) {
  face_ref_type* ref = New_face_ref();
  ref->face = face;
  ref->next = *list;
  *list = ref;
}

// A soft edge sets both flags on its end points, a hard edge only on_edge. A duplicate leaves the
// flags as they are.
void Mark_points(edge_type* edge) {
  switch (edge->kind) {
    case hard_edge:
      edge->first_point->on_edge = edge->second_point->on_edge = true;
      return;
    case soft_edge:
      edge->first_point->on_edge = edge->second_point->on_edge = true;
      edge->first_point->on_soft_edge = edge->second_point->on_soft_edge = true;
      return;
    case duplicate_edge:
      return;
  }
  // Each case above returns, so only a kind outside the three gets here.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

// The edge that references name: a duplicate's twin (the edge itself when it has none), else the edge.
edge_type* Referenced_edge(edge_type* edge) {
  return edge->kind == duplicate_edge && edge->twin ? edge->twin : edge;
}

// True for a topology without vertices, since the loop then finds no counterexample.
bool Every_vertex_on_edge(const topology_type* topology) {
  for (const vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next)
    if (!vertex->point->on_edge && !vertex->point->on_soft_edge) return false;
  return true;
}

template <class R>
R* Copy_record(const R* source, R* (*make)()) {
  R* copy = make();
  *copy = *source;
  // The assignment also copied the source's link; left in place, it would tie the copy to the rest
  // of the source's list.
  copy->next = nullptr;
  return copy;
}

}  // namespace

// Only forgets the pointers; the records they named are not freed.
void Init_make_b_rep() { s_Make = {}; }

geometry_type* Make_geometry() { return s_Make.geometry = New_geometry(); }

topology_type* Make_topology() { return s_Make.topology = New_topology(); }

surface_type* Make_surface(surface_kind_type kind, surface_closure_type closure, surface_shading_type shading) {
  surface_type* surface = New_surface(kind, closure, shading);
  // The surface and s_Make now share these two records, so later appends fill this surface until
  // another geometry or topology is made current.
  surface->geometry = Make_geometry();
  surface->topology = Make_topology();
  return s_Make.surface = surface;
}

void Make_point_geometry(const vector_type* position) { Make_point_geometry(*position); }

void Make_point_geometry(vector_type position) {
  point_geometry_type* record = New_point_geometry();
  record->position = position;
  Append_to_list(&s_Make.geometry->first_point, &s_Make.geometry->last_point, record);
  ++s_Make.geometry->point_count;
}

void Make_vertex_geometry(const vector_type* normal, const vector_type* texture, const vector_type* u_tangent,
                          const vector_type* v_tangent, const vector_type* back_texture) {
  vertex_geometry_type* record = New_vertex_geometry();
  record->normal = *normal;
  record->texture = *texture;
  record->u_tangent = *u_tangent;
  record->v_tangent = *v_tangent;
  record->back_texture = *back_texture;
  Append_to_list(&s_Make.geometry->first_vertex, &s_Make.geometry->last_vertex, record);
  ++s_Make.geometry->vertex_count;
}

void Make_vertex_geometry(vector_type normal, vector_type texture, vector_type u_tangent, vector_type v_tangent) {
  Make_vertex_geometry(&normal, &texture, &u_tangent, &v_tangent, &zero_vector);
}

void Make_face_geometry(const vector_type* normal) { Make_face_geometry(*normal); }

void Make_face_geometry(vector_type normal) {
  face_geometry_type* record = New_face_geometry();
  record->normal = normal;
  Append_to_list(&s_Make.geometry->first_face, &s_Make.geometry->last_face, record);
  ++s_Make.geometry->face_count;
}

// Since point_count is not touched here, a caller that relies on it must set it separately.
void Copy_point_geometry(const geometry_type* source, geometry_type* target) {
  for (const point_geometry_type* record = source->first_point; record; record = record->next)
    Append_to_list(&target->first_point, &target->last_point, Copy_record(record, New_point_geometry));
}

void Copy_vertex_geometry(const geometry_type* source, geometry_type* target) {
  for (const vertex_geometry_type* record = source->first_vertex; record; record = record->next)
    Append_to_list(&target->first_vertex, &target->last_vertex, Copy_record(record, New_vertex_geometry));
}

void Copy_face_geometry(const geometry_type* source, geometry_type* target) {
  for (const face_geometry_type* record = source->first_face; record; record = record->next)
    Append_to_list(&target->first_face, &target->last_face, Copy_record(record, New_face_geometry));
}

point_type* Make_point_topology() {
  point_type* point = New_point();
  // The id is the count before this append: with two points counted, the new one gets id 2 and the
  // count becomes 3.
  point->id = s_Make.topology->point_count++;
  Append_to_list(&s_Make.topology->first_point, &s_Make.topology->last_point, point);
  return point;
}

vertex_type* Make_vertex_topology(point_type* point) {
  vertex_type* vertex = New_vertex();
  vertex->point = point;
  vertex->id = s_Make.topology->vertex_count++;
  Append_to_list(&s_Make.topology->first_vertex, &s_Make.topology->last_vertex, vertex);
  return vertex;
}

edge_type* Make_edge_topology(vertex_type* first_vertex, vertex_type* second_vertex, edge_kind_type kind,
                              edge_type* twin) {
  // Both checks come before anything is allocated or counted, so a refused edge leaves the
  // topology unchanged. Make_directed_edge ignores null, so the result can be passed on unchecked.
  if (!first_vertex || !second_vertex || first_vertex == second_vertex) return nullptr;
  // Distinct vertices may still share a point, as welded ones do; an edge between them would have
  // no length.
  if (!first_vertex->point || !second_vertex->point || first_vertex->point == second_vertex->point)
    return nullptr;
  topology_type* topology = s_Make.topology;
  edge_type* edge = New_edge();
  edge->first_point = first_vertex->point;
  edge->second_point = second_vertex->point;
  edge->first_vertex = first_vertex;
  edge->second_vertex = second_vertex;
  edge->kind = kind;
  edge->twin = twin;
  edge->id = topology->edge_count++;
  Mark_points(edge);
  Append_to_list(&topology->first_edge, &topology->last_edge, edge);
  // Only one twin link is followed. When a duplicate and its twin meet at a point, that point's
  // list names the twin twice, so code walking the references must allow for repeats, as
  // For_each_face_ref_once does with its visited marks.
  edge_type* named = Referenced_edge(edge);
  Push_edge_ref(edge->first_point, named);
  Push_edge_ref(edge->second_point, named);
  topology->edge_ref_count += 2;
  return edge;
}

void Make_face_topology() {
  topology_type* topology = s_Make.topology;
  face_type* face = New_face();
  face->id = topology->face_count++;
  cycle_type* cycle = New_cycle();
  cycle->face = face;
  face->first_cycle = cycle;
  s_Make.cycle = cycle;
  // A null tail makes the next directed edge begin this cycle's list instead of extending the
  // previous cycle's.
  s_Make.last_directed_edge = nullptr;
  ++topology->cycle_count;
  // Evaluated once, before the first face is linked in, so the vertices and edges must already be
  // complete; those added later do not change the flag.
  if (!topology->first_face) topology->every_vertex_on_edge = Every_vertex_on_edge(topology);
  Append_to_list(&topology->first_face, &topology->last_face, face);
}

// Needs a current cycle, so a face must have been started. Each hole goes in right after the
// current cycle and then becomes current, which keeps creation order: outer cycle, first hole,
// second hole.
cycle_type* Make_hole() {
  cycle_type* hole = New_cycle();
  hole->face = s_Make.cycle->face;
  hole->next = s_Make.cycle->next;
  s_Make.cycle->next = hole;
  s_Make.cycle = hole;
  s_Make.last_directed_edge = nullptr;
  ++s_Make.topology->cycle_count;
  return hole;
}

void Make_directed_edge(edge_type* edge, bool orientation) {
  if (!edge) return;
  directed_edge_type* directed = New_directed_edge();
  directed->orientation = orientation;
  directed->edge = edge;
  directed->cycle = s_Make.cycle;
  // The list's head lives in the cycle but its tail only in s_Make, so a cycle cannot be extended
  // through this function once another has been started.
  Append_to_list(&s_Make.cycle->first_directed_edge, &s_Make.last_directed_edge, directed);
  ++s_Make.topology->directed_edge_count;
  face_type* face = s_Make.cycle->face;
  // An edge from A to B starts at A when orientation is true and at B when it is false.
  // Referencing only the start gives each corner of a simple closed cycle the face once.
  vertex_type* start = orientation ? edge->first_vertex : edge->second_vertex;
  Push_face_ref(&start->first_face_ref, face);
  // Uses of a duplicate are recorded on its twin, so the faces on both sides of a seam gather in
  // one list. Find_mesh_hard_edges depends on this: it hardens a non-duplicate edge with fewer
  // than two references.
  Push_face_ref(&Referenced_edge(edge)->first_face_ref, face);
  // One reference went to the vertex and one to the edge, so a triangle adds three directed edges
  // and six face references.
  s_Make.topology->face_ref_count += 2;
}
