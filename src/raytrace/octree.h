// The object octree of a ray object declaration: its unit cube split at most four times where eight or more
// objects reach into a voxel without enclosing it; each leaf lists the objects reaching into it and links to
// its six neighbours, of the same size when one exists, else the smallest larger one.
//
// Voxels and references come from blocks of 513 records of which 512 are used; blocks are kept until
// Init_octree_pools.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "modeller/extents.h"
#include "raytrace/ray_scene.h"

struct view_object_inst_type;

// One object listed by a leaf.
struct object_ref_type {
  ray_object_inst_type* object;
  object_ref_type* next;
};

// A node of an object octree.
struct voxel_type {
  int32_t level;                       // 1 for the root, one more per split
  float extent[kExtentBoxSize];        // in the declaration's unit-cube coordinates
  bool subdivided;                     // children are valid, else neighbours and objects
  voxel_type* children[2][2][2];       // [x][y][z]: 0 the low half, 1 the high half
  voxel_type* neighbours[kExtentBoxSize];  // by extent side; null at the unit cube's boundary
  object_ref_type* objects;            // the objects reaching into the leaf
  voxel_type* next;                    // free-list link
};

// Whether declarations get octrees at all (on by default): off, every object of a list is tested.
extern bool g_use_octrees;

// Whether the octree and screen-cell builders draw what they make (set by Make_voxel_space for a picture in a
// single-buffered window without small-feature bounds), and the frame the octree is drawn through.
extern bool draw_voxels;
extern trans_type voxel_trans;

// Draws the box of a new voxel through voxel_trans in red, green or blue by its level's remainder by 3.
void Draw_voxel_box(const float* extent, int32_t level);

// The deepest split pass.
constexpr int kMaxOctreePasses = 4;

// Releases every block of voxels and references and empties their free lists; octrees on.
void Init_octree_pools();

// Records from the free list or the current block.
voxel_type* New_voxel();
object_ref_type* New_object_ref();

// Return a whole octree or reference list to the free lists and clear the pointer.
void Free_voxels(voxel_type** voxels);
void Free_object_refs(object_ref_type** refs);

// Prepares each declaration of the list (linked by next): the mesh data of its curved and tessellated members
// at the picture's facet count, and an octree when it qualifies and has none.
void Make_voxel_space(ray_object_decl_type* decls, const trans_type* eye_trans);

// Gives a curved primitive mesh data made from its view instance's tessellation.
void Voxelize_ray_mesh(ray_object_inst_type* inst, view_object_inst_type* view, const trans_type* eye_trans);

// Splits the leaves of one level; *done stays true when none splits.
void Subdivide_octree_level(voxel_type* voxel, int level, bool* done);

// Moves the neighbour links of the children made at one level down to their neighbours' children.
void Link_octree_fringe(voxel_type* voxel, int level);

// The leaf under voxel that contains the point, choosing the high half at each centre.
voxel_type* Leaf_containing(voxel_type* voxel, vector_type point);
