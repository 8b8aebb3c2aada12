/*
 * Defines the shared globals through which intersection hands its latest hit to shading.
 */
#include "raytrace/last_hit.h"

// Equal to kMissDistance, so the first real hit is smaller and Record stores it.
float closest_t = 1e38f;
ray_type closest_local_ray;
vector_type last_ray_normal;
interpolation_type last_ray_normal_interpolation;
interpolation_type last_ray_texture_interpolation;
interpolation_type last_ray_u_axis_interpolation;
interpolation_type last_ray_v_axis_interpolation;
face_type* source_face_ptr = nullptr;
point_type* source_point_ptr = nullptr;
face_type* target_face_ptr = nullptr;
