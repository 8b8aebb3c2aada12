// The ray tracer's mesh benchmark scene: a deterministic wavy torus of triangles as one smooth scene mesh,
// lit by a point light, seen through the sphere grid's 640 × 480 view; also written for povray as a mesh2.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/vector.h"

// A closed triangle mesh: positions, unit normals, and triangles as three position numbers (from 0).
struct torus_mesh {
  std::vector<vector_type> points;
  std::vector<vector_type> normals;
  std::vector<std::array<int, 3>> triangles;
};

// 2 × rings × segments triangles around a torus of radii 4 and 1.2 whose tube swells in waves, tilted
// towards the eye and centred at (0, 0, 5).
torus_mesh Make_wavy_torus(int rings, int segments);

struct mesh_type;

// The mesh as a scene mesh: its vertices with their normals, each edge once, each triangle a face.
mesh_type* Scene_mesh(const torus_mesh& mesh);

// Declares the mesh and the lamp and ends the frame's object group (after Open_sphere_grid_view).
void Declare_mesh_scene(const torus_mesh& mesh);

// The same scene for povray: camera, light and the mesh as a mesh2 with its normals, white.
std::string Mesh_scene_pov(const torus_mesh& mesh);
