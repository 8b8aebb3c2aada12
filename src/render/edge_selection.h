// The edges and points that the line drawers of a surface draw, shared by the drawers without depth and the
// depth-tested ones: the preparation of the working arrays, the choice of edges by orientation and the passes
// of an outline.
#pragma once

#include <functional>

#include "foundation/transform.h"
#include "render/render_modes.h"

struct surface_type;
struct edge_type;
struct point_type;

// Binds the point and face geometry (and the vertex geometry when with_vertices), builds point, edge and face
// data (and vertex data), finds missing face normals, the faces' visibility through object_to_eye and the
// silhouette.
void Prepare_silhouette_data(surface_type* surface, const trans_type* object_to_eye, bool with_vertices);

// Whether a line can end at the point: every point when the topology says so or has no edges, else a point on an edge (or,
// for outlines, on a soft edge) or on the silhouette.
bool Silhouette_point_needed(const surface_type* surface, const point_type* point);
bool Outline_point_needed(const surface_type* surface, const point_type* point);

// Reports an orientation outside front and all (error 17); true when it is one of them.
bool Known_orientation(edge_orientation_type orientation);

// The wireframe's edges: with front, those with a face towards the eye; never duplicates.
bool Wireframe_edge(const edge_type* edge, edge_orientation_type orientation);

// The silhouette drawer's edges: hard edges (with front, those with a face towards the eye) and silhouette
// edges that are not duplicates.
bool Silhouette_edge(const edge_type* edge, edge_orientation_type orientation);

// The passes of an outline: set_color receives weak or bold, draw each edge in turn. The last pass redraws
// every hard edge it meets in bold.
using set_edge_color_function = std::function<void(color_type)>;
using draw_edge_function = std::function<void(edge_type*)>;
void Outline_passes(surface_type* surface, edge_orientation_type orientation, outline_kind_type outline,
                    color_type weak, color_type bold, const set_edge_color_function& set_color,
                    const draw_edge_function& draw);

// (colour + background) / 2 per component.
color_type Weak_edge_color(color_type color);
