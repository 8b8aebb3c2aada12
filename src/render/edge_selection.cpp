// Edge and point selection of the line drawers.
#include "render/edge_selection.h"

#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/mesh_normals.h"
#include "modeller/topology.h"
#include "render/render_state.h"
#include "render/surface_data.h"

namespace {

// Prepares a surface's silhouette data and decides from it which points and edges the line drawers
// use, and in which passes and colours an outline appears. Prepare_silhouette_data has to run
// first, because the tests read the silhouette states it leaves in the point and edge data.
// Outline_passes walks the edge list once per pass and hands each matching edge to the caller's
// draw function, so later passes draw over earlier ones.
int32_t Edge_state(const edge_type* edge) { return Get_edge_data(edge->id)->silhouette; }

bool On_silhouette(const point_type* point) { return Get_point_data(point->id)->silhouette == on_silhouette; }

// Draws the edges that pass the test.
template <class Test>
void Draw_edges(surface_type* surface, const draw_edge_function& draw, Test test) {
  // The next edge is read only after draw returns, so draw must not unlink or free the edge it
  // gets.
  for (edge_type* edge = surface->topology->first_edge; edge; edge = edge->next)
    if (test(edge, Edge_state(edge))) draw(edge);
}

// A hard edge passes unless front is set and the edge is hidden; an edge of another kind passes
// only on the silhouette, and a duplicate never does.
bool Last_outline_edge(const edge_type* edge, int32_t state, bool front) {
  if (edge->kind == hard_edge && (!front || state != hidden_silhouette)) return true;
  return state == on_silhouette && edge->kind != duplicate_edge;
}

}  // namespace

void Prepare_silhouette_data(surface_type* surface, const trans_type* object_to_eye, bool with_vertices) {
  geometry_type* geometry = surface->geometry;
  Set_geometry(geometry);
  Bind_point_geometry(surface, geometry);
  if (with_vertices) Bind_vertex_geometry(surface, geometry);
  Bind_face_geometry(surface, geometry);
  // Normals that are still valid are kept. The working data is set up anew on each call, before
  // the visibility and then the silhouette are found.
  if (!geometry->face_normals_valid) Find_mesh_face_normals(surface);
  Init_point_data(surface);
  if (with_vertices) Init_vertex_data(surface);
  Init_edge_data(surface);
  Init_face_data(surface);
  Find_face_visibility(surface, object_to_eye);
  Find_silhouette(surface);
}

bool Silhouette_point_needed(const surface_type* surface, const point_type* point) {
  const topology_type* topology = surface->topology;
  // The point's silhouette state is read last, only when neither the topology nor the edge flag
  // has settled the answer.
  return topology->every_vertex_on_edge || !topology->first_edge || point->on_edge || On_silhouette(point);
}

bool Outline_point_needed(const surface_type* surface, const point_type* point) {
  return Silhouette_point_needed(surface, point) || point->on_soft_edge;
}

bool Known_orientation(edge_orientation_type orientation) {
  if (orientation == front_edges || orientation == all_orientations) return true;
  OVError(kErrBadCase, orientation, __FILE__, __LINE__, nullptr);
  return false;
}

bool Wireframe_edge(const edge_type* edge, edge_orientation_type orientation) {
  if (edge->kind == duplicate_edge) return false;
  // Any orientation other than front_edges is taken as all edges here; Known_orientation is the
  // check for bad values.
  return orientation != front_edges || Edge_state(edge) != hidden_silhouette;
}

bool Silhouette_edge(const edge_type* edge, edge_orientation_type orientation) {
  return Last_outline_edge(edge, Edge_state(edge), orientation == front_edges);
}

void Outline_passes(surface_type* surface, edge_orientation_type orientation, outline_kind_type outline,
                    color_type weak, color_type bold, const set_edge_color_function& set_color,
                    const draw_edge_function& draw) {
  if (!Known_orientation(orientation)) return;
  bool front = orientation == front_edges;
  if (outline != subtle_outline && outline != bold_outline)
    OVError(kErrBadCase, outline, __FILE__, __LINE__, nullptr);
  if (!front) {
    if (outline == subtle_outline) set_color(weak);
    if (outline == bold_outline) set_color(bold);
    Draw_edges(surface, draw, [](const edge_type* e, int32_t s) { return e->kind == hard_edge && s != on_silhouette; });
  } else {
    // With front set, the last pass leaves hidden hard edges out, so the weak colour given here
    // stays; a subtle outline omits them altogether.
    if (outline != subtle_outline) {
      set_color(weak);
      Draw_edges(surface, draw, [](const edge_type* e, int32_t s) { return e->kind == hard_edge && s == hidden_silhouette; });
    }
    set_color(outline == subtle_outline ? weak : bold);
    Draw_edges(surface, draw,
               [](const edge_type* e, int32_t s) { return e->kind == hard_edge && s == undecided_silhouette; });
  }
  set_color(bold);
  Draw_edges(surface, draw, [front](const edge_type* e, int32_t s) { return Last_outline_edge(e, s, front); });
}

color_type Weak_edge_color(color_type color) {
  // Goes halfway to the current background: 200 over a background of 100 gives 150.
  return {(color.red + background_color.red) / 2, (color.green + background_color.green) / 2,
          (color.blue + background_color.blue) / 2};
}
