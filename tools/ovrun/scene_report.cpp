// The scene report of ovrun.
#include "scene_report.h"

#include "foundation/console.h"
#include "render/scene_objects.h"

namespace {

void Print_instance(const object_inst_type* inst) {
  Write_object_kind(inst->kind);
  const color_type& c = inst->attributes->color;
  const vector_type& o = inst->trans.origin;
  OVPrintf(" color %.4f %.4f %.4f origin %.4f %.4f %.4f", double(c.red), double(c.green), double(c.blue),
           double(o.x), double(o.y), double(o.z));
  if (inst->kind == mesh_object) {
    OVPrintf(" vertices %d edges %d faces %d", int(inst->mesh->vertex_count), int(inst->mesh->edge_count),
             int(inst->mesh->face_count));
  }
  OVPrintf("\n");
}

}  // namespace

void Print_scene() {
  for (const object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) {
    for (const object_inst_type* inst = decl->first; inst; inst = inst->next) {
      if (inst->kind != complex_object) Print_instance(inst);
    }
    for (const object_inst_type* inst = decl->first_clipping_plane; inst; inst = inst->next) Print_instance(inst);
  }
}
