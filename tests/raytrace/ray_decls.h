// Ray object declarations built by hand for the octree and traversal tests: primitives placed by frames in a
// declaration's unit cube, nested instances, and a scene instance.
#pragma once

#include "foundation/coord_axes.h"
#include "raytrace/ray_scene.h"

// A primitive of a kind placed by a frame in the open declaration, complete sweeps, shape value 0.5.
inline ray_object_inst_type* Ray_prim(object_kind_type kind, const trans_type& frame) {
  ray_object_inst_type* inst = New_ray_object_inst();
  inst->kind = kind;
  Trans_to_axes(&inst->object_axes, &frame);
  inst->shader_axes = unit_axes;
  inst->owner = inst;
  inst->bounds.kind = Object_bounding_kind(kind);
  inst->sweep[kLongEnd] = 360;
  inst->sweep[kLatStart] = -90;
  inst->sweep[kLatEnd] = 90;
  inst->ratio = 0.5f;
  Inst_ray_prim(inst);
  return inst;
}

// The frame of a primitive scaled by size about a point.
inline trans_type Ray_frame(vector_type at, float size) {
  return {at, {size, 0, 0}, {0, size, 0}, {0, 0, size}};
}

// A complex instance of decl placed by a frame in the open declaration (or as the scene when none is open).
inline void Ray_place(ray_object_decl_type* decl, const trans_type& frame) {
  coord_axes_type axes;
  Trans_to_axes(&axes, &frame);
  Inst_ray_object(decl, axes, nullptr, unit_axes);
}
