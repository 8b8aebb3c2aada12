// User clipping planes on the OpenGL path: the planes of a list as OpenGL clip planes, and the cap that
// closes a cut solid where the list's first plane cuts it.
//
// Planes are in eye space (+y ahead, z up) and each keeps the side its normal points into; both entry
// points run while the camera's model-view matrix is current.
#pragma once

#include <vector>

#include "foundation/vector.h"

struct clipping_plane_type;
struct plane_type;

// Enables one OpenGL clip plane per plane of the list, as far as the context has clip planes, and returns
// the first plane left over (null when none is): the vertex arrays clip by the rest (clip_arrays.h). A null
// list does nothing.
const clipping_plane_type* addClipPlane(const clipping_plane_type* list);

// Disables every OpenGL clip plane of the context.
void disableClipPlanes();

// Where the line from `from` towards `to` meets the plane: the point goes to out, the distance along the
// line is returned (not a number for a line parallel to the plane).
float IntersectionRayPlane(const clipping_plane_type* plane, const double* from, const double* to, float* out);

// The section of the plane with the frustum whose near and far planes hold the corners (x, y, z) of near
// and far: its corners (±x, y, ±z), the eye at the origin. The polygon is convex and turns counter-clockwise
// seen from the plane's removed side; empty when the plane misses the frustum.
std::vector<vector_type> Cap_polygon(const plane_type& plane, const vector_type& near, const vector_type& far);

// Draws the cap of the list's first plane within the current view frustum, with normal -n, in whatever
// colour, material and stencil test are current; nothing when the eye is on the kept side.
void DrawClipPlane(const clipping_plane_type* list);
