// The view table and the per-frame update of the view objects from the scene model.
#include "render/view_builder.h"

#include <vector>

#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/polygon_b_rep.h"
#include "render/object_identity.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/tracer_calls.h"
#include "render/view_objects.h"

// Turns scene declarations into view declarations, one per object id, and keeps them between
// frames so that only missing ones are built. Make_preview drives a frame: it drops what a new
// facet count or a terminated object has made stale, builds what is needed, then instantiates the
// scene root afresh. While a declaration is built, ray_object_ptr walks the ray tracer's members
// in step with the scene's. A nested declaration has to be in the table before an instance that
// places it is made, because the instance only looks it up.
int32_t previous_facets = -1;
ray_object_inst_type* ray_object_ptr = nullptr;

namespace {

// The view table: its blocks and its number of slots. The blocks are kept by number too, so that a lookup takes
// one step instead of a walk along the chain.
decl_block_type* first_decl_block_ptr = nullptr;
// The tail, so that Grow_table_to appends without walking the chain.
decl_block_type* last_decl_block_ptr = nullptr;
std::vector<decl_block_type*> decl_blocks;  // the chain's blocks in order: block n holds ids 64n + 1 .. 64n + 64
int32_t number_of_entries = 0;

// Returns the slot's address, so callers can fill or clear the entry. The blocks never move, so
// the address stays good when the table grows.
view_object_decl_type** Slot(int32_t id) {
  decl_block_type* block;
  int index;
  Index_decl_list(id, &block, &index);
  return block ? &block->slots[index - 1] : nullptr;
}

// Deletes the blocks but not the declarations in them, so Free_every_view_object has to run first.
void Free_table_blocks() {
  while (decl_block_type* block = first_decl_block_ptr) {
    first_decl_block_ptr = block->next;
    delete block;
  }
  last_decl_block_ptr = nullptr;
  decl_blocks.clear();
  number_of_entries = 0;
}

// Adds whole blocks until id fits: with 64 entries, id 130 adds two blocks and leaves 192. A new
// block goes into both the chain, which Free_table_blocks walks, and the vector, which lookups
// use.
void Grow_table_to(int32_t id) {
  while (number_of_entries < id) {
    decl_block_type* block = New_decl_block();
    if (last_decl_block_ptr)
      last_decl_block_ptr->next = block;
    else
      first_decl_block_ptr = block;
    last_decl_block_ptr = block;
    decl_blocks.push_back(block);
    number_of_entries += kDeclBlockSlots;
  }
}

// Clears the slots but keeps the blocks for reuse; empty slots are passed over by
// Free_view_object.
void Free_every_view_object() {
  for (int32_t id = 1; id <= number_of_entries; id++) Free_view_object(Slot(id));
}

void Free_terminated_view_objects() {
  Goto_first_terminated_object();
  while (object_decl_type* decl = Next_terminated_object())
    if (view_object_decl_type** slot = Slot(decl->id)) Free_view_object(slot);
}

ray_object_inst_type* First_paired_ray_object(int32_t id) {
  return Pairs_ray_objects() ? tracer_calls.first_ray_member(id) : nullptr;
}

// The members land in this view because New_view_object_decl makes it the current declaration
// until End_view_object_decl. The extent box is copied before that end, which may still grow it.
void Build_view_object(object_decl_type* decl) {
  view_object_decl_type* view = New_view_object_decl();
  for (int i = 0; i < kExtentBoxSize; i++) view->extent_box[i] = decl->extent_box[i];
  Grow_table_to(decl->id);
  view->id = decl->id;
  // Looked up after the table has grown, so the slot exists.
  view_object_decl_type** slot = Slot(decl->id);
  if (*slot) OVError(kErrInternal, 0, __FILE__, __LINE__, "tried to overwrite an existing object");
  *slot = view;
  // Set once for both lists below: the walk runs on from the ordinary members into the clipping
  // planes, so the ray tracer's members must follow that same order.
  ray_object_ptr = First_paired_ray_object(decl->id);
  Make_view_sub_objects(decl->first);
  Make_view_sub_objects(decl->first_clipping_plane);
  End_view_object_decl();
}

// An object whose slot is filled is skipped, which is how a view lasts across frames.
void Build_needed_view_objects() {
  Goto_first_needed_object();
  while (object_decl_type* decl = Next_needed_object()) {
    view_object_decl_type** slot = Slot(decl->id);
    if (!slot || !*slot) Build_view_object(decl);
  }
}

// The bounds of a complex instance of a declaration: unbounded with planes, a box unless the box is empty.
bounding_kind_type Complex_bounding_kind(bool has_planes, const float* extent_box) {
  // Planes decide first: they make the instance unbounded even when the box is empty.
  if (has_planes) return unbounded_solid;
  return Null_extent_box(extent_box) ? no_bounds : box_bounds;
}

void Instantiate_scene() {
  object_inst_type* scene = geometry_scene_ptr;
  if (!scene || !scene->decl) {
    // With no root to show, last frame's instance goes too, so the old scene is not kept on.
    if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
    return;
  }
  view_object_decl_type* view = Find_view_object(scene->decl->id);
  bounding_kind_type kind =
      view ? Complex_bounding_kind(scene->decl->has_planes, view->extent_box) : no_bounds;
  // No declaration is open here, so Inst_view_object makes this the new viewing_scene_ptr and
  // frees the one before it.
  Inst_view_object(view, scene->trans, null_attributes, unit_trans, tracer_calls.scene_ray_object(), scene, kind);
}

// A blob's or volume's surface scaled into the unit cube; the scaling goes before the instance's placing.
surface_type* Unitized(surface_type* surface, trans_type* placing) {
  // Built in a local because placing is both input and output: it arrives as the instance's
  // transformation and leaves as the combined one.
  trans_type unitize;
  Unitize_mesh(surface, &unitize);
  Transform_trans(&unitize, placing);
  *placing = unitize;
  return surface;
}

// The surface of a primitive and the transformation that places it.
surface_type* Primitive_surface(object_inst_type* inst, trans_type* placing) {
  *placing = inst->trans;
  // Most shapes leave placing as the instance's own; blobs and volumes change it through Unitized.
  switch (inst->kind) {
    case sphere_object:
      return Sphere_b_rep(inst->longitude_min, inst->longitude_max, inst->latitude_min, inst->latitude_max);
    case cylinder_object: return Cylinder_b_rep(inst->longitude_min, inst->longitude_max);
    case cone_object: return Cone_b_rep(inst->datum, inst->longitude_min, inst->longitude_max);
    case paraboloid_object: return Paraboloid_b_rep(inst->longitude_min, inst->longitude_max);
    case hyperboloid1_object: return Hyperboloid1_b_rep(inst->datum, inst->longitude_min, inst->longitude_max);
    case hyperboloid2_object: return Hyperboloid2_b_rep(inst->datum, inst->longitude_min, inst->longitude_max);
    case plane_object: return Plane_b_rep();
    case disk_object: return Disk_b_rep(inst->longitude_min, inst->longitude_max);
    case ring_object: return Ring_b_rep(inst->datum, inst->longitude_min, inst->longitude_max);
    case triangle_object: return Triangle_b_rep();
    case parallelogram_object: return Parallelogram_b_rep();
    case flat_polygon_object: return Polygon_b_rep(inst->polygon);
    case torus_object:
      return Torus_b_rep(inst->datum, inst->longitude_min, inst->longitude_max, inst->latitude_min,
                         inst->latitude_max);
    case block_object: return Block_b_rep();
    case shaded_triangle_object: {
      const vector_type* n = inst->normals->normals;
      return Shaded_triangle_b_rep(n[0], n[1], n[2]);
    }
    case shaded_polygon_object: return Shaded_polygon_b_rep(inst->shaded_polygon);
    case mesh_object: return Mesh_b_rep(inst->mesh, inst->smooth, inst->weld_vertices, inst->closed, true);
    case blob_object: return Unitized(Blob_b_rep(inst->metaballs, inst->threshold, inst->blob_scales), placing);
    case points_object: return Point_b_rep(inst->points);
    case lines_object: return Line_b_rep(inst->lines);
    case volume_object: return Unitized(Volume_b_rep(inst->volume), placing);
    default: break;
  }
  OVError(kErrBadCase, inst->kind, __FILE__, __LINE__, nullptr);
  return nullptr;
}

void Make_view_sub_object(object_inst_type* inst) {
  // An instance without attributes of its own gets null_attributes, so the code below can
  // dereference the pointer.
  const object_attributes_type* attributes = inst->attributes ? inst->attributes : &null_attributes;
  if (inst->kind == clipping_plane) {
    Inst_view_clip(inst->trans, *attributes, inst->shader_trans, ray_object_ptr, inst);
  } else if (inst->kind == complex_object) {
    // An instance with no declaration, or one not yet in the table, still becomes a view instance,
    // with a null declaration. That keeps one view instance per member and the ray walk in step.
    view_object_decl_type* view = inst->decl ? Find_view_object(inst->decl->id) : nullptr;
    bounding_kind_type kind =
        inst->decl ? Complex_bounding_kind(inst->decl->has_planes, inst->decl->extent_box) : no_bounds;
    Inst_view_object(view, inst->trans, *attributes, inst->shader_trans, ray_object_ptr, inst, kind);
  } else {
    trans_type placing;
    // Kept as a statement of its own: it fills placing, which the next call passes by value, and
    // C++ does not fix the order in which arguments are evaluated.
    surface_type* surface = Primitive_surface(inst, &placing);
    Inst_view_prim(surface, placing, attributes, inst->shader_trans, ray_object_ptr, inst,
                   Object_bounding_kind(inst->kind));
  }
}

}  // namespace

