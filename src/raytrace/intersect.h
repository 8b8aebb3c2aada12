// The entry point of ray-primitive intersection: carries a ray into an instance's local frame, picks the
// intersector by kind, records the nearest hit of the current ray, and clips a span by clipping planes.
#pragma once

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"

// Resets the last-hit records and the intersectors' tables and pools.
void Init_intersect();

// The distance of the first hit of the instance inside the span, or the miss distance. A curved kind that has
// a tessellated form is traced from its facets.
float Closest_intersection(ray_type ray, float t_min, float t_max, ray_object_inst_type* inst);

// For a ray starting on a closed solid: where it leaves it; flat kinds always miss.
float Second_closest_intersection(ray_type ray, float t_min, float t_max, ray_object_inst_type* inst);

// Narrows the span to the part that the planes keep (the half opposite each normal); an empty span sets
// *t_min to the miss distance.
void Find_clipping_span(ray_type* ray, float* t_min, float* t_max, ray_object_inst_type* planes);
