// The scene's objects, instances and object groups (the renderer's stand-in).
#include "render/scene_objects.h"

#include <algorithm>
#include <vector>

#include "foundation/errors.h"
#include "modeller/bounds.h"
#include "modeller/extents.h"
#include "render/render_calls.h"

trans_stack_type* model_trans_stack_ptr = nullptr;
trans_stack_type* shader_trans_stack_ptr = nullptr;
attributes_stack_type* model_attr_stack_ptr = nullptr;

namespace {

// The most objects and groups that may be open at once.
constexpr size_t kMaxOpenObjects = 255;
constexpr size_t kMaxOpenGroups = 256;

// The objects of one picture (or of another caller's key).
struct object_group_type {
  int32_t key;              // the picture's number
  std::string name;         // the group's name
  object_decl_type* root;   // the first object started since the group last began; null before
};

// The scene of a run.
struct scene_type {
  object_decl_type* first_decl = nullptr;   // the finished declarations, in the order they ended
  object_decl_type* last_decl = nullptr;    // the last of them
  std::vector<object_decl_type*> open;      // the declarations still open, innermost last
  object_inst_type* scene_instance = nullptr;  // the instance last placed at top level
  int32_t issued_ids = 0;                   // the largest object id issued
  std::vector<int32_t> free_ids;            // ids of freed objects, for reuse
  std::vector<object_group_type> groups;    // every group begun
  std::vector<size_t> open_groups;          // indices into groups of the groups begun and not ended
  object_decl_type* terminated = nullptr;   // the terminated list, in reverse declaration order
  object_decl_type* terminated_cursor = nullptr;  // the next record of the terminated iteration
};

scene_type* s_Scene = nullptr;

scene_type& Scene() {
  if (!s_Scene) s_Scene = new scene_type;
  return *s_Scene;
}

void Free_instance_list(object_inst_type* inst) {
  while (inst) {
    object_inst_type* next = inst->next;
    delete inst;
    inst = next;
  }
}

void Free_decl(object_decl_type* decl) {
  Free_instance_list(decl->first);
  Free_instance_list(decl->clipping_planes);
  delete decl;
}

// Removes a finished declaration from the list of finished ones.
void Unlink_decl(scene_type& scene, object_decl_type* decl) {
  object_decl_type* previous = nullptr;
  for (object_decl_type* d = scene.first_decl; d; previous = d, d = d->next) {
    if (d != decl) continue;
    (previous ? previous->next : scene.first_decl) = d->next;
    if (scene.last_decl == d) scene.last_decl = previous;
    return;
  }
}

// Forgets the scene instance when it places a declaration that is about to be freed.
void Drop_scene_instance_of(scene_type& scene, const object_decl_type* decl) {
  if (!scene.scene_instance || scene.scene_instance->decl != decl) return;
  delete scene.scene_instance;
  scene.scene_instance = nullptr;
}

// Grows a declaration's extent box by one member: a declared object's box, or a primitive's cube -1..1,
// under the member's transformation.
void Extend_by_member(object_decl_type* decl, const object_inst_type* member) {
  trans_type cube_to_member = member->trans;
  if (member->kind == complex_object) {
    if (Null_extent_box(member->decl->extent_box)) return;
    Extent_box_trans(&cube_to_member, member->decl->extent_box);
    Transform_trans(&cube_to_member, &member->trans);
  }
  vector_type corners[2][2][2];
  Make_bounding_box_from_trans(corners, &cube_to_member);
  Extend_extent_box_to_bounding_box(decl->extent_box, corners);
}

bool Is_light(object_kind_type kind) { return kind >= distant_light && kind <= spot_light; }

// Marks an object and everything its members place as reachable.
void Touch_objects(object_decl_type* decl) {
  decl->reachable = true;
  if (decl->visited) return;
  decl->visited = true;
  for (object_inst_type* member = decl->first; member; member = member->next) {
    if (member->kind == complex_object) Touch_objects(member->decl);
  }
}

void Clear_marks(scene_type& scene) {
  for (object_decl_type* d = scene.first_decl; d; d = d->next) d->reachable = d->visited = false;
  for (object_decl_type* d : scene.open) d->reachable = d->visited = false;
}

// Touches every group's root, the current group's last, then every open object.
void Touch_roots(scene_type& scene) {
  size_t current = scene.open_groups.back();
  for (size_t g = 0; g < scene.groups.size(); g++) {
    if (g != current && scene.groups[g].root) Touch_objects(scene.groups[g].root);
  }
  if (scene.groups[current].root) Touch_objects(scene.groups[current].root);
  for (object_decl_type* d : scene.open) Touch_objects(d);
}

// The current declaration and the model stacks' tops copied into an instance.
void Take_current_context(object_inst_type* inst) {
  inst->attributes = *Top_attributes(model_attr_stack_ptr);
  inst->shader_trans = shader_trans_stack_ptr->levels[shader_trans_stack_ptr->height];
}

void Append_member(object_decl_type* decl, object_inst_type* inst) {
  (decl->last ? decl->last->next : decl->first) = inst;
  decl->last = inst;
}

int32_t Issue_id(scene_type& scene) {
  if (scene.free_ids.empty()) return ++scene.issued_ids;
  int32_t id = scene.free_ids.back();
  scene.free_ids.pop_back();
  return id;
}

}  // namespace

