// The octrees of faceted surfaces and of triangle lists over the cube -1..1 of an instance's local frame:
// at most five levels, the root always split, a voxel split further while more than 12 faces or triangles
// meet it. Each instance's mesh data is voxelized once; the octree lives and dies with the mesh data.
#pragma once

#include "foundation/transform.h"
#include "modeller/triangulate.h"
#include "raytrace/mesh_voxels.h"
#include "raytrace/ray_objects.h"

// Faces or triangles a leaf may hold; a voxel meeting more is split.
constexpr int kMaxLeafItems = 12;

// The mesh octree of a curved primitive's faceted surface (bound here); nothing when its face nodes exist.
// The two transformations serve only the drawing (draw_voxels).
void Voxelize_mesh(ray_object_inst_type* inst, const trans_type* object_trans, const trans_type* eye_trans);

// The triangle octree of a mesh's or volume's triangle list; nothing when its triangle nodes exist.
void Voxelize_triangles(ray_object_inst_type* inst, const trans_type* object_trans, const trans_type* eye_trans);

// One pass of a build: the voxels of the level split where needed (*done cleared when one does), then the
// new children's outer links moved down to the voxels split across them.
void Subdivide_octree_level(mesh_voxel_type* voxel, int level, bool* done);
void Link_octree_fringe(mesh_voxel_type* voxel, int level);
void Subdivide_octree_level(triangle_voxel_type* voxel, int level, bool* done);
void Link_octree_fringe(triangle_voxel_type* voxel, int level);

// The leaf after voxel along the ray, or null.
mesh_voxel_type* Next_voxel(mesh_voxel_type* voxel, ray_type ray);
triangle_voxel_type* Next_voxel(triangle_voxel_type* voxel, ray_type ray);

// Whether the triangle meets the box: a vertex inside, an edge through it, or an edge of the box through
// the triangle; false at once when all three vertices lie beyond one side.
bool Triangle_in_extent_box(const triangle_type* triangle, const float* box);

// Whether all three vertices lie strictly beyond the side (0 to 5) of the box; another side is an impossible
// case (error type 17, source "renderer/tri_voxels"), false.
bool Triangle_beyond_side(const triangle_type* triangle, const float* box, int side);

// Whether a segment in a triangle's unit frame crosses the unit triangle (0, 0), (1, 0), (0, 1) of z = 0.
bool Line_in_unit_triangle(vector_type from, vector_type to);
