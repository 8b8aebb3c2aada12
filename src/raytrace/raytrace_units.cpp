// Least versions of the ray tracer's start-up, precalculated scene and lighting point.
#include "raytrace/raytrace_units.h"

ray_object_inst_type* raytracing_scene_ptr = nullptr;

namespace {

vector_type s_LightingPoint = zero_vector;  // the last lighting point

}  // namespace

void Init_raytrace() { raytracing_scene_ptr = nullptr; }
void Init_precalc() {}
void Init_luxels() { s_LightingPoint = zero_vector; }
void Init_walk_voxels() {}
void Init_make_boxels() {}
void Init_scanning() {}
void Init_supersampling() {}

void Shutdown_raytrace() { raytracing_scene_ptr = nullptr; }

ray_object_inst_type* Find_ray_object(int32_t) { return nullptr; }

void Set_lighting_point(const vector_type* point) { s_LightingPoint = *point; }

vector_type Get_lighting_point() { return s_LightingPoint; }
