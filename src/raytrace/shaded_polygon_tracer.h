// A shaded polygon traced straight from its vertex loop, without triangles: the polygon seen along the ray,
// crossed by a line through the ray, with the normal and texture coordinate blended from the two edges on
// either side of the ray. The dispatch traces shaded polygons by their triangles instead.
#pragma once

#include "foundation/vector.h"
#include "modeller/polygons.h"

// The distance where the ray passes through the polygon (bounds count), or the miss distance. On a hit the
// normal and texture blends of the last-hit records describe it, and all four blends take its weight
// across the two edges.
float Shaded_polygon_intersection(ray_type ray, float t_min, float t_max, shaded_polygon_vertex_type* vertices);
