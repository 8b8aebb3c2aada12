// The scene report of ovrun.
#include "scene_report.h"

#include "foundation/console.h"
#include "render/scene_objects.h"

namespace {

// The vertex count of each contour of a polygon, the outline first and then its holes.
template <class Polygon>
void Print_contours(const Polygon* polygon) {
  OVPrintf(" contours");
  // An outline of four vertices with one triangular hole prints " contours 4 3"; a null polygon
  // prints the word alone.
  for (const Polygon* p = polygon; p; p = p->next) OVPrintf(" %d", int(p->vertex_count));
}

// Walks the linked list, so a blob without metaballs gives 0.
int Count_metaballs(const metaball_type* balls) {
  int count = 0;
  for (const metaball_type* m = balls; m; m = m->next) count++;
  return count;
}

// The kind decides which of the instance's pointers may be read, so each size is fetched only
// under its own test. A kind without a test here, such as a light, gets just the common colour and
// origin.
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
  if (inst->kind == flat_polygon_object) Print_contours(inst->polygon);
  if (inst->kind == shaded_polygon_object) Print_contours(inst->shaded_polygon);
  if (inst->kind == points_object) OVPrintf(" points %d", int(inst->points->point_count));
  if (inst->kind == lines_object) OVPrintf(" points %d", int(inst->lines->point_count));
  if (inst->kind == blob_object) OVPrintf(" balls %d", Count_metaballs(inst->metaballs));
  OVPrintf("\n");
}

}  // namespace

// Clipping planes hang on a list of their own, so each declaration is walked twice, members first.
// Complex objects in the member list are skipped and get no line.
void Print_scene() {
  for (const object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) {
    for (const object_inst_type* inst = decl->first; inst; inst = inst->next) {
      if (inst->kind != complex_object) Print_instance(inst);
    }
    for (const object_inst_type* inst = decl->first_clipping_plane; inst; inst = inst->next) Print_instance(inst);
  }
}
