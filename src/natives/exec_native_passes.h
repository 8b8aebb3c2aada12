// The interpenetration and swept-collision natives over spheres and convex polyhedra; each answers a
// boolean.
#pragma once

// Sphere 1 moving by a motion vector touches the still sphere 2.
void Eval_sphere_passes_through_sphere();
// A sphere and a polyhedron in the relative motion of two transformations touch.
void Eval_sphere_passes_through_cp();
// Polyhedron b moving relative to polyhedron a touches it.
void Eval_cp_passes_through_cp();
// A polyhedron and a sphere overlap.
void Eval_convexpolyhedron_sphere_interpenetrating();
// Two spheres overlap (touching is no overlap).
void Eval_sphere_sphere_interpenetrating();
// Two polyhedra overlap: no separating plane found. Sets the out normal and point to the plane found, or
// to zero vectors.
void Eval_convexpolyhedra_interpenetrating();