void Init_preview() {
  Free_every_view_object();  // the previous run's
  Init_b_rep_prims();
  // Only now, since the freeing above needs number_of_entries, which this sets to 0.
  Free_table_blocks();
  previous_facets = -1;
  ray_object_ptr = nullptr;
}

void Release_preview() {
  Free_every_view_object();
  Free_table_blocks();
  Free_b_rep_prims();
  previous_facets = -1;
  ray_object_ptr = nullptr;
}

void Make_preview() {
  // The existing surfaces were made for the old facet count, so all views and the modeller's
  // faceted surfaces are dropped and rebuilt on demand.
  if (Get_facets() != previous_facets) {
    Free_every_view_object();
    Free_faceted_b_reps();
    previous_facets = Get_facets();
  }
  // Terminated views go first; otherwise the next step would find the slot filled and keep the old
  // view. The scene comes last because it looks up the root's view.
  Free_terminated_view_objects();
  Build_needed_view_objects();
  Instantiate_scene();
}

// For example, a shaded frame with 16 facets and all three switches off gives false; with 0 facets
// it gives true.
bool Pairs_ray_objects() {
  bool shaded_mode = render_mode == shaded || render_mode == shaded_line;
  bool traced = shadows || reflections || refractions || facets <= 0;
  return shaded_mode && traced;
}

