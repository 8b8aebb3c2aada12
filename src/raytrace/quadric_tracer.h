// Rays against the unit quadrics (sphere, cylinder, cone, paraboloid, the two hyperboloids) in their local
// frames, cut to longitude (and, for the sphere, latitude) sweeps in degrees, with a table arctangent.
#pragma once

#include "foundation/vector.h"
#include "raytrace/intersection_kinds.h"

// Fills the arctangent table.
void Init_quadric_tracer();

// atan(y/x) in degrees, -90..90, from the table (index truncated); 0 for 0/0 or a non-number.
float Fast_arctan(float y, float x);

// The longitude of (x, y), 0..360 from +x towards +y, from the table.
float Longitude(float x, float y);

// Whether the longitude of (x, y) lies in start..end (across 0 when start >= end).
bool Longitude_ok(float x, float y, float start, float end);

// Whether the latitude of (x, y, z), -90..90, lies in start..end.
bool Lattitude_ok(float x, float y, float z, float start, float end);

// The chosen root of a cut quadric of height -1..1, or the miss distance.
float Select_cylindrical(float t1, float t2, ray_type ray, float t_min, float t_max, intersection_type which,
                         float start, float end);

float Sphere_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                          float long_end, float lat_start, float lat_end);
float Cylinder_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                            float long_end);
float Cone_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                        float long_start, float long_end);
float Paraboloid_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                              float long_end);
float Hyperboloid1_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                                float long_start, float long_end);
float Hyperboloid2_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float e,
                                float long_start, float long_end);
