// The ray tracer's copy of the scene, its declaration table, stack and record free lists.
#include "raytrace/ray_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/extents.h"
#include "modeller/triangulate.h"
#include "raytrace/last_hit.h"
#include "raytrace/mesh_voxels.h"
#include "render/render_traversal.h"
#include "raytrace/octree.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/records.h"
#include "raytrace/shadow_buffers.h"
#include "render/object_identity.h"

ray_object_decl_type* raytracing_decls_ptr = nullptr;
ray_object_decl_type* last_raytracing_decl_ptr = nullptr;
ray_object_decl_type* current_raytracing_decl_ptr = nullptr;
ray_object_inst_type* raytracing_scene_ptr = nullptr;
bool ray_scene_shaded = true;
int32_t ray_object_number = 0;

namespace {

constexpr int kDeclSlots = 64;  // slots of a table block

// One block of the declaration table: id n in block (n - 1) div 64, slot (n - 1) mod 64. The blocks are chained
// and kept by number too, so that a lookup takes one step instead of a walk along the chain.
struct ray_decl_block_type {
  ray_object_decl_type* slots[kDeclSlots];
  ray_decl_block_type* next;
};

// A shared unit mesh of a complete primitive, by kind and facet count.
struct shared_mesh_type {
  object_kind_type kind;
  int32_t facets;
  uint32_t generation;  // of the modeller's faceted caches its unit surface came from
  ray_mesh_data_type* data;
};

ray_decl_block_type* first_decl_block_ptr = nullptr;
ray_decl_block_type* last_decl_block_ptr = nullptr;
std::vector<ray_decl_block_type*> decl_blocks;  // the chain's blocks in order
int32_t number_of_entries = 0;

ray_object_decl_type* stack[kRayObjectStackSize];  // stack[0] stays empty
int stack_ptr = 0;

ray_object_decl_type* decl_free_list = nullptr;
ray_object_inst_type* inst_free_list = nullptr;
interpolation_type* interpolation_free_list = nullptr;
ray_mesh_data_type* mesh_data_free_list = nullptr;
std::vector<shared_mesh_type> prim_mesh_ptr_array;

ray_object_decl_type** Decl_slot(int32_t id) {
  if (id < 1 || id > number_of_entries) return nullptr;
  return &decl_blocks[(id - 1) / kDeclSlots]->slots[(id - 1) % kDeclSlots];
}

void Grow_decl_table(int32_t id) {
  while (number_of_entries < id) {
    auto* block = Make_record<ray_decl_block_type>();
    (last_decl_block_ptr ? last_decl_block_ptr->next : first_decl_block_ptr) = block;
    last_decl_block_ptr = block;
    decl_blocks.push_back(block);
    number_of_entries += kDeclSlots;
  }
}

void Free_decl_table() {
  Release_free_list(&first_decl_block_ptr);
  last_decl_block_ptr = nullptr;
  decl_blocks.clear();
  number_of_entries = 0;
}

void Append_inst(ray_object_inst_type** first, ray_object_inst_type** last, ray_object_inst_type* inst) {
  inst->next = nullptr;
  (*last ? (*last)->next : *first) = inst;
  *last = inst;
}

void Free_inst_list(ray_object_inst_type* inst) {
  while (inst) {
    ray_object_inst_type* next = inst->next;
    Free_ray_object_inst(&inst);
    inst = next;
  }
}

// The kinds whose instances may own mesh data.
bool Carries_mesh_data(object_kind_type kind) {
  return (kind >= sphere_object && kind <= hyperboloid2_object) || kind == flat_polygon_object ||
         kind == torus_object || (kind >= shaded_polygon_object && kind <= volume_object);
}

// The unit cube of a declaration onto its extent box; an empty box keeps the unit cube. An axis on which the box
// is so long that the cube would round the declaration's origin to coarser than 1/16 (half a length of 2^20 or
// more), and whose near end lies nearer the origin than that half length, is widened to be symmetric about the
// origin: members near the origin then keep the precision they have outside the cube.
coord_axes_type Extent_axes(const float* extent_box) {
  if (Null_extent_box(extent_box)) return unit_axes;
  constexpr double kLongest = 1 << 20;
  float widened[kExtentBoxSize];
  for (int side = 0; side < kExtentBoxSize; side += 2) {
    const double low = extent_box[side], high = extent_box[side + 1], half = (high - low) / 2;
    const double nearest = low > 0 ? low : high < 0 ? -high : 0;
    const bool widen = half >= kLongest && nearest < half;
    const float reach = static_cast<float>(std::fmax(std::fabs(low), std::fabs(high)));
    widened[side] = widen ? -reach : extent_box[side];
    widened[side + 1] = widen ? reach : extent_box[side + 1];
  }
  trans_type box;
  Extent_box_trans(&box, widened);
  coord_axes_type axes;
  Trans_to_axes(&axes, &box);
  return axes;
}

// The object and shader frames of a scene instance placed by trans inside a declaration whose own frame is axes.
void Place_frames(const trans_type& trans, const object_inst_type* inst, const coord_axes_type& axes,
                  coord_axes_type* object, coord_axes_type* shader) {
  Trans_to_axes(object, &trans);
  Trans_to_axes(shader, &inst->shader_trans);
  Transform_axes_to_axes(shader, object);
  Transform_axes_to_axes(object, &axes);
}

void Copy_sweep(ray_object_inst_type* inst, const object_inst_type* source, int values) {
  const float sweep[4] = {source->longitude_min, source->longitude_max, source->latitude_min, source->latitude_max};
  for (int i = 0; i < values; i++) inst->sweep[i] = sweep[i];
}

// The kind's data copied from the scene instance.
void Copy_kind_data(ray_object_inst_type* inst, const object_inst_type* source) {
  switch (source->kind) {
    case sphere_object:
    case torus_object:
      Copy_sweep(inst, source, 4);
      inst->ratio = source->datum;
      break;
    case cylinder_object:
    case paraboloid_object:
    case disk_object:  // partial disks and rings are cut by their longitude sweep too
      Copy_sweep(inst, source, 2);
      break;
    case cone_object:
    case hyperboloid1_object:
    case hyperboloid2_object:
    case ring_object:
      Copy_sweep(inst, source, 2);
      inst->ratio = source->datum;
      break;
    case flat_polygon_object:
      inst->polygon = source->polygon;
      inst->mesh_data = New_ray_mesh_data();
      break;
    case shaded_polygon_object:
      inst->shaded_polygon = source->shaded_polygon;
      inst->mesh_data = New_ray_mesh_data();
      break;
    case shaded_triangle_object:
      inst->normals = source->normals;
      inst->interpolation = New_interpolation();
      break;
    case mesh_object:
      inst->mesh = source->mesh;
      inst->mesh_flags[0] = source->smooth;
      inst->mesh_flags[1] = source->weld_vertices;
      inst->mesh_flags[2] = source->closed;
      inst->mesh_data = New_ray_mesh_data();
      break;
    case blob_object:
      inst->metaballs = source->metaballs;
      inst->threshold = source->threshold;
      inst->blob_scale = source->blob_scales;
      break;
    case points_object:
      inst->points = source->points;
      break;
    case lines_object:
      inst->lines = source->lines;
      break;
    case volume_object:
      inst->volume = source->volume;
      inst->mesh_data = New_ray_mesh_data();
      break;
    default:
      break;
  }
}

// The kind the tracer traces a scene instance as, and its placing. A block with an edge of length 0 is the
// parallelogram of its other two edges, and one with two edges along one line the parallelogram of their sum
// and its third edge, as the z-buffer draws its coinciding faces (its frame's inverse would make it a box as
// thick as those edges are long, or nothing sound at all).
object_kind_type Traced_kind(const object_inst_type* source, trans_type* placing) {
  *placing = source->trans;
  if (source->kind != block_object) return source->kind;
  const vector_type edges[3] = {source->trans.x_axis, source->trans.y_axis, source->trans.z_axis};
  for (int first = 0; first < 3; first++) {
    const vector_type a = edges[first], b = edges[(first + 1) % 3], other = edges[(first + 2) % 3];
    if (!(Cross_product(a, b) == zero_vector) || other == zero_vector) continue;
    const vector_type x = Dot_product(a, b) >= 0.0f ? a + b : a - b;  // the two edges' reach along their line
    if (x == zero_vector || Cross_product(x, other) == zero_vector) continue;
    *placing = {source->trans.origin, x, other, Cross_product(x, other)};
    return parallelogram_object;
  }
  return block_object;
}

void Make_ray_prim(const object_inst_type* source, const coord_axes_type& axes) {
  if (source->kind > clipping_plane) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "object kind %d", static_cast<int>(source->kind));
    return;
  }
  ray_object_inst_type* inst = New_ray_object_inst();
  trans_type placing;
  inst->kind = Traced_kind(source, &placing);
  inst->id = 0;
  Place_frames(placing, source, axes, &inst->object_axes, &inst->shader_axes);
  inst->attributes = *source->attributes;
  inst->owner = inst;
  inst->bounds.kind = Object_bounding_kind(inst->kind);
  Copy_kind_data(inst, source);
  Inst_ray_prim(inst);
}

