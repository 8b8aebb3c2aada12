// Meshes and polygons for the mesh, triangulation and isosurface tests, and small geometric helpers
// computed independently of the modeller.
#pragma once

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "list_shapes.h"

namespace modeller_test {

// Frees every contour of a polygon chain.
inline void Free_polygon_chain(polygon_type* polygon) {
  while (polygon) {
    polygon_type* next = polygon->next;
    Free_polygon(&polygon);
    polygon = next;
  }
}

// A mesh of one polygon face through the given positions, with its own edges.
inline mesh_type* Polygon_mesh(const std::vector<vector_type>& corners) {
  mesh_type* mesh = New_mesh();
  int n = int(corners.size());
  for (vector_type p : corners) Add_mesh_vertex(mesh, p, zero_vector, p, zero_vector);
  for (int k = 0; k < n; ++k) Add_mesh_edge(mesh, k + 1, (k + 1) % n + 1);
  Add_mesh_face(mesh, true);
  for (int k = 0; k < n; ++k) Add_mesh_edge_index(mesh, k + 1);
  return mesh;
}

// Twice the signed area of a planar ring (positive counter-clockwise).
inline double Twice_signed_area(const std::vector<vector2_type>& ring) {
  double sum = 0.0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const vector2_type& a = ring[k];
    const vector2_type& b = ring[(k + 1) % ring.size()];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum;
}

// Whether p lies inside the ring (even-odd rule).
inline bool Inside_ring(const std::vector<vector2_type>& ring, vector2_type p) {
  bool inside = false;
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    const vector2_type& a = ring[k];
    const vector2_type& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// The mesh's edge uses: for each edge number, how often faces run it forwards and backwards.
inline std::map<int, std::pair<int, int>> Edge_uses(const mesh_type* mesh) {
  std::map<int, std::pair<int, int>> uses;
  for (const mesh_face_type* face = mesh->faces; face; face = face->next)
    for (const mesh_edge_index_type* index = face->first_index; index; index = index->next)
      (index->index > 0 ? uses[index->index].first : uses[-index->index].second) += 1;
  return uses;
}

// The mesh's vertices and edges as arrays, numbered from 0.
inline std::vector<vector_type> Mesh_positions(const mesh_type* mesh) {
  std::vector<vector_type> positions;
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next) positions.push_back(v->position);
  return positions;
}

inline std::vector<std::pair<int, int>> Mesh_edges(const mesh_type* mesh) {
  std::vector<std::pair<int, int>> edges;
  for (const mesh_edge_type* e = mesh->edges; e; e = e->next) edges.emplace_back(e->first, e->second);
  return edges;
}

// The vertex numbers (1-based) around a mesh face, each signed edge contributing the vertex it starts at.
inline std::vector<int> Face_cycle(const mesh_type* mesh, const mesh_face_type* face) {
  std::vector<std::pair<int, int>> edges = Mesh_edges(mesh);
  std::vector<int> cycle;
  for (const mesh_edge_index_type* index = face->first_index; index; index = index->next) {
    const std::pair<int, int>& edge = edges[size_t(std::abs(index->index)) - 1];
    cycle.push_back(index->index > 0 ? edge.first : edge.second);
  }
  return cycle;
}

// The Newell normal of a mesh face (not normalised).
inline vector_type Face_normal(const mesh_type* mesh, const mesh_face_type* face) {
  std::vector<vector_type> positions = Mesh_positions(mesh);
  std::vector<int> cycle = Face_cycle(mesh, face);
  vector_type normal = zero_vector;
  for (size_t k = 0; k < cycle.size(); ++k)
    normal += Cross_product(positions[size_t(cycle[k]) - 1], positions[size_t(cycle[(k + 1) % cycle.size()]) - 1]);
  return normal;
}

}  // namespace modeller_test
