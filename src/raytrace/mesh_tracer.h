// Rays against the faces of a faceted surface: a quadric, the torus or a blob traced from its facets. Every
// face of the surface is tested in list order. The surface's point and face geometry must be bound.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"

// The distance of the nearest face hit inside the span (bounds count), or the miss distance. Hits closer
// than 1e-6 are ignored, and so are source_face_ptr and the faces around source_point_ptr. A new nearest
// face goes to target_face_ptr.
float Fast_mesh_intersection(ray_type ray, float t_min, float t_max, surface_type* surface);
