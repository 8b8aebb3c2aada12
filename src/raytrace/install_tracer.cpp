// Binds the ray tracer into the renderer below it.
#include "raytrace/install_tracer.h"

#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_orders.h"
#include "raytrace/screen_cells.h"
#include "render/tracer_calls.h"

namespace {

// The structures and scans over the copy of the scene as it is when they run.
void Make_scene_voxel_space(const trans_type* eye) { Make_voxel_space(raytracing_decls_ptr, eye); }
void Make_scene_boxel_space(trans_type eye) { Make_boxel_space(raytracing_scene_ptr, eye); }

// The scene a picture traces: one nested deeper than the drawing walks hold stops the picture as they do.
ray_object_inst_type* Picture_scene() {
  Check_picture_levels(raytracing_scene_ptr);
  return raytracing_scene_ptr;
}

void Linear_scene_raytrace() { Linear_raytrace(Picture_scene()); }
void Ordered_scene_raytrace(bool incremental) { Ordered_raytrace(Picture_scene(), incremental); }
void Random_scene_raytrace(bool incremental) { Random_raytrace(Picture_scene(), incremental); }

ray_object_inst_type* Scene_ray_object() { return raytracing_scene_ptr; }

ray_object_inst_type* First_ray_member(int32_t id) {
  ray_object_decl_type* decl = Find_ray_object(id);
  return decl ? decl->first : nullptr;
}

ray_object_inst_type* Next_ray_member(const ray_object_inst_type* inst) { return inst->next; }

}  // namespace

void Install_tracer() {
  tracer_calls = {.select_scan_buffer = Select_scan_buffer,
                  .make_precalc = Make_precalc,
                  .make_voxel_space = Make_scene_voxel_space,
                  .make_boxel_space = Make_scene_boxel_space,
                  .free_boxel_space = Free_boxel_space,
                  .make_luxel_space = Make_luxel_space,
                  .linear_raytrace = Linear_scene_raytrace,
                  .ordered_raytrace = Ordered_scene_raytrace,
                  .random_raytrace = Random_scene_raytrace,
                  .scene_ray_object = Scene_ray_object,
                  .first_ray_member = First_ray_member,
                  .next_ray_member = Next_ray_member,
                  .free_ray_object_of = Free_ray_object_of};
}