view_object_decl_type* Find_view_object(int32_t id) {
  view_object_decl_type** slot = Slot(id);
  return slot ? *slot : nullptr;
}

void Make_view_sub_objects(object_inst_type* first) {
  for (object_inst_type* inst = first; inst; inst = inst->next) {
    // Relies on the light kinds forming one unbroken run of the enumeration from distant_light to
    // spot_light. The skip also leaves ray_object_ptr in place, so the ray tracer's list must hold
    // no lights.
    if (inst->kind >= distant_light && inst->kind <= spot_light) continue;
    Make_view_sub_object(inst);
    // If the ray tracer's list ends early, the remaining members are paired with null.
    if (ray_object_ptr) ray_object_ptr = tracer_calls.next_ray_member(ray_object_ptr);
  }
}

void Index_decl_list(int32_t id, decl_block_type** block, int* index) {
  // Ids below 1 are refused here, so id - 1 cannot be negative. Id 64 gives index 64 in the first
  // block, id 65 index 1 in the second.
  if (id < 1 || id > number_of_entries) {
    *block = nullptr;
    *index = 0;
    return;
  }
  *index = (id - 1) % kDeclBlockSlots + 1;
  *block = decl_blocks[(id - 1) / kDeclBlockSlots];
}

void Free_view_object_of(int32_t id) {
  view_object_decl_type** slot = Slot(id);
  if (!slot || !*slot) return;
  // The scene instance holds a plain pointer to the declaration, so it is compared and freed
  // before that declaration is deleted.
  if (viewing_scene_ptr && viewing_scene_ptr->decl == *slot) Free_view_object_inst(&viewing_scene_ptr);
  Free_view_object(slot);
}

int32_t View_table_entries() { return number_of_entries; }

// The braces null the slots and next, which Build_view_object and the chain walk depend on.
decl_block_type* New_decl_block() { return new decl_block_type{}; }
