// The surface drawers of point-plot and wireframe pictures without depth: points, all edges, outlines and
// silhouettes of one surface, in one colour, straight into the current window. object_to_eye maps the
// surface into eye space; with clip the lines are clipped to the view volume and the user clipping planes.
#pragma once

#include "foundation/transform.h"
#include "render/render_modes.h"

struct surface_type;

void Pointplot_surface(surface_type* surface, trans_type object_to_eye, color_type color, bool clip);
void Wireframe_surface(surface_type* surface, edge_orientation_type orientation, trans_type object_to_eye,
                       color_type color, bool clip);
void Outline_surface(surface_type* surface, edge_orientation_type orientation, outline_kind_type outline,
                     trans_type object_to_eye, color_type color, bool clip);
void Silhouette_surface(surface_type* surface, edge_orientation_type orientation, trans_type object_to_eye,
                        color_type color, bool clip);

// The cached pixels of the points an outline or a silhouette line can end at.
void Project_outline_geometry(surface_type* surface);
void Project_silhouette_geometry(surface_type* surface);
