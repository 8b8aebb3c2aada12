// The records of the last hit of the current ray, shared by the intersectors, the traversal and shading, and
// the faces and point a ray leaves from.
#pragma once

#include "foundation/vector.h"
#include "modeller/topology.h"
#include "raytrace/ray_objects.h"

extern float closest_t;                     // smallest distance returned for the current ray
extern ray_type closest_local_ray;          // that hit's ray in its instance's local frame
extern vector_type last_ray_normal;         // flat face normal of the last mesh or volume hit
extern interpolation_type last_ray_normal_interpolation;
extern interpolation_type last_ray_texture_interpolation;
extern interpolation_type last_ray_u_axis_interpolation;
extern interpolation_type last_ray_v_axis_interpolation;

extern face_type* source_face_ptr;    // the face the current ray starts on, never hit again by it; or null
extern point_type* source_point_ptr;  // a surface point the ray starts on: faces around it are not hit; or null
extern face_type* target_face_ptr;    // the face of the latest new nearest hit of a faceted surface
