// Least versions of the ray tracer's start-up, precalculated scene, light selection and scan buffers.
#include "raytrace/raytrace_units.h"

#include "display/drawing_calls.h"
#include "foundation/console.h"
#include "raytrace/ray_objects.h"
#include "render/lights.h"
#include "render/z_buffers.h"

ray_object_inst_type* raytracing_scene_ptr = nullptr;
ray_object_decl_type* raytracing_decls_ptr = nullptr;

namespace {

vector_type s_LightingPoint = zero_vector;  // the last lighting point
int s_ScanBuffersOpened = 0;                // the last scan buffer id handed out

}  // namespace

void Init_raytrace() {
  raytracing_scene_ptr = nullptr;
  raytracing_decls_ptr = nullptr;
}
void Init_precalc() {}
void Init_luxels() { s_LightingPoint = zero_vector; }
void Init_walk_voxels() {}
void Init_make_boxels() {}
void Init_scanning() { s_ScanBuffersOpened = 0; }
void Init_supersampling() {}

void Shutdown_raytrace() { Init_raytrace(); }

ray_object_inst_type* Find_ray_object(int32_t) { return nullptr; }

void Set_lighting_point(const vector_type* point) {
  s_LightingPoint = *point;
  for (light_type* light = light_list; light; light = light->next) Reset_light_info(light);
}

vector_type Get_lighting_point() { return s_LightingPoint; }

void Make_precalc() { Record_drawing_call("Make_precalc", nullptr, 0); }

void Make_voxel_space(ray_object_decl_type* decls, const trans_type*) {
  Record_drawing_call("Make_voxel_space", decls, 0);
}

void Make_boxel_space(ray_object_inst_type* scene, trans_type) { Record_drawing_call("Make_boxel_space", scene, 0); }

void Free_boxel_space() { Record_drawing_call("Free_boxel_space", nullptr, 0); }

void Make_luxel_space() { Record_drawing_call("Make_luxel_space", nullptr, 0); }

int Get_light_number() { return Get_num_lights(); }

light_type* Index_light(int n) {
  if (n == 0) return nullptr;
  light_type* light = n > 0 ? light_list : nullptr;
  for (int i = 1; light && i < n; i++) light = light->next;
  if (!light) OVPrintf("Error - id index out of range\n");
  return light;
}

float Secondary_ray_intersection(ray_type, float, float, hierarchical_object_type*,
                                 const hierarchical_object_type* origin) {
  Record_drawing_call("Secondary_ray_intersection", origin, 0);
  return infinity;
}

void Convert_hierarchical_object(hierarchical_object_type hit, ray_object_inst_type** object) {
  *object = hit.primitive;
}

void Create_coord_stack(hierarchical_object_type hit, coord_stack_type** frames, coord_stack_type** normals,
                        int* shader_depth, coord_axes_type* shader_axes, coord_axes_type* shader_normal_axes) {
  *frames = nullptr;
  *normals = nullptr;
  *shader_depth = 0;
  if (!hit.primitive) return;
  *shader_axes = hit.primitive->shader_axes;
  *shader_normal_axes = hit.primitive->shader_normal_axes;
}

int Open_scan_buffer(pixel_type) {
  Record_drawing_call("Open_scan_buffer", nullptr, ++s_ScanBuffersOpened);
  return s_ScanBuffersOpened;
}

void Set_scan_buffer(int id) { Record_drawing_call("Set_scan_buffer", nullptr, id); }

void Linear_raytrace(ray_object_inst_type* scene) { Record_drawing_call("Linear_raytrace", scene, 0); }

void Ordered_raytrace(ray_object_inst_type* scene, bool incremental) {
  Record_drawing_call("Ordered_raytrace", scene, incremental);
}

void Random_raytrace(ray_object_inst_type* scene, bool incremental) {
  Record_drawing_call("Random_raytrace", scene, incremental);
}