void Make_ray_complex(const object_inst_type* source, const coord_axes_type& axes) {
  ray_object_decl_type* sub = Find_ray_object(source->decl->id);
  coord_axes_type object = sub ? sub->axes : unit_axes;
  coord_axes_type shader;
  coord_axes_type placing;
  Trans_to_axes(&placing, &source->trans);
  Transform_axes_from_axes(&object, &placing);
  Trans_to_axes(&shader, &source->shader_trans);
  Transform_axes_to_axes(&shader, &object);
  Transform_axes_to_axes(&object, &axes);
  Inst_ray_object(sub, object, source->attributes, shader);
}

void Free_ended_decls() {
  Goto_first_terminated_object();
  while (object_decl_type* ended = Next_terminated_object()) Free_ray_object_of(ended->id);
}

void Make_needed_decls() {
  Goto_first_needed_object();
  while (object_decl_type* needed = Next_needed_object()) {
    if (Find_ray_object(needed->id)) continue;
    ray_object_decl_type* decl = New_ray_object_decl();
    decl->axes = Extent_axes(needed->extent_box);
    Grow_decl_table(needed->id);
    decl->id = needed->id;
    *Decl_slot(needed->id) = decl;
    Make_ray_sub_objects(needed->first, decl->axes);
    Make_ray_sub_objects(needed->first_clipping_plane, decl->axes);
    End_ray_object_decl();
  }
}

