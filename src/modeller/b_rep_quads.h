// Surfaces of the quadrics: sphere, cylinder, cone, paraboloid and the hyperboloids of one and two sheets.
//
// Each builder samples its shape on the shared grid and copies the nodes onto a cached topology. The
// complete sphere, cylinder and paraboloid have no shape parameter: they are built once per facet count
// and shared as self_similar unit surfaces. Every other call returns a new topo_similar surface that its
// caller owns. All surfaces are smoothly shaded; angles are in degrees.
#pragma once

#include "modeller/b_rep.h"
#include "modeller/grid_prims.h"

// The grid shared by every grid builder.
extern grid_type* grid_ptr;

// The cached unit surfaces, null until first requested (no builder fills the cone's).
extern surface_type* unit_sphere_ptr;
extern surface_type* unit_cylinder_ptr;
extern surface_type* unit_cone_ptr;
extern surface_type* unit_paraboloid_ptr;

// Makes the shared grid (once) and clears the four unit pointers.
void Init_b_rep_quads();

// Frees the shared grid that Init_b_rep_quads made; the unit surfaces go with Free_faceted_quads.
void Free_b_rep_quads();

// Force-frees each cached unit surface and clears its pointer.
void Free_faceted_quads();

// The unit sphere, or a part of it bounded by two longitudes and two latitudes.
surface_type* Sphere_b_rep(float longitude_start, float longitude_end, float latitude_start, float latitude_end);

// The unit cylinder (radius 1, z from -1 to 1) or a sector of it.
surface_type* Cylinder_b_rep(float start, float end);

// The cone with radius 1 at z = -1 and `radius` at z = 1, or a sector of it.
surface_type* Cone_b_rep(float radius, float start, float end);

// The paraboloid z = 1 - 2 r r (apex at z = 1, rim of radius 1 at z = -1), or a sector of it.
surface_type* Paraboloid_b_rep(float start, float end);

// The hyperboloid of one sheet with radius `radius` at z = 1 and 1 at z = -1, or a sector of it.
surface_type* Hyperboloid1_b_rep(float radius, float start, float end);

// The hyperboloid of two sheets of shape parameter `radius` (apex at z = 1), or a sector of it.
surface_type* Hyperboloid2_b_rep(float radius, float start, float end);
