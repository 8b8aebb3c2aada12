// The shape shared by the ray tracer's octrees over the cube -1..1 (of objects, of mesh faces and of
// triangles): a voxel splits into eight children [x][y][z] (0 the low half, 1 the high half of an axis; a
// point on a centre plane lies in the high half); a leaf links, across each side, to the voxel of its own
// size there or else the smallest larger one, null at the cube's boundary. A ray walks the leaves in order
// from where it enters.
//
// Voxel is a record with level, extent, subdivided, children[2][2][2] and neighbours[kExtentBoxSize].
#pragma once

#include "foundation/vector.h"
#include "modeller/extents.h"
#include "raytrace/intersection_kinds.h"

// Leaves a ray can cross in a five-level octree, with room to spare; more means the links cycle.
constexpr int kMaxWalkSteps = 1024;

inline float Component(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Whether two rays have the same origin and direction, exactly.
inline bool Same_ray(const ray_type& a, const ray_type& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.origin.z == b.origin.z &&
         a.direction.x == b.direction.x && a.direction.y == b.direction.y && a.direction.z == b.direction.z;
}

// Where a ray from outside enters the cube -1..1 (bounds count), with the entry side's coordinate exactly ±1
// in *entry; 1e38 when it misses the cube.
float Voxel_intersection(ray_type ray, vector_type* entry);

// Where a walk starts: the origin when it lies in the cube, else the entry point; false (and the origin) when
// the ray misses the cube.
bool Walk_start(const ray_type& ray, vector_type* start);

template <class Voxel>
Voxel* Descend_to_leaf(Voxel* voxel, vector_type point) {
  while (voxel->subdivided) {
    const vector_type centre = Extent_box_center(voxel->extent);
    voxel = voxel->children[point.x >= centre.x][point.y >= centre.y][point.z >= centre.z];
  }
  return voxel;
}

// The side through which the ray leaves voxel first (an earlier axis wins a tie), with the distance to it in
// *t; -1 for a ray that does not move.
template <class Voxel>
int Exit_side(const Voxel* voxel, const ray_type& ray, float* t) {
  float best = kMissDistance;
  int side = -1;
  for (int axis = 0; axis < 3; axis++) {
    const float d = Component(ray.direction, axis);
    if (d == 0) continue;
    const int far = 2 * axis + (d > 0 ? 1 : 0);
    const float exit = (voxel->extent[far] - Component(ray.origin, axis)) / d;
    if (exit < best) {
      best = exit;
      side = far;
    }
  }
  *t = best;
  return side;
}

// The leaf the ray enters at distance t through voxel's side, or null at the cube's boundary.
template <class Voxel>
Voxel* Leaf_across(Voxel* voxel, int side, const ray_type& ray, float t) {
  if (side < 0 || !voxel->neighbours[side]) return nullptr;
  return Descend_to_leaf(voxel->neighbours[side], ray.origin + ray.direction * t);
}

// The leaf the ray enters after leaving voxel through its nearest exit side, or null at the cube's boundary.
template <class Voxel>
Voxel* Next_leaf(Voxel* voxel, const ray_type& ray) {
  float t;
  const int side = Exit_side(voxel, ray, &t);
  return Leaf_across(voxel, side, ray, t);
}

// Marks voxel subdivided and gives it eight children made by new_voxel: one level deeper, each keeping the
// parent's bound on its own side of every axis and the centre on the other; outer sides link to the parent's
// neighbours, inner sides to the sibling across the centre.
template <class Voxel>
void Split_into_children(Voxel* voxel, Voxel* (*new_voxel)()) {
  const vector_type centre = Extent_box_center(voxel->extent);
  const float middle[3] = {centre.x, centre.y, centre.z};
  Voxel* neighbours[kExtentBoxSize];
  for (int side = 0; side < kExtentBoxSize; side++) neighbours[side] = voxel->neighbours[side];
  voxel->subdivided = true;
  for (int c = 0; c < 8; c++) {
    Voxel* child = new_voxel();
    child->level = voxel->level + 1;
    const int index[3] = {c >> 2, (c >> 1) & 1, c & 1};
    for (int axis = 0; axis < 3; axis++) {
      const int low = 2 * axis, high = low + 1;
      child->extent[low] = index[axis] ? middle[axis] : voxel->extent[low];
      child->extent[high] = index[axis] ? voxel->extent[high] : middle[axis];
    }
    voxel->children[index[0]][index[1]][index[2]] = child;
  }
  for (int c = 0; c < 8; c++) {
    const int index[3] = {c >> 2, (c >> 1) & 1, c & 1};
    Voxel* child = voxel->children[index[0]][index[1]][index[2]];
    for (int axis = 0; axis < 3; axis++) {
      int other[3] = {index[0], index[1], index[2]};
      other[axis] = 1 - other[axis];
      const int outer = 2 * axis + index[axis], inner = 2 * axis + 1 - index[axis];
      child->neighbours[outer] = neighbours[outer];
      child->neighbours[inner] = voxel->children[other[0]][other[1]][other[2]];
    }
  }
}

// After the voxels of one level were split: an outer link of a new child that leads to a voxel of that
// level which was split too moves down to that voxel's child touching it across the side.
template <class Voxel>
void Link_fringe(Voxel* voxel, int level) {
  if (!voxel->subdivided) return;
  if (voxel->level < level) {
    for (int c = 0; c < 8; c++) Link_fringe(voxel->children[c >> 2][(c >> 1) & 1][c & 1], level);
    return;
  }
  for (int c = 0; c < 8; c++) {
    const int index[3] = {c >> 2, (c >> 1) & 1, c & 1};
    Voxel* child = voxel->children[index[0]][index[1]][index[2]];
    for (int axis = 0; axis < 3; axis++) {
      const int outer = 2 * axis + index[axis];
      Voxel* across = child->neighbours[outer];
      if (!across || across->level != level || !across->subdivided) continue;
      int facing[3] = {index[0], index[1], index[2]};
      facing[axis] = 1 - facing[axis];
      child->neighbours[outer] = across->children[facing[0]][facing[1]][facing[2]];
    }
  }
}

// Walks the leaves along the ray from where it starts; test_leaf(leaf, &result) lowers result (from 1e38)
// by the hits it finds there. The walk stops after a leaf that lowered the result to a hit inside its own
// box, or at the cube's boundary. Returns the result.
template <class Voxel, class Test_leaf>
float Walk_leaves(const ray_type& ray, Voxel* root, Test_leaf test_leaf) {
  float result = kMissDistance;
  vector_type start;
  if (!root || !Walk_start(ray, &start)) return result;
  int steps = 0;
  for (Voxel* leaf = Descend_to_leaf(root, start); leaf && steps < kMaxWalkSteps; leaf = Next_leaf(leaf, ray)) {
    steps++;
    const float before = result;
    test_leaf(leaf, &result);
    if (result < before && Point_in_extent_box(ray.origin + ray.direction * result, leaf->extent)) break;
  }
  return result;
}
