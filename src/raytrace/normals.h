// The surface normal, the texture axes and the texture coordinate at a hit, in the hit instance's local frame.
// Normals are neither unit length nor turned towards the ray.
#pragma once

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"

// The normal at local point p.
vector_type Find_surface_normal(const ray_object_inst_type* inst, vector_type p);

// Two tangent directions at p, given the normal n there.
void Find_surface_vectors(const ray_object_inst_type* inst, vector_type p, vector_type n, vector_type* u_axis,
                          vector_type* v_axis);

// The texture coordinate (u, v, w) at p.
vector_type Find_uv_mapping(const ray_object_inst_type* inst, vector_type p);
