// Z clipping and projection: pending z primitives clipped against the user's clipping planes and the view
// pyramid, then projected to screen positions through the pipeline's point projector.
//
// For edges a position is inside a plane when its signed distance is at least 1e-6; for points when it is
// above 0. Clippers keep the caller's list record (or chain head) and give it the visible part; a primitive
// wholly outside leaves a list without vertices.
#pragma once

#include <cstdint>

#include "modeller/clipping.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_vertices.h"

// How an edge a -> b meets a plane.
enum edge_visibility_type : int32_t {
  edge_visible = 0,    // both ends inside
  edge_invisible = 1,  // both ends outside
  edge_leaving = 2,    // a inside, b outside: b is cut
  edge_entering = 3,   // a outside, b inside: a is cut
};

// A side of the view pyramid, in the order of its frustum's normals (0 to 3).
using window_edge_type = int32_t;

// Clip by the user planes and the viewport, then project every vertex. Only perspective viewports are
// clipped; another kind ends the run as an impossible case.
void Clip_and_project_z_polygon(z_vertex_list_type* list, viewport_type* viewport, projection_type* projection);
void Clip_and_project_z_line(z_vertex_list_type* chain, viewport_type* viewport, projection_type* projection);
void Clip_and_project_z_point(z_vertex_list_type* list, viewport_type* viewport, projection_type* projection);

// Projects every vertex of every list of the chain through g_pipeline.project_point.
void Project_z_vertex_lists(z_vertex_list_type* chain);

// One plane stage.
void Clip_z_polygon_to_plane(z_vertex_list_type* list, plane_type plane);
void Clip_z_line_to_plane(z_vertex_list_type* chain, plane_type plane);
void Clip_z_point_to_plane(z_vertex_list_type* list, plane_type plane);

// The plane stage for each plane of the list, in list order.
void Clip_z_polygon_to_region(z_vertex_list_type* list, clipping_plane_type* planes);
void Clip_z_line_to_region(z_vertex_list_type* chain, clipping_plane_type* planes);
void Clip_z_point_to_region(z_vertex_list_type* list, clipping_plane_type* planes);

// The four sides of the pyramid (the polygon clip works in place).
void Clip_z_polygon_to_pyramid(z_vertex_list_type* list, const pyramid_type* pyramid);
void Clip_z_line_to_pyramid(z_vertex_list_type* chain, pyramid_type pyramid);
void Clip_z_point_to_pyramid(z_vertex_list_type* list, pyramid_type pyramid);

// Classify edge a -> b; for leaving and entering edges the cut point is written into scratch.
void Clip_edge_to_plane(plane_type plane, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                        z_vertex_type* scratch, edge_visibility_type* visibility);
void Clip_edge_to_pyramid(const pyramid_type* pyramid, window_edge_type side, z_vertex_list_type* list,
                          z_vertex_type* a, z_vertex_type* b, z_vertex_type* scratch,
                          edge_visibility_type* visibility);
void Clip_edge_to_origin_plane(vector_type normal, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                               z_vertex_type* scratch, edge_visibility_type* visibility);