void Free_scene_instance() {
  if (raytracing_scene_ptr) Free_ray_object_copy(&raytracing_scene_ptr);
}

// The scene root placed in world coordinates; with no root every ray misses.
void Place_scene_root() {
  const object_inst_type* root = geometry_scene_ptr;
  ray_object_decl_type* decl = root && root->decl ? Find_ray_object(root->decl->id) : nullptr;
  if (!decl) {
    Free_scene_instance();
    return;
  }
  coord_axes_type object = decl->axes;
  coord_axes_type placing;
  Trans_to_axes(&placing, &root->trans);
  Transform_axes_from_axes(&object, &placing);
  Inst_ray_object(decl, object, nullptr, unit_axes);
}

// A shared mesh borrows the modeller's cached unit surface without a reference; the modeller may have freed
// that surface already (a change of facets, the end of a run), so only the mesh's own records are freed.
void Free_shared_mesh(shared_mesh_type& shared) {
  shared.data->surface = nullptr;
  Free_ray_mesh_data(&shared.data);
}

void Free_shared_meshes() {
  for (shared_mesh_type& shared : prim_mesh_ptr_array) Free_shared_mesh(shared);
  prim_mesh_ptr_array.clear();
}

// Whether an instance in use, a declaration's member or the scene's, carries a shader.
bool Any_shader() {
  for (const ray_object_decl_type* decl = raytracing_decls_ptr; decl; decl = decl->next)
    for (const ray_object_inst_type* member = decl->first; member; member = member->next)
      if (member->attributes.shader) return true;
  for (const ray_object_inst_type* inst = raytracing_scene_ptr; inst; inst = inst->next)
    if (inst->attributes.shader) return true;
  return false;
}

}  // namespace

void Init_raytrace() {
  while (raytracing_decls_ptr) {
    ray_object_decl_type* decl = raytracing_decls_ptr;
    Free_voxels(&decl->voxels);
    Free_ray_object(&decl);
  }
  Free_scene_instance();
  Free_shared_meshes();
  stack_ptr = 0;
  stack[0] = nullptr;
  current_raytracing_decl_ptr = nullptr;
  Release_free_list(&decl_free_list);
  Release_free_list(&inst_free_list);
  Release_free_list(&interpolation_free_list);
  Release_free_list(&mesh_data_free_list);
  Init_octree_pools();
  Init_mesh_voxel_pools();
  Forget_deep_levels();
  source_face_ptr = nullptr;
  source_point_ptr = nullptr;
  target_face_ptr = nullptr;
  ray_scene_shaded = true;
  Forget_shadow_buffers();
}

void Init_precalc() {
  Init_raytrace();
  Free_decl_table();
}

void Shutdown_raytrace() {
  Init_raytrace();
  Free_decl_table();
}

void Make_precalc() {
  Forget_deep_levels();  // the paths of the last frame's hits, which may name freed instances
  Free_ended_decls();
  Make_needed_decls();
  Place_scene_root();
  ray_scene_shaded = Any_shader();
  Forget_shadow_buffers();
}

