// Point-plot, wireframe, outline and silhouette drawing without depth.
#include "render/line_drawers.h"

#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "render/display_windows.h"
#include "render/edge_selection.h"
#include "render/projections.h"
#include "render/show_lines.h"
#include "render/surface_data.h"

namespace {

using point_test = bool (*)(const surface_type*, const point_type*);

// The working record is found by the point's id, so the point data must be set up for this surface
// first.
point_data_type* Data(const point_type* point) { return Get_point_data(point->id); }

void Draw_edge(edge_type* edge, bool clip) {
  point_data_type* a = Data(edge->first_point);
  point_data_type* b = Data(edge->second_point);
  // The clipped path hands over the whole records, while the other reads only the pixels, which
  // must have been projected beforehand.
  if (clip)
    Show_b_rep_line(a, b);
  else
    Draw_line(a->pixel, b->pixel);
}

// A surface without edges: its points.
void Draw_points(surface_type* surface, bool clip) {
  for (point_type* point = surface->topology->first_point; point; point = point->next) {
    if (clip)
      Show_point(Data(point)->position);
    else
      Draw_pixel(Data(point)->pixel);
  }
}

// The lighter preparation, for drawings that select no edges by the silhouette data: point plots
// and the wireframe orientations other than front_edges.
void Bind_points(surface_type* surface) {
  Set_geometry(surface->geometry);
  Bind_point_geometry(surface, surface->geometry);
  Init_point_data(surface);
}

void Transform_needed_points(surface_type* surface, const trans_type* t, point_test needed) {
  // Positions are changed in place, so a second run would apply the transformation twice. Points
  // that fail the test keep their old position and must not be drawn from it.
  for (point_type* point = surface->topology->first_point; point; point = point->next)
    if (needed(surface, point)) Transform_point(&Data(point)->position, t);
}

void Project_needed_points(surface_type* surface, point_test needed) {
  // Expects positions already in eye space and leaves them unchanged, so it can be repeated.
  for (point_type* point = surface->topology->first_point; point; point = point->next)
    if (needed(surface, point)) Data(point)->pixel = Project_point_to_pixel(Data(point)->position);
}

// Prepares an outline or silhouette: the working arrays and the needed points in eye space (and projected
// without clip).
void Prepare_lines(surface_type* surface, const trans_type* t, bool clip, point_test needed) {
  // Comes first because the steps below work on the point records and change their positions in
  // place. With clip the pixels are not filled, as the clipped drawing does not read them.
  Prepare_silhouette_data(surface, t, false);
  Transform_needed_points(surface, t, needed);
  if (!clip) Project_needed_points(surface, needed);
}

template <class Test>
void Draw_selected_edges(surface_type* surface, bool clip, Test test) {
  for (edge_type* edge = surface->topology->first_edge; edge; edge = edge->next)
    if (test(edge)) Draw_edge(edge, clip);
}

}  // namespace

void Pointplot_surface(surface_type* surface, trans_type object_to_eye, color_type color, bool clip) {
  Set_line_color(color);
  Bind_points(surface);
  Transform_point_geometry(&object_to_eye);
  // Must follow the transformation, since the pixels are made from the eye-space positions.
  if (!clip) Project_points_to_pixels();
  Draw_points(surface, clip);
}

void Wireframe_surface(surface_type* surface, edge_orientation_type orientation, trans_type object_to_eye,
                       color_type color, bool clip) {
  Set_line_color(color);
  // An unknown orientation stops here, before any working data is touched, but the line colour has
  // already changed.
  if (!Known_orientation(orientation)) return;
  // Only front_edges takes the silhouette preparation; the other orientations do with the points
  // alone.
  if (orientation == front_edges)
    Prepare_silhouette_data(surface, &object_to_eye, false);
  else
    Bind_points(surface);
  // Unlike the outline and silhouette drawings, this moves every point without a test for need.
  Transform_point_geometry(&object_to_eye);
  if (!clip) Project_points_to_pixels();
  if (!surface->topology->first_edge) return Draw_points(surface, clip);
  Draw_selected_edges(surface, clip, [orientation](const edge_type* e) { return Wireframe_edge(e, orientation); });
}

void Silhouette_surface(surface_type* surface, edge_orientation_type orientation, trans_type object_to_eye,
                        color_type color, bool clip) {
  Set_line_color(color);
  Prepare_lines(surface, &object_to_eye, clip, Silhouette_point_needed);
  // Draws all points of the surface, so it relies on Silhouette_point_needed having accepted them
  // in the preparation. It comes before the orientation check, which matters to edges only.
  if (!surface->topology->first_edge) return Draw_points(surface, clip);
  if (!Known_orientation(orientation)) return;
  Draw_selected_edges(surface, clip, [orientation](const edge_type* e) { return Silhouette_edge(e, orientation); });
}

void Outline_surface(surface_type* surface, edge_orientation_type orientation, outline_kind_type outline,
                     trans_type object_to_eye, color_type color, bool clip) {
  color_type weak = Weak_edge_color(color);
  Prepare_lines(surface, &object_to_eye, clip, Outline_point_needed);
  if (!surface->topology->first_edge) {
    // With edges, Outline_passes is given the setter and both colours; without them no pass runs,
    // so the full colour is set here.
    Set_line_color(color);
    return Draw_points(surface, clip);
  }
  // The passes choose the edges and their colour, and the lambda only adds the clip choice to the
  // drawing of each.
  Outline_passes(surface, orientation, outline, weak, color, Set_line_color,
                 [clip](edge_type* e) { Draw_edge(e, clip); });
}

// The projection step alone: the positions must already be in eye space from an earlier
// preparation, and only the pixels of points needed by an outline are renewed.
void Project_outline_geometry(surface_type* surface) { Project_needed_points(surface, Outline_point_needed); }

// The same for a silhouette. The test must match the one the points were transformed with, or
// pixels would be made from positions not in eye space.
void Project_silhouette_geometry(surface_type* surface) { Project_needed_points(surface, Silhouette_point_needed); }
