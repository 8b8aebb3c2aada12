// The clip stages shared by the plane, pyramid and screen-box clippers: one boundary applied to a polygon, a
// polyline chain or a point set, whatever the boundary's edge classifier or point test.
#pragma once

#include <functional>

#include "render/z_clipping.h"

// Classifies edge a -> b and writes the cut point of a leaving or entering edge into scratch.
using ZEdgeClassifier = std::function<void(z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                                           z_vertex_type* scratch, edge_visibility_type* visibility)>;

// Whether a point is kept.
using ZPointTest = std::function<bool(vector_type position)>;

// The polygon's visible part by one boundary, built in a new list whose vertices the list then takes.
void Clip_z_polygon_stage(z_vertex_list_type* list, const ZEdgeClassifier& classify);

// Every list of the chain with two vertices or more cut into visible pieces: the first in the list's record,
// the others after it, before the list's former successor.
void Clip_z_line_stage(z_vertex_list_type* chain, const ZEdgeClassifier& classify);

// Keeps the points that pass the test.
void Clip_z_point_stage(z_vertex_list_type* list, const ZPointTest& inside);

// The in-place step for vertex a of a polygon whose edge from a was classified: an invisible a is unlinked
// and pooled, a leaving edge gets the cut point inserted after a, an entering edge overwrites a with it.
void Apply_in_place(z_vertex_list_type* list, z_vertex_type* a, const z_vertex_type* cut,
                    edge_visibility_type visibility);