void Init_object_units() {
  if (s_Scene) {
    for (object_decl_type* d = s_Scene->first_decl; d;) {
      object_decl_type* next = d->next;
      Free_decl(d);
      d = next;
    }
    for (object_decl_type* d : s_Scene->open) Free_decl(d);
    delete s_Scene->scene_instance;
    delete s_Scene;
    s_Scene = nullptr;
  }
  Free_trans_stack(&model_trans_stack_ptr);
  Free_trans_stack(&shader_trans_stack_ptr);
  Free_attributes_stack(&model_attr_stack_ptr);
  model_trans_stack_ptr = New_trans_stack();
  shader_trans_stack_ptr = New_trans_stack();
  Push_trans_stack(model_trans_stack_ptr);
  Push_trans_stack(shader_trans_stack_ptr);
  model_attr_stack_ptr = New_attributes_stack();
}

object_decl_type* New_object() {
  scene_type& scene = Scene();
  if (scene.open.size() >= kMaxOpenObjects) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object stack overflow");
    return nullptr;
  }
  auto* decl = new object_decl_type{};
  decl->id = Issue_id(scene);
  Init_extent_box(decl->extent_box);
  scene.open.push_back(decl);
  Record_render_call(new_object_call, decl->id);
  if (!scene.open_groups.empty()) {
    object_group_type& group = scene.groups[scene.open_groups.back()];
    if (!group.root) group.root = decl;
  }
  return decl;
}

void Name_object(const char* name) {
  object_decl_type* decl = Current_object();
  if (decl) decl->name = name;
}

void End_object() {
  scene_type& scene = Scene();
  if (scene.open.empty()) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object stack underflow");
    return;
  }
  object_decl_type* decl = scene.open.back();
  scene.open.pop_back();
  Init_extent_box(decl->extent_box);
  for (object_inst_type* member = decl->first; member; member = member->next) {
    if (!Is_light(member->kind)) Extend_by_member(decl, member);
  }
  (scene.last_decl ? scene.last_decl->next : scene.first_decl) = decl;
  scene.last_decl = decl;
  Record_render_call(end_object_call, decl->id);
}

object_decl_type* Current_object() {
  scene_type& scene = Scene();
  return scene.open.empty() ? nullptr : scene.open.back();
}

object_inst_type* New_geom_object_inst(object_kind_type kind) {
  auto* inst = new object_inst_type{};
  inst->kind = kind;
  inst->trans = unit_trans;
  inst->shader_trans = unit_trans;
  return inst;
}

