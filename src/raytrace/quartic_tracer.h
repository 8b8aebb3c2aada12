// Rays against the torus and the blob in their local frames, by the real roots of quartics along the ray.
// Both first test the unit cube that bounds them.
#pragma once

#include "foundation/vector.h"
#include "modeller/volumes.h"
#include "raytrace/intersection_kinds.h"

// Empties the pools of metaball crossings.
void Init_quartic_tracer();

// The torus of outer radius 1 whose tube radius r fills -1..1 in z, cut to a longitude sweep and a tube-angle
// sweep (0 outward, 90 towards +z). A ray starting on the surface asks second_closest_hit for where it leaves.
float Torus_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float r, float long_start,
                         float long_end, float tube_start, float tube_end);

// The surface where the summed density of the metaballs equals the threshold. scale maps local coordinates to
// the metaballs' space (the half-extents of the blob's box). A ray starting on the surface asks
// second_closest_hit for where it leaves.
float Blob_intersection(ray_type ray, float t_min, float t_max, intersection_type which, metaball_type* metaballs,
                        float threshold, vector_type scale);
