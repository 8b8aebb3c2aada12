// Surfaces of polygons, shaded polygons, point sets and polylines.
#include "modeller/polygon_b_rep.h"

#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"

namespace {

constexpr vector_type kFlatPolygonNormal{0.0f, 0.0f, -1.0f};

// The vertex normal of a contour node: the shaded node's own, the flat polygon's fixed one.
vector_type Node_normal(const flat_polygon_vertex_type*) { return kFlatPolygonNormal; }
vector_type Node_normal(const shaded_polygon_vertex_type* node) { return node->normal; }

// The surface of a polygon chain: its topology chosen by shape, a point and vertex geometry per node of each
// contour in list order, and one face geometry.
template <class Polygon>
surface_type* Contours_b_rep(const Polygon* polygon, topology_type* (*general)(const Polygon*),
                             vector_type face_normal) {
  bool single = !polygon->next;
  surface_kind_type kind = single && (polygon->vertex_count == 3 || polygon->vertex_count == 4) ? topo_similar
                                                                                               : dissimilar;
  surface_type* surface = New_surface(kind, open_surface, smooth_shading);
  if (kind == dissimilar)
    surface->topology = general(polygon);
  else
    surface->topology = polygon->vertex_count == 3 ? Triangle_topology() : Parallelogram_topology();
  surface->geometry = Make_geometry();
  for (const Polygon* contour = polygon; contour; contour = contour->next)
    for (const auto* node = contour->vertices; node; node = node->next) {
      Make_point_geometry(node->position);
      Make_vertex_geometry(Node_normal(node), node->texture, x_vector, y_vector);
    }
  Make_face_geometry(face_normal);
  surface->geometry->face_normals_valid = true;
  surface->geometry->vertex_normals_valid = true;
  surface->geometry->tangents_valid = false;
  return surface;
}

// The surface of a point list on a topology of count points (and maybe edges between them).
surface_type* Point_list_b_rep(const point_node_type* points, topology_type* topology) {
  surface_type* surface = New_surface(dissimilar, open_surface, flat_shading);
  surface->topology = topology;
  surface->geometry = Make_geometry();
  for (const point_node_type* node = points; node; node = node->next) {
    Make_point_geometry(node->position);
    Make_vertex_geometry(z_vector, z_vector, x_vector, y_vector);
  }
  surface->geometry->face_normals_valid = true;
  surface->geometry->vertex_normals_valid = true;
  surface->geometry->tangents_valid = true;
  return surface;
}

}  // namespace

surface_type* Polygon_b_rep(const polygon_type* polygon) {
  return Contours_b_rep(polygon, Polygon_topology, kFlatPolygonNormal);
}

surface_type* Shaded_polygon_b_rep(const shaded_polygon_type* polygon) {
  return Contours_b_rep(polygon, Shaded_polygon_topology, z_vector);
}

surface_type* Point_b_rep(const points_type* points) {
  return Point_list_b_rep(points->points, Point_topology(points->point_count));
}

surface_type* Line_b_rep(const lines_type* lines) {
  return Point_list_b_rep(lines->points, Line_topology(lines->point_count));
}
