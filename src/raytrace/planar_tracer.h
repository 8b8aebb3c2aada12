// Rays against the flat primitives in the plane z = 0 of their local frames (plane, disk, ring, triangle,
// parallelogram, shaded triangle), against polygons as lists of triangles, and against the unit cube.
// The polygon and shaded-triangle intersectors leave the blend weights of the hit in the last-hit records.
#pragma once

#include "foundation/vector.h"
#include "modeller/triangulate.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/ray_objects.h"
#include "render/scene_objects.h"

float Plane_intersection(ray_type ray, float t_min, float t_max);
float Disk_intersection(ray_type ray, float t_min, float t_max, float long_start, float long_end);
float Ring_intersection(ray_type ray, float t_min, float t_max, float inner, float long_start, float long_end);
float Triangle_intersection(ray_type ray, float t_min, float t_max);
float Parallelogram_intersection(ray_type ray, float t_min, float t_max);

// A blend over a triangle hit at (x, y) of its unit frame, from the first, second and third vertex values.
void Fill_triangle_blend(interpolation_type* blend, float w, float y, vector_type first, vector_type second,
                         vector_type third);

// The weight w of that blend, x / (1 - y); at the first vertex (y = 1), where any weight gives that vertex's
// value, 0.
float Triangle_weight(float x, float y);

// Fills the texture and axis blends (and the normal blend, when given) of a hit at (x, y) of the triangle's
// unit frame from its three vertices.
void Fill_triangle_blends(const triangle_type* triangle, float x, float y, interpolation_type* normal,
                          interpolation_type* texture, interpolation_type* u_axis, interpolation_type* v_axis);

// The first triangle of the list that the ray hits (edges count); fills the texture and axis blends.
float Polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles);

// As above, also filling the normal blend.
float Shaded_polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles);

// The unit triangle with its normals blended from the three corners' into the last-hit normal record.
float Shaded_triangle_intersection(ray_type ray, float t_min, float t_max, const triangle_normals_type* normals);

// The solid -1..1 on every axis (bounds strict); a ray starting inside gets its exit point.
float Unit_cube_intersection(ray_type ray, float t_min, float t_max, intersection_type which);
