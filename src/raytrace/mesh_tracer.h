// Rays against the faces of a faceted surface (a quadric, the torus or a blob traced from its facets),
// walking the surface's mesh octree from where the ray enters the cube -1..1 and testing the faces listed in
// each leaf. The surface's point and face geometry must be bound.
//
// Every walker ignores hits closer than 1e-6, source_face_ptr and the faces around source_point_ptr, and
// sets target_face_ptr to the face of each new nearest hit. A face tested again with the same ray in the same
// ray search answers from its mailbox (g_use_mailboxes).
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"
#include "raytrace/mesh_voxels.h"
#include "raytrace/ray_objects.h"

// The distance of the nearest face hit inside the span (bounds count), or 1e38.
float Fast_mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root);

// As Fast_mesh_intersection, blending the vertex normals and texture vectors of the hit face into *normal
// and *texture (the vertex geometry must be bound too).
float Smooth_mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root,
                               interpolation_type* normal, interpolation_type* texture);

// As Fast_mesh_intersection, with the face normal in *normal and the blend of the texture vectors in
// *texture (the vertex geometry must be bound too).
float Mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root, vector_type* normal,
                        interpolation_type* texture);

// Where the ray meets one face inside its outer cycle, seen across the ray (a ray through an edge or a vertex
// meets exactly one of the faces around it), and the span, or 1e38; 1e38 too when the face is around
// source_point_ptr.
float Face_intersection(const ray_type& ray, float t_min, float t_max, const face_type* face);
