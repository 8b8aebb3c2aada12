// Clipping of z polygons, polylines and point sets against planes and the view pyramid, and projection.
#include "render/z_clipping.h"

#include "foundation/errors.h"
#include "render/graphics_pipeline.h"
#include "render/z_clip_stages.h"

namespace {

// An edge end is inside a plane at a signed distance of at least this.
constexpr float kEdgeEpsilon = 1e-6f;

// The plane through the eye with the pyramid side's normal.
plane_type Pyramid_side(const pyramid_type* pyramid, window_edge_type side) {
  const frustum_type& f = pyramid->frustum;
  switch (side) {
    case 0: return {zero_vector, f.first};
    case 1: return {zero_vector, f.second};
    case 2: return {zero_vector, f.third};
    case 3: return {zero_vector, f.fourth};
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "window edge %d", static_cast<int>(side));
  return {};
}

// Positive on the side the normal points to, and scaled by the normal's length, so the thresholds
// are true distances only for unit normals.
float Signed_distance(const plane_type& plane, vector_type p) { return Dot_product(p - plane.point, plane.normal); }

bool Point_inside_plane(const plane_type& plane, vector_type p) { return Signed_distance(plane, p) > 0.0f; }

bool Point_inside_pyramid(const pyramid_type& pyramid, vector_type p) {
  for (window_edge_type side = 0; side < 4; side++)
    if (!Point_inside_plane(Pyramid_side(&pyramid, side), p)) return false;
  return true;
}

// A classifier for the clip stages: one plane.
ZEdgeClassifier Plane_classifier(const plane_type& plane) {
  return [plane](z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b, z_vertex_type* scratch,
                 edge_visibility_type* visibility) { Clip_edge_to_plane(plane, list, a, b, scratch, visibility); };
}

void Bad_viewport(const viewport_type* viewport) {
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "viewport kind %d", static_cast<int>(viewport->kind));
}

}  // namespace

void Clip_edge_to_plane(plane_type plane, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                        z_vertex_type* scratch, edge_visibility_type* visibility) {
  float da = Signed_distance(plane, a->position);
  float db = Signed_distance(plane, b->position);
  // Written as a negated comparison so that a NaN distance counts as outside.
  bool a_out = !(da >= kEdgeEpsilon), b_out = !(db >= kEdgeEpsilon);
  if (a_out == b_out) {
    *visibility = a_out ? edge_invisible : edge_visible;
    return;
  }
  *visibility = a_out ? edge_entering : edge_leaving;
  vector_type delta = b->position - a->position;
  // The divisor is db - da up to rounding, so t is the fraction of the way from a to b at which
  // the distance reaches 0. With da = 3 and db = -1, t = -3 / -4 = 0.75. The cut lies on the plane
  // itself, not at kEdgeEpsilon, so testing it again against the same plane can call it outside.
  float t = -da / Dot_product(plane.normal, delta);
  Interpolate_z_vertex(scratch, list, a, b, delta, t);
}

void Clip_edge_to_origin_plane(vector_type normal, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                               z_vertex_type* scratch, edge_visibility_type* visibility) {
  Clip_edge_to_plane({zero_vector, normal}, list, a, b, scratch, visibility);
}

void Clip_edge_to_pyramid(const pyramid_type* pyramid, window_edge_type side, z_vertex_list_type* list,
                          z_vertex_type* a, z_vertex_type* b, z_vertex_type* scratch,
                          edge_visibility_type* visibility) {
  Clip_edge_to_origin_plane(Pyramid_side(pyramid, side).normal, list, a, b, scratch, visibility);
}

void Clip_z_polygon_to_plane(z_vertex_list_type* list, plane_type plane) {
  Clip_z_polygon_stage(list, Plane_classifier(plane));
}

void Clip_z_line_to_plane(z_vertex_list_type* chain, plane_type plane) {
  Clip_z_line_stage(chain, Plane_classifier(plane));
}

void Clip_z_point_to_plane(z_vertex_list_type* list, plane_type plane) {
  Clip_z_point_stage(list, [plane](vector_type p) { return Point_inside_plane(plane, p); });
}

