// Rays against the triangle lists of meshes and volumes, walking the list's triangle octree from where the
// ray enters the cube -1..1 and testing the triangles listed in each leaf. On the nearest hit the face normal
// or the blend of the triangle's vertex normals, and the blends of the texture coordinate and axes, go to
// the records given.
//
// Hits closer than 1e-6 are ignored whatever the span, and so are the triangles of source_face_ptr and those
// around source_point_ptr. A ray crossing a triangle near an edge is decided by the outline rule (ray_outline.h)
// on the corners' places, so that a ray through an edge or a corner meets exactly one of the triangles around it. The face of each new nearest triangle goes to
// target_face_ptr. A triangle tested again with the same ray in the same ray search answers from its mailbox.
#pragma once

#include "foundation/vector.h"
#include "modeller/triangulate.h"
#include "raytrace/mesh_voxels.h"
#include "raytrace/ray_objects.h"

// Flat shading: the hit face's normal goes to *normal.
float Triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_voxel_type* root,
                                 vector_type* normal, interpolation_type* texture, interpolation_type* u_axis,
                                 interpolation_type* v_axis);

// Smooth shading: the blend of the hit triangle's vertex normals goes to *normal.
float Smooth_triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_voxel_type* root,
                                        interpolation_type* normal, interpolation_type* texture,
                                        interpolation_type* u_axis, interpolation_type* v_axis);

// Where the ray meets one triangle inside the span: the distance *t and the point (*x, *y) in the triangle's
// unit frame (second vertex at the origin, third at x = 1, first at y = 1).
bool Mesh_triangle_hit(ray_type ray, float t_min, float t_max, const triangle_type* triangle, float* t, float* x,
                       float* y);

