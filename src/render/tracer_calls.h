// The calls the renderer makes into the ray tracer: the structures and scans of a frame, and the ray tracer's
// copy of the scene that the view objects pair with. The ray tracer installs them when the object units start
// (Init_object_units); until then the table holds missing_tracer_calls. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "foundation/vector.h"

struct ray_object_inst_type;

struct tracer_calls_type {
  // Makes the scan buffer in *slot current at size, or opens one there (Select_scan_buffer).
  void (*select_scan_buffer)(int32_t* slot, pixel_type size);
  // Brings the copy of the scene up to date (Make_precalc).
  void (*make_precalc)();
  // The octrees of the copy's declarations, seen from eye (Make_voxel_space).
  void (*make_voxel_space)(const trans_type* eye);
  // The screen cells of the copy's scene instance seen from eye, and their release (Make_boxel_space).
  void (*make_boxel_space)(trans_type eye);
  void (*free_boxel_space)();
  // The light grid of the frame's lights (Make_luxel_space).
  void (*make_luxel_space)();
  // The scans of the copy's scene instance, by scan order.
  void (*linear_raytrace)();
  void (*ordered_raytrace)(bool incremental);
  void (*random_raytrace)(bool incremental);
  // The copy's instance of the scene root, the first member of an object's declaration and the member after
  // inst; null for none.
  ray_object_inst_type* (*scene_ray_object)();
  ray_object_inst_type* (*first_ray_member)(int32_t id);
  ray_object_inst_type* (*next_ray_member)(const ray_object_inst_type* inst);
  // Drops an object's declaration, if any (Free_ray_object_of).
  void (*free_ray_object_of)(int32_t id);
};

// The table before the ray tracer is installed: building its structures or scanning ends the run with a
// start-up error; the copy of the scene is empty and releasing does nothing.
extern const tracer_calls_type missing_tracer_calls;

extern tracer_calls_type tracer_calls;
