// Rays against the triangle lists of meshes and volumes: the nearest triangle hit, with the face normal or
// the blended vertex normals, and the blends of the texture coordinate and axes. Every triangle is tested in
// list order; hits closer than 1e-6 are ignored, and so are the triangles of source_face_ptr and those
// around source_point_ptr. The nearest triangle's face goes to target_face_ptr.
#pragma once

#include "foundation/vector.h"
#include "modeller/triangulate.h"
#include "raytrace/ray_objects.h"

// Flat shading: the hit face's normal goes to *normal.
float Triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                 vector_type* normal, interpolation_type* texture, interpolation_type* u_axis,
                                 interpolation_type* v_axis);

// Smooth shading: the blend of the hit triangle's vertex normals goes to *normal.
float Smooth_triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                        interpolation_type* normal, interpolation_type* texture,
                                        interpolation_type* u_axis, interpolation_type* v_axis);
