// Face normals, vertex normals, texture tangents, hard edges and the unit-cube fit of mesh surfaces.
#include "modeller/mesh_normals.h"

#include <cassert>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "modeller/extents.h"
#include "modeller/geometry.h"
#include "modeller/mesh_settings.h"
#include "modeller/volumes.h"

namespace {

vector_type Position(const point_type* point) { return point->point_geometry->position; }

// The point where a directed edge ends.
const point_type* Head(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->second_point : directed->edge->first_point;
}

// The point where a directed edge starts.
const point_type* Tail(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_point : directed->edge->second_point;
}

// Edge vectors e(0) = H(0) - T(0) and e(i) = H(i) - H(i - 1) of the cycle's heads H and first tail T; the
// normal is the normalised sum of cross(e(i - 1), e(i)) around the loop.
vector_type Cycle_normal(const cycle_type* cycle) {
  const directed_edge_type* first = cycle ? cycle->first_directed_edge : nullptr;
  if (!first || !first->next) return z_vector;
  vector_type previous_head = Position(Head(first));
  vector_type first_edge = previous_head - Position(Tail(first));
  vector_type previous_edge = first_edge;
  vector_type sum = zero_vector;
  for (const directed_edge_type* directed = first->next; directed; directed = directed->next) {
    vector_type head = Position(Head(directed));
    vector_type edge = head - previous_head;
    sum += Cross_product(previous_edge, edge);
    previous_edge = edge;
    previous_head = head;
  }
  sum += Cross_product(previous_edge, first_edge);
  NormalizeInPlace(&sum);
  return sum;
}

// Calls visit for every face reference of the edges at the vertex's point, each reference once; the marks
// that make it once are cleared again afterwards.
template <class Visit>
void For_each_face_ref_once(const vertex_type* vertex, Visit visit) {
  for (edge_ref_type* ref = vertex->point->first_edge_ref; ref; ref = ref->next)
    for (face_ref_type* face = ref->edge->first_face_ref; face; face = face->next)
      if (!face->visited) {
        face->visited = true;
        visit(face->face);
      }
  for (edge_ref_type* ref = vertex->point->first_edge_ref; ref; ref = ref->next)
    for (face_ref_type* face = ref->edge->first_face_ref; face; face = face->next) face->visited = false;
}

void Average_face_normals(const vertex_type* vertex, vertex_geometry_type* data) {
  vector_type sum = zero_vector;
  int count = 0;
  For_each_face_ref_once(vertex, [&](const face_type* face) {
    sum += face->face_geometry->normal;
    ++count;
  });
  if (count == 0) {
    data->normal = z_vector;
    data->normal_agreement = 1;
    return;
  }
  vector_type mean = sum * float(1.0 / count);
  bool agrees = true;
  For_each_face_ref_once(vertex, [&](const face_type* face) {
    agrees = agrees && Dot_product(mean, face->face_geometry->normal) > 0.0f;
  });
  data->normal = mean;
  data->normal_agreement = agrees ? 1 : 0;
}

}  // namespace

void Find_mesh_face_normals(surface_type* surface) {
  Set_geometry(surface->geometry);
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    assert(face->face_geometry && "the face geometry is bound before face normals are found");
    face->face_geometry->normal = Cycle_normal(face->first_cycle);
  }
  surface->geometry->face_normals_valid = true;
}

void Find_mesh_vertex_normals(surface_type* surface) {
  // The average depends on the vertex's point only; welded vertices of one point take it from the first, as
  // averaging again for each of them would go through the point's faces once per vertex.
  struct average_type {
    vector_type normal;
    int32_t agreement;
  };
  std::unordered_map<const point_type*, average_type> averages;
  for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next) {
    vertex_geometry_type* data = vertex->vertex_geometry;
    if (!(data->normal == zero_vector)) {
      NormalizeInPlace(&data->normal);
      data->normal_agreement = 1;
      continue;
    }
    auto [found, added] = averages.try_emplace(vertex->point);
    if (added) {
      Average_face_normals(vertex, data);
      found->second = {data->normal, data->normal_agreement};
    } else {
      data->normal = found->second.normal;
      data->normal_agreement = found->second.agreement;
    }
  }
  surface->geometry->vertex_normals_valid = true;
}

void Find_mesh_uv_vectors(surface_type* surface) {
  topology_type* topology = surface->topology;
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    edge->edge_data = New_edge_geometry();
    const vector_type& a = edge->first_vertex->vertex_geometry->texture;
    const vector_type& b = edge->second_vertex->vertex_geometry->texture;
    vector_type d = Position(edge->second_vertex->point) - Position(edge->first_vertex->point);
    edge->edge_data->first = d * (b.x - a.x);
    edge->edge_data->second = d * (b.y - a.y);
  }
  // The sums depend on the vertex's point only: welded vertices of one point take them from the first.
  std::unordered_map<const point_type*, std::pair<vector_type, vector_type>> sums;
  for (vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next) {
    auto [found, added] = sums.try_emplace(vertex->point, zero_vector, zero_vector);
    if (added) {
      for (const edge_ref_type* ref = vertex->point->first_edge_ref; ref; ref = ref->next) {
        found->second.first += ref->edge->edge_data->first;
        found->second.second += ref->edge->edge_data->second;
      }
    }
    vertex->vertex_geometry->u_tangent = found->second.first;
    vertex->vertex_geometry->v_tangent = found->second.second;
  }
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next) Free_edge_geometry(&edge->edge_data);
  surface->geometry->tangents_valid = true;
}

void Find_mesh_hard_edges(topology_type* topology, surface_type* surface) {
  bool crease = meshCreaseAngle != 0.0f;
  float limit = 0.0f;
  if (crease) {
    limit = std::cos(meshCreaseAngle * degrees_to_radians);
    Find_mesh_face_normals(surface);
  }
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    if (edge->kind == duplicate_edge) continue;
    const face_ref_type* first = edge->first_face_ref;
    if (!first || !first->next) {
      edge->kind = hard_edge;
    } else if (edge->kind == soft_edge && crease &&
               limit > Dot_product(first->face->face_geometry->normal, first->next->face->face_geometry->normal)) {
      edge->kind = hard_edge;
    }
  }
}

void Unitize_mesh(surface_type* surfaces, trans_type* trans) {
  float box[kExtentBoxSize];
  Init_extent_box(box);
  for (const surface_type* surface = surfaces; surface; surface = surface->next)
    for (const point_geometry_type* p = surface->geometry->first_point; p; p = p->next)
      Extend_extent_box_to_point(box, p->position);
  *trans = Unit_box_trans(box);
  vector_type half_sizes = Half_sizes(*trans);
  for (surface_type* surface = surfaces; surface; surface = surface->next) {
    for (point_geometry_type* p = surface->geometry->first_point; p; p = p->next)
      p->position = Vector_divide(p->position - trans->origin, half_sizes);
    for (vertex_geometry_type* v = surface->geometry->first_vertex; v; v = v->next)
      v->normal = Vector_divide(v->normal, half_sizes);
  }
}
