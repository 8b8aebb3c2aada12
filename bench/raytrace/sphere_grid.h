// The ray tracer's benchmark scene: 10 × 10 × 10 spheres over a plane, one point light casting shadows,
// seen in perspective through a 640 × 480 window.
#pragma once

#include <string>

#include "foundation/vector.h"

// The picture's size.
inline constexpr pixel_type kGridPictureSize{640, 480};

// Starts the renderer on a headless window of the picture's size, with the eye looking at the grid.
void Open_sphere_grid_view();

// Declares the scene's objects and ends the frame's object group; Make_precalc then copies it.
void Declare_sphere_grid();

// Builds the ray tracer's copy (Make_precalc, Make_voxel_space) with or without octrees.
void Make_sphere_grid_structures(bool octrees);

// The eye ray through a pixel, in world coordinates, unit length.
ray_type Sphere_grid_ray(pixel_type pixel);

// The same scene for povray: camera, light, plane and spheres, white surfaces.
std::string Sphere_grid_pov();