void Clip_z_polygon_to_region(z_vertex_list_type* list, clipping_plane_type* planes) {
  // Each plane works on what the previous one left; a null list of planes leaves the polygon as it
  // is.
  for (; planes; planes = planes->next) Clip_z_polygon_to_plane(list, planes->plane);
}

void Clip_z_line_to_region(z_vertex_list_type* chain, clipping_plane_type* planes) {
  for (; planes; planes = planes->next) Clip_z_line_to_plane(chain, planes->plane);
}

void Clip_z_point_to_region(z_vertex_list_type* list, clipping_plane_type* planes) {
  for (; planes; planes = planes->next) Clip_z_point_to_plane(list, planes->plane);
}

// In place: an outside vertex is unlinked, a leaving edge gets its cut point inserted after a, and an
// entering edge's a is overwritten by the cut point. The last vertex's successor is the first vertex as it
// was before the side, kept in a copy.
void Clip_z_polygon_to_pyramid(z_vertex_list_type* list, const pyramid_type* pyramid) {
  // A side can remove every vertex, so list->first is tested before each round copies from it.
  for (window_edge_type side = 0; side < 4 && list->first; side++) {
    plane_type plane = Pyramid_side(pyramid, side);
    // The first vertex may be freed or overwritten in its own step, before the closing edge is
    // classified, so that edge reads this copy. If the first vertex is outside and the second
    // inside, its place already holds the cut point by then.
    z_vertex_type first_copy = *list->first;
    z_vertex_type scratch{};
    for (z_vertex_type* a = list->first; a;) {
      // Read before the step, which may free a or insert a cut point after it; going on from here
      // also steps over that cut point.
      z_vertex_type* next = a->next;
      edge_visibility_type visibility;
      Clip_edge_to_plane(plane, list, a, next ? next : &first_copy, &scratch, &visibility);
      Apply_in_place(list, a, &scratch, visibility);
      a = next;
    }
  }
}

void Clip_z_line_to_pyramid(z_vertex_list_type* chain, pyramid_type pyramid) {
  for (window_edge_type side = 0; side < 4; side++) Clip_z_line_to_plane(chain, Pyramid_side(&pyramid, side));
}

void Clip_z_point_to_pyramid(z_vertex_list_type* list, pyramid_type pyramid) {
  // One pass tests a point against the sides until one rejects it. The capture by reference holds
  // because the stage finishes before pyramid goes out of scope.
  Clip_z_point_stage(list, [&pyramid](vector_type p) { return Point_inside_pyramid(pyramid, p); });
}

void Project_z_vertex_lists(z_vertex_list_type* chain) {
  // The projected position replaces the original, so clipping against planes through the eye has
  // to be finished by now, and a second call would project positions already projected.
  for (; chain; chain = chain->next)
    for (z_vertex_type* v = chain->first; v; v = v->next) v->position = g_pipeline.project_point(&v->position);
}

void Clip_and_project_z_polygon(z_vertex_list_type* list, viewport_type* viewport, projection_type*) {
  Clip_z_polygon_to_region(list, clipping_planes_ptr);
  if (viewport->kind != perspective) Bad_viewport(viewport);
  Clip_z_polygon_to_pyramid(list, &viewport->pyramid);
  Project_z_vertex_lists(list);
}

void Clip_and_project_z_line(z_vertex_list_type* chain, viewport_type* viewport, projection_type*) {
  Clip_z_line_to_region(chain, clipping_planes_ptr);
  if (viewport->kind != perspective) Bad_viewport(viewport);
  // Clipping may split a line, so on return the chain can hold more lists than the caller passed,
  // and the projection covers those too.
  Clip_z_line_to_pyramid(chain, viewport->pyramid);
  Project_z_vertex_lists(chain);
}

void Clip_and_project_z_point(z_vertex_list_type* list, viewport_type* viewport, projection_type*) {
  Clip_z_point_to_region(list, clipping_planes_ptr);
  if (viewport->kind != perspective) Bad_viewport(viewport);
  // Both clips of a point set use the strict test above 0: a point exactly on a plane or side is
  // dropped, while one at distance 5e-7 stays, although an edge end there would count as outside.
  Clip_z_point_to_pyramid(list, viewport->pyramid);
  Project_z_vertex_lists(list);
}
