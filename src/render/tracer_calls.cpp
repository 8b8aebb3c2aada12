// The calls into the ray tracer.
#include "render/tracer_calls.h"

#include "foundation/errors.h"

namespace {

// Provides the call table that is in force until a ray tracer overwrites tracer_calls. Calls that
// build or scan report a start-up error, while queries answer null and releases do nothing.
void Report_missing_tracer() {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "The ray tracer is not installed.");
}

void Select_missing_scan_buffer(int32_t*, pixel_type) { Report_missing_tracer(); }
void Make_missing_voxel_space(const trans_type*) { Report_missing_tracer(); }
void Make_missing_boxel_space(trans_type) { Report_missing_tracer(); }
void Trace_missing(bool) { Report_missing_tracer(); }
void Free_nothing() {}
// Instantiate_scene asks for this even in frames without ray tracing, so it answers null and
// raises no error.
ray_object_inst_type* No_scene_ray_object() { return nullptr; }
ray_object_inst_type* No_first_ray_member(int32_t) { return nullptr; }
ray_object_inst_type* No_next_ray_member(const ray_object_inst_type*) { return nullptr; }
void Free_no_ray_object(int32_t) {}

}  // namespace

// Each entry is filled, so callers need no null test before calling.
constexpr tracer_calls_type missing_tracer_calls = {
    .select_scan_buffer = Select_missing_scan_buffer,
    .make_precalc = Report_missing_tracer,
    .make_voxel_space = Make_missing_voxel_space,
    .make_boxel_space = Make_missing_boxel_space,
    .free_boxel_space = Free_nothing,
    .make_luxel_space = Report_missing_tracer,
    .linear_raytrace = Report_missing_tracer,
    .ordered_raytrace = Trace_missing,
    .random_raytrace = Trace_missing,
    .scene_ray_object = No_scene_ray_object,
    .first_ray_member = No_first_ray_member,
    .next_ray_member = No_next_ray_member,
    .free_ray_object_of = Free_no_ray_object};

// Copied from a constant expression, so it is ready before any dynamic initialiser runs.
tracer_calls_type tracer_calls = missing_tracer_calls;