void Check_picture_levels(const ray_object_inst_type* scene) {
  for (const ray_object_inst_type* inst = scene; inst; inst = inst->next) {
    const int32_t levels = inst->kind == complex_object && inst->decl ? inst->decl->levels + 1 : 1;
    if (levels > kMaxPictureLevels) {
      OVError(kErrApplication, 0, __FILE__, __LINE__, "transformation stack overflow");
      return;
    }
  }
}

ray_object_decl_type* Find_ray_object(int32_t id) {
  ray_object_decl_type** slot = Decl_slot(id);
  return slot ? *slot : nullptr;
}

void Free_ray_object_of(int32_t id) {
  ray_object_decl_type* decl = Find_ray_object(id);
  if (!decl) return;
  if (raytracing_scene_ptr && raytracing_scene_ptr->decl == decl) Free_ray_object_copy(&raytracing_scene_ptr);
  Free_voxels(&decl->voxels);
  Free_ray_object(&decl);
}

ray_object_decl_type* New_ray_object_decl() {
  ray_object_decl_type* decl = decl_free_list;
  if (decl) {
    decl_free_list = decl->next;
  } else {
    decl = Make_record<ray_object_decl_type>();
    ray_object_number++;
  }
  *decl = ray_object_decl_type{};
  decl->axes = unit_axes;
  decl->mesh_facets = -1;
  Push_ray_object_stack(decl);
  return decl;
}

void End_ray_object_decl() {
  if (stack_ptr == 0) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "ray object stack underflow");
    return;
  }
  ray_object_decl_type* decl = stack[stack_ptr--];
  current_raytracing_decl_ptr = stack[stack_ptr];
  Set_corner_grids(decl->first);
  decl->next = nullptr;
  decl->previous = last_raytracing_decl_ptr;
  (last_raytracing_decl_ptr ? last_raytracing_decl_ptr->next : raytracing_decls_ptr) = decl;
  last_raytracing_decl_ptr = decl;
}

void Push_ray_object_stack(ray_object_decl_type* decl) {
  if (stack_ptr + 1 >= kRayObjectStackSize) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "ray object stack overflow");
    return;
  }
  stack[++stack_ptr] = decl;
  current_raytracing_decl_ptr = decl;
}

ray_object_inst_type* New_ray_object_inst() {
  ray_object_inst_type* inst = Take_record(&inst_free_list);
  *inst = ray_object_inst_type{};
  return inst;
}

void Inst_ray_prim(ray_object_inst_type* inst) {
  ray_object_decl_type* decl = current_raytracing_decl_ptr;
  inst->normal_axes = Normal_axes(inst->object_axes);
  inst->ball_reach = Unit_ball_reach(inst->object_axes.trans);
  inst->shader_normal_axes = Normal_axes(inst->shader_axes);
  if (inst->kind == plane_object) decl->contains_plane = true;
  decl->levels = std::max(decl->levels, 1);
  if (inst->kind == clipping_plane) {
    Append_inst(&decl->first_clipping_plane, &decl->last_clipping_plane, inst);
    return;
  }
  Append_inst(&decl->first, &decl->last, inst);
  if (inst->kind < distant_light) decl->count++;
}

void Inst_ray_object(ray_object_decl_type* decl, coord_axes_type object_axes, const object_attributes_type* attributes,
                     coord_axes_type shader_axes) {
  if (!decl) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot instantiate a nonexistant object.");
    return;
  }
  ray_object_inst_type* inst = New_ray_object_inst();
  inst->kind = complex_object;
  inst->decl = decl;
  inst->id = decl->id;
  inst->object_axes = object_axes;
  inst->shader_axes = shader_axes;
  inst->attributes = attributes ? *attributes : null_attributes;
  inst->normal_axes = Normal_axes(object_axes);
  inst->shader_normal_axes = Normal_axes(shader_axes);
  inst->owner = inst;
  inst->bounds.kind = decl->contains_plane ? unbounded_solid : box_bounds;
  ray_object_decl_type* current = current_raytracing_decl_ptr;
  if (!current) {
    Free_scene_instance();
    raytracing_scene_ptr = inst;
    return;
  }
  if (decl->contains_plane) current->contains_plane = true;
  current->levels = std::max(current->levels, decl->levels + 1);
  Append_inst(&current->first, &current->last, inst);
  current->count++;
}

void Make_ray_sub_objects(object_inst_type* list, coord_axes_type axes) {
  for (object_inst_type* inst = list; inst; inst = inst->next) {
    if (inst->kind == complex_object) {
      Make_ray_complex(inst, axes);
    } else if (inst->kind < distant_light || inst->kind > spot_light) {
      Make_ray_prim(inst, axes);
    }
  }
}

