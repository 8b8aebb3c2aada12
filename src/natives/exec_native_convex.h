// The closest-approach natives over spheres and convex polyhedra: each answers a new vector array [1..2]
// holding one point on each solid.
#pragma once

// Point on polyhedron a, point on polyhedron b.
void Eval_cp_closest_approach_cp();
// Point on the sphere, point on the polyhedron (the sphere's point first, although it is passed second).
void Eval_cp_closest_approach_sphere();
// Point on sphere 1 facing sphere 2, point on sphere 2 facing sphere 1.
void Eval_sphere_closest_approach_sphere();