void Free_geom_object_inst(object_inst_type** inst) {
  delete *inst;
  *inst = nullptr;
}

object_inst_type* Inst_geom_object(object_decl_type* decl, trans_type trans) {
  if (!decl) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot instantiate a nonexistant object.");
    return nullptr;
  }
  object_inst_type* inst = New_geom_object_inst(complex_object);
  inst->decl = decl;
  inst->trans = trans;
  Take_current_context(inst);
  Record_render_call(inst_geom_object_call, decl->id);
  scene_type& scene = Scene();
  object_decl_type* open = Current_object();
  if (!open) {
    delete scene.scene_instance;
    scene.scene_instance = inst;
    return inst;
  }
  Append_member(open, inst);
  open->count++;
  return inst;
}

object_inst_type* Inst_geom_prim(object_inst_type* inst) {
  if (!inst) return nullptr;
  object_decl_type* open = Current_object();
  if (!open) {  // a primitive made outside any shape or picture belongs to no scene
    delete inst;
    return nullptr;
  }
  Record_render_call(inst_geom_prim_call, inst->kind);
  Take_current_context(inst);
  Transform_trans(&inst->trans, &model_trans_stack_ptr->levels[model_trans_stack_ptr->height]);
  inst->next = nullptr;
  if (inst->kind == clipping_plane) {
    inst->next = open->clipping_planes;
    open->clipping_planes = inst;
    return inst;
  }
  Append_member(open, inst);
  if (!Is_light(inst->kind)) open->count++;
  return inst;
}

const object_inst_type* Scene_instance() { return Scene().scene_instance; }

void Begin_object_group(int32_t key) {
  scene_type& scene = Scene();
  if (scene.open_groups.size() >= kMaxOpenGroups) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object group id stack overflow");
    return;
  }
  auto found = std::find_if(scene.groups.begin(), scene.groups.end(),
                            [key](const object_group_type& group) { return group.key == key; });
  if (found == scene.groups.end()) found = scene.groups.insert(scene.groups.end(), object_group_type{key, "", nullptr});
  found->name.clear();
  found->root = nullptr;
  scene.open_groups.push_back(static_cast<size_t>(found - scene.groups.begin()));
  Record_render_call(begin_object_group_call, key);
}

void Name_object_group(const char* name) {
  scene_type& scene = Scene();
  if (!scene.open_groups.empty()) scene.groups[scene.open_groups.back()].name = name;
}

void End_object_group() {
  scene_type& scene = Scene();
  if (scene.open_groups.empty()) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object group id stack underflow");
    return;
  }
  Clear_marks(scene);
  Touch_roots(scene);
  scene.terminated = nullptr;
  int32_t terminated = 0;
  for (object_decl_type* d = scene.first_decl; d; d = d->next) {
    if (d->reachable) continue;
    d->next_terminated = scene.terminated;
    scene.terminated = d;
    terminated++;
  }
  Record_render_call(end_object_group_call, terminated);
  scene.terminated_cursor = scene.terminated;
  scene.open_groups.pop_back();
}

void Goto_first_terminated_object() { Scene().terminated_cursor = Scene().terminated; }

object_decl_type* Next_terminated_object() {
  scene_type& scene = Scene();
  object_decl_type* decl = scene.terminated_cursor;
  if (decl) scene.terminated_cursor = decl->next_terminated;
  return decl;
}

void Next_object_group() {
  scene_type& scene = Scene();
  int32_t freed = 0;
  for (object_decl_type* d = scene.terminated; d; freed++) {
    object_decl_type* next = d->next_terminated;
    Unlink_decl(scene, d);
    Drop_scene_instance_of(scene, d);
    scene.free_ids.push_back(d->id);
    Free_decl(d);
    d = next;
  }
  scene.terminated = scene.terminated_cursor = nullptr;
  Record_render_call(next_object_group_call, freed);
}