void Free_ray_object(ray_object_decl_type** decl_ptr) {
  ray_object_decl_type* decl = *decl_ptr;
  Free_inst_list(decl->first);
  Free_inst_list(decl->first_clipping_plane);
  if (ray_object_decl_type** slot = Decl_slot(decl->id); slot && *slot == decl) *slot = nullptr;
  (decl->previous ? decl->previous->next : raytracing_decls_ptr) = decl->next;
  (decl->next ? decl->next->previous : last_raytracing_decl_ptr) = decl->previous;
  decl->next = decl_free_list;
  decl_free_list = decl;
  *decl_ptr = nullptr;
}

void Free_ray_object_inst(ray_object_inst_type** inst_ptr) {
  ray_object_inst_type* inst = *inst_ptr;
  if (Carries_mesh_data(inst->kind) && !Self_similar_surface(inst) && inst->owner == inst && inst->mesh_data)
    Free_ray_mesh_data(&inst->mesh_data);
  if (inst->kind == shaded_triangle_object && inst->interpolation) Free_interpolation(&inst->interpolation);
  Free_ray_object_copy(inst_ptr);
}

void Free_ray_object_copy(ray_object_inst_type** inst_ptr) {
  ray_object_inst_type* inst = *inst_ptr;
  inst->attributes = null_attributes;
  inst->next = inst_free_list;
  inst_free_list = inst;
  *inst_ptr = nullptr;
}

void Free_ray_mesh_data(ray_mesh_data_type** data_ptr) {
  ray_mesh_data_type* data = *data_ptr;
  if (!data) return;
  Free_surface_list(&data->surface);  // a blob's: the last holder of its head releases the rest
  Free_triangles(&data->triangles);
  Free_face_nodes(&data->face_nodes);
  Free_mesh_voxels(&data->mesh_voxels);
  Free_triangle_nodes(&data->triangle_nodes);
  Free_triangle_voxels(&data->triangle_voxels);
  data->next = mesh_data_free_list;
  mesh_data_free_list = data;
  *data_ptr = nullptr;
}

interpolation_type* New_interpolation() {
  interpolation_type* blend = Take_record(&interpolation_free_list);
  *blend = interpolation_type{};
  return blend;
}

void Free_interpolation(interpolation_type** blend) {
  (*blend)->next = interpolation_free_list;
  interpolation_free_list = *blend;
  *blend = nullptr;
}

ray_mesh_data_type* New_ray_mesh_data() {
  ray_mesh_data_type* data = Take_record(&mesh_data_free_list);
  *data = ray_mesh_data_type{};
  return data;
}

bool Partial_surface(const ray_object_inst_type* inst) {
  const float* sweep = inst->sweep;
  const bool whole_longitude = sweep[kLongStart] == 0.0f && sweep[kLongEnd] == 360.0f;
  const bool whole_latitude = sweep[kLatStart] == -90.0f && sweep[kLatEnd] == 90.0f;
  switch (inst->kind) {
    case cylinder_object:
    case cone_object:
    case paraboloid_object:
    case hyperboloid1_object:
    case hyperboloid2_object:
      return !whole_longitude;
    case sphere_object:
    case torus_object:
      return !(whole_longitude && whole_latitude);
    default:
      return false;
  }
}

bool Self_similar_surface(const ray_object_inst_type* inst) {
  switch (inst->kind) {
    case disk_object:
    case triangle_object:
    case parallelogram_object:
    case block_object:
      return true;
    case sphere_object:
    case cylinder_object:
    case paraboloid_object:
      return !Partial_surface(inst);
    default:
      return false;
  }
}

// Meshes whose unit surface the modeller has released are dropped: their faces are gone. The members still
// pointing at them are given new facets by the same pass before anything is traced.
ray_mesh_data_type* Shared_prim_mesh(object_kind_type kind, int32_t facets) {
  const uint32_t generation = Faceted_b_reps_generation();
  std::erase_if(prim_mesh_ptr_array, [generation](shared_mesh_type& shared) {
    if (shared.generation == generation) return false;
    Free_shared_mesh(shared);
    return true;
  });
  for (const shared_mesh_type& shared : prim_mesh_ptr_array)
    if (shared.kind == kind && shared.facets == facets) return shared.data;
  return nullptr;
}

void Store_shared_prim_mesh(object_kind_type kind, int32_t facets, ray_mesh_data_type* data) {
  prim_mesh_ptr_array.push_back({kind, facets, Faceted_b_reps_generation(), data});
}
