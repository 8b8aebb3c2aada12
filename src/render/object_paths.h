// The path of a hit or of a drawn object through nested instances. Paths deeper than the slots share records
// of their deeper levels.
#pragma once

#include <cstdint>

struct ray_object_inst_type;
struct face_type;
struct point_type;

// The slots of the path of a hit.
constexpr int kHierarchyDepth = 32;

// A level of a path below its slots: the instance placed there and the level around it (null: the instance of
// the last slot). Equal paths share one record, so records compare as their paths do.
struct deep_level_type {
  ray_object_inst_type* inst;
  const deep_level_type* outer;
};

// The path of a hit: the primitive and the enclosing complex-object instances, outermost first.
struct hierarchical_object_type {
  ray_object_inst_type* primitive;  // the primitive that was hit
  face_type* face;                  // the face of a faceted primitive, else null
  point_type* point;                // a second element of the hit; null for every primitive
  int32_t depth;                    // number of enclosing instances in path
  const deep_level_type* deep;      // the innermost enclosing instance below the slots, or null
  ray_object_inst_type* path[kHierarchyDepth];
};

// Clears the primitive, face, point, depth and deeper levels.
void Init_hierarchical_obj(hierarchical_object_type* hit);

// *to := from, copying only the path slots in use (a search copies paths for every object it tests).
inline void Copy_hierarchical_obj(hierarchical_object_type* to, const hierarchical_object_type& from) {
  to->primitive = from.primitive;
  to->face = from.face;
  to->point = from.point;
  to->depth = from.depth;
  to->deep = from.deep;
  for (int32_t i = 0; i < from.depth; i++) to->path[i] = from.path[i];
}

// Adds inst below the slots of a full path, as its innermost enclosing instance.
void Enter_deep_level(hierarchical_object_type* path, ray_object_inst_type* inst);

// Adds inst as the path's innermost enclosing instance: in the next slot, or below the slots once they are full.
inline void Enter_level(hierarchical_object_type* path, ray_object_inst_type* inst) {
  if (path->depth < kHierarchyDepth)
    path->path[path->depth++] = inst;
  else
    Enter_deep_level(path, inst);
}

// Drops the path's innermost enclosing instance.
void Leave_level(hierarchical_object_type* path);

// Forgets the records of the levels below the slots; no path may hold them any more.
void Forget_deep_levels();
