// Ray-tracing instances for the tests: one kind placed by a frame, with complete sweeps and a shape value.
#pragma once

#include "foundation/coord_axes.h"
#include "raytrace/ray_objects.h"

inline ray_object_inst_type Instance(object_kind_type kind, float ratio = 0.5f, const trans_type& frame = unit_trans) {
  ray_object_inst_type inst{};
  inst.kind = kind;
  Trans_to_axes(&inst.object_axes, &frame);
  inst.ball_reach = Unit_ball_reach(inst.object_axes.trans);
  inst.sweep[kLongEnd] = 360;
  inst.sweep[kLatStart] = -90;
  inst.sweep[kLatEnd] = 90;
  inst.ratio = ratio;
  return inst;
}
