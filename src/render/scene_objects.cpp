// Scene declarations, instances and the object stack.
#include "render/scene_objects.h"

#include <initializer_list>
#include <iterator>
#include <unordered_map>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "modeller/extents.h"
#include "program/destroy.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/render_calls.h"

// Builds and owns the scene of a run. A declaration is open while it sits on the object stack, and
// Inst_geom_prim and Inst_geom_object add to whichever one is on top. End_geom_object_decl pops
// it, computes its box and links it into the finished list. With null on top, Inst_geom_object
// sets the scene instance instead. Freed instances and triangle normals go to free lists for
// reuse, while frozen shader calls are counted by holder and destroyed at the last release.
// Init_objects has to run first, because the building functions use s_Scene and the model stacks
// without testing them.
object_decl_type* current_geometry_decl_ptr = nullptr;
object_decl_type* geometry_decls_ptr = nullptr;
object_decl_type* last_geometry_decl_ptr = nullptr;
object_inst_type* geometry_scene_ptr = nullptr;
trans_stack_type* model_trans_stack_ptr = nullptr;
trans_stack_type* shader_trans_stack_ptr = nullptr;
attributes_stack_type* model_attr_stack_ptr = nullptr;
// Init_objects puts this back to 4, so a value set during one run does not carry over into the
// next.
int32_t min_object_complexity = 4;

namespace {

// The object stack: slot 0 unused, slot 1 the null base, at most 255 further open declarations.
constexpr int kObjectStackSlots = 257;
// The highest usable index, 256. The null base takes slot 1, so declarations fill slots 2 to 256,
// which makes 255.
constexpr int kObjectStackTop = kObjectStackSlots - 1;

// What each kind is: its name, its default colour, the bounds it adds to its declaration's box and the
// bounds the ray tracer gives it (no_bounds where it has none: complex objects and lights).
struct kind_info_type {
  const char* name;
  const color_type* default_color;
  // The two bounds can differ for one kind: a flat_polygon adds a box to its declaration's extent,
  // yet Object_bounding_kind answers square_bounds for it.
  bounding_kind_type decl_bounds;
  bounding_kind_type bounding_kind;
};

// Indexed directly by the kind's value, so the rows must stay in enum order: kKinds[17] has to be
// the mesh row because mesh_object is 17.
constexpr kind_info_type kKinds[] = {
    {"complex_object", &white_color, box_bounds, no_bounds},
    {"sphere", &sphere_color, box_bounds, box_bounds},
    {"cylinder", &cylinder_color, box_bounds, box_bounds},
    {"cone", &cone_color, box_bounds, box_bounds},
    {"paraboloid", &paraboloid_color, box_bounds, box_bounds},
    {"hyperboloid1", &hyperboloid1_color, box_bounds, box_bounds},
    {"hyperboloid2", &hyperboloid2_color, box_bounds, box_bounds},
    {"plane", &plane_color, unbounded_plane, unbounded_plane},
    {"disk", &disk_color, square_bounds, square_bounds},
    {"ring", &ring_color, square_bounds, square_bounds},
    {"triangle", &triangle_color, square_bounds, square_bounds},
    {"parallelogram", &parallelogram_color, square_bounds, square_bounds},
    {"flat_polygon", &polygon_color, box_bounds, square_bounds},
    {"torus", &torus_color, box_bounds, box_bounds},
    {"block", &block_color, box_bounds, box_bounds},
    {"shaded_triangle", &shaded_triangle_color, square_bounds, square_bounds},
    {"shaded_polygon", &shaded_polygon_color, box_bounds, square_bounds},
    {"mesh", &mesh_color, box_bounds, box_bounds},
    {"blob", &blob_color, box_bounds, box_bounds},
    {"points", &point_color, box_bounds, box_bounds},
    {"lines", &line_color, box_bounds, box_bounds},
    {"volume", &volume_color, box_bounds, box_bounds},
    {"clipping_plane", &white_color, no_bounds, unbounded_plane},
    {"distant_light", &white_color, no_bounds, no_bounds},
    {"point_light", &white_color, no_bounds, no_bounds},
    {"spot_light", &white_color, no_bounds, no_bounds},
};
// Catches a missing or extra row when a kind is added, but not two rows in the wrong order.
static_assert(std::size(kKinds) == kObjectKinds);

// The scene module's own records.
struct scene_state_type {
  object_decl_type* stack[kObjectStackSlots] = {};  // the object stack
  int top = 0;                                      // its top index
  object_inst_type* free_insts = nullptr;           // recycled instances
  triangle_normals_type* free_normals = nullptr;    // recycled triangle-normals records
  // A call has an entry only while its count is above zero; Release_shader_call erases the entry
  // when the count reaches zero.
  std::unordered_map<stmt_type*, int32_t> shader_holders;  // how many hold each frozen call (instances, shape calls)
};

// Null before the first Init_objects and after Free_objects.
scene_state_type* s_Scene = nullptr;

// Guards the table lookups against values outside 0 to 25, which a cast can produce.
bool Is_kind(object_kind_type kind) { return kind >= 0 && kind < kObjectKinds; }

// Returns a reference into the stack, so a caller that needs the value to outlast later changes
// must copy it, as Take_model_attributes does.
trans_type& Top(trans_stack_type* stack) { return stack->levels[stack->height]; }

// The instance takes a holding of each frozen call its attributes point to.
void Hold_shaders(const object_inst_type* inst) {
  // If both pointers name the same call it is counted twice; Release_shaders walks the same two
  // fields, so the counts still balance.
  for (stmt_type* s : {inst->attributes->shader, inst->attributes->edge_shader}) Hold_shader_call(s);
}

// The instance gives up its holdings; a call nothing holds any more is destroyed.
void Release_shaders(object_inst_type* inst) {
  // Works through the addresses of the fields so that each can be nulled, which makes a second
  // release of the same record do nothing.
  for (stmt_type** s : {&inst->attributes->shader, &inst->attributes->edge_shader}) {
    Release_shader_call(*s);
    *s = nullptr;
  }
}

// Frees the data an instance of its kind owns.
void Free_kind_data(object_inst_type* inst) {
  // The kind decides which field is owned. A complex_object falls to the default: it only points
  // to its declaration, which is freed through the declaration lists.
  switch (inst->kind) {
    case shaded_triangle_object:
      inst->normals->next = s_Scene->free_normals;
      s_Scene->free_normals = inst->normals;
      inst->normals = nullptr;
      break;
    case blob_object: Free_metaballs(&inst->metaballs); break;
    case volume_object: Free_volume(&inst->volume); break;
    case flat_polygon_object:
      // The head moves on to the next contour before the current one is freed, since its link
      // cannot be read afterwards.
      while (polygon_type* contour = inst->polygon) {
        inst->polygon = contour->next;
        Free_polygon(&contour);
      }
      break;
    case shaded_polygon_object:
      while (shaded_polygon_type* contour = inst->shaded_polygon) {
        inst->shaded_polygon = contour->next;
        Free_shaded_polygon(&contour);
      }
      break;
    case mesh_object: Free_mesh(&inst->mesh); break;
    case points_object: Free_points(&inst->points); break;
    case lines_object: Free_lines(&inst->lines); break;
    default: break;
  }
}

void Free_inst_list(object_inst_type* inst) {
  while (inst) {
    // The link is read first because freeing puts the record on the free list and overwrites its
    // next field.
    object_inst_type* next = inst->next;
    Free_geom_object_inst(&inst);
    inst = next;
  }
}

// The instance record goes back to the free list as it is (a replaced scene instance keeps its holdings
// until it is taken again).
void Recycle_inst(object_inst_type* inst) {
  inst->next = s_Scene->free_insts;
  s_Scene->free_insts = inst;
}

// The scene instance leaves when the declaration it places is freed.
void Drop_scene_instance_of(const object_decl_type* decl) {
  // Without this the scene instance would keep pointing to a deleted declaration. Scene instances
  // that place another declaration are left alone.
  if (!geometry_scene_ptr || geometry_scene_ptr->decl != decl) return;
  Recycle_inst(geometry_scene_ptr);
  geometry_scene_ptr = nullptr;
}

// The bounds a member adds to its declaration's box.
void Member_bounds(bounding_type* bounds, const object_inst_type* member) {
  // A primitive's bounds come straight from its table row and its own transformation; only a
  // complex object needs the box of another declaration.
  if (member->kind != complex_object) {
    Make_bounds(bounds, kKinds[member->kind].decl_bounds, &member->trans);
    return;
  }
  // A placed declaration may have nothing with extent, for instance only lights, so a null box is
  // reported as no_bounds before any transformation is built from it.
  if (Null_extent_box(member->decl->extent_box)) {
    bounds->kind = no_bounds;
    return;
  }
  trans_type cube_to_member;
  // The cube is first fitted to the box in the placed declaration's space and then carried along
  // by the member's placement, so the bounds come out in the space of the declaration being
  // closed.
  Extent_box_trans(&cube_to_member, member->decl->extent_box);
  Transform_trans(&cube_to_member, &member->trans);
  Make_bounds(bounds, box_bounds, &cube_to_member);
}

void Append_member(object_decl_type* decl, object_inst_type* inst) {
  (decl->last ? decl->last->next : decl->first) = inst;
  // The list ends at the null next of its last member, so inst->next must already be null when it
  // is appended.
  decl->last = inst;
}

// The instance takes the model's attributes and its kind's default colour.
void Take_model_attributes(object_inst_type* inst) {
  *inst->attributes = *Top_attributes(model_attr_stack_ptr);
  // Has to follow the copy above, which replaces the whole attributes record, colour included.
  Set_default_color(inst);
  // The copy brought over bare shader pointers. Counting them here is what the later
  // Release_shaders call undoes.
  Hold_shaders(inst);
  inst->shader_trans = Top(shader_trans_stack_ptr);
}

// Frees everything of an earlier run: declarations finished and open, the scene instance, the pools.
void Free_scene() {
  while (geometry_decls_ptr) Free_geom_object(geometry_decls_ptr);
  // Declarations still open are not in the finished list, since they are linked only once popped,
  // so none is freed twice. The null base is skipped.
  for (int i = s_Scene->top; i > 0; i--) {
    if (object_decl_type* decl = s_Scene->stack[i]) {
      Free_inst_list(decl->first);
      Free_inst_list(decl->first_clipping_plane);
      delete decl;
    }
  }
  // Freeing the finished declarations has already dropped a scene instance that placed one of
  // them; this handles one that remains.
  if (geometry_scene_ptr) Free_geom_object_inst(&geometry_scene_ptr);
  // The free lists are emptied after the steps above because those steps return their records to
  // them.
  while (object_inst_type* inst = s_Scene->free_insts) {
    s_Scene->free_insts = inst->next;
    // Attributes are still present only on a record recycled without being freed, such as a
    // replaced scene instance, so its holdings end here.
    if (inst->attributes) {
      Release_shaders(inst);
      delete inst->attributes;
    }
    delete inst;
  }
  while (triangle_normals_type* normals = s_Scene->free_normals) {
    s_Scene->free_normals = normals->next;
    delete normals;
  }
  for (const auto& [call, holders] : s_Scene->shader_holders) {  // held by shape calls a stopped run left open
    stmt_type* frozen = call;
    // Destroys the call directly, because Release_shader_call would erase entries from the map
    // while this loop walks it.
    Destroy_stmt(&frozen, false);
  }
  delete s_Scene;
}

}  // namespace

// Relies on the three light kinds being consecutive, 23 to 25.
bool Is_light(object_kind_type kind) { return kind >= distant_light && kind <= spot_light; }

void Init_objects() {
  Free_objects();
  s_Scene = new scene_state_type;
  min_object_complexity = 4;
  geometry_scene_ptr = nullptr;
  s_Scene->top = 0;
  // Leaves top at 1 and the current declaration null, which is how Inst_geom_object recognises the
  // top level.
  Push_object_stack(nullptr);
  model_trans_stack_ptr = New_trans_stack();
  shader_trans_stack_ptr = New_trans_stack();
  Push_trans_stack(model_trans_stack_ptr);
  Push_trans_stack(shader_trans_stack_ptr);
  model_attr_stack_ptr = New_attributes_stack();
}

void Free_objects() {
  // Runs before the globals below are cleared, since Free_scene finds the finished declarations
  // through them.
  if (s_Scene) Free_scene();
  s_Scene = nullptr;
  current_geometry_decl_ptr = geometry_decls_ptr = last_geometry_decl_ptr = nullptr;
  Free_trans_stack(&model_trans_stack_ptr);
  Free_trans_stack(&shader_trans_stack_ptr);
  Free_attributes_stack(&model_attr_stack_ptr);
}

void Push_object_stack(object_decl_type* decl) {
  // At index 256 the push is refused, and the stack and the current declaration stay as they were.
  if (s_Scene->top >= kObjectStackTop) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object stack overflow");
    return;
  }
  s_Scene->stack[++s_Scene->top] = decl;
  current_geometry_decl_ptr = decl;
}

object_decl_type* Pop_object_stack() {
  if (s_Scene->top < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object stack underflow");
    return nullptr;
  }
  object_decl_type* decl = s_Scene->stack[s_Scene->top--];
  // With one declaration open above the base, top goes from 2 to 1 and the current declaration
  // becomes the null in slot 1.
  current_geometry_decl_ptr = s_Scene->top > 0 ? s_Scene->stack[s_Scene->top] : nullptr;
  return decl;
}

object_decl_type* New_geom_object_decl() {
  // The braces zero all fields, so the lists start empty and the id is 0 until a caller sets it.
  auto* decl = new object_decl_type{};
  Init_extent_box(decl->extent_box);
  Push_object_stack(decl);
  return decl;
}

void End_geom_object_decl() {
  object_decl_type* decl = Pop_object_stack();
  if (!decl) return;
  Init_extent_box(decl->extent_box);
  // A complex member's box is read from its own declaration, so that one must have ended before
  // this one does.
  for (const object_inst_type* member = decl->first; member; member = member->next) {
    if (Is_light(member->kind) || member->kind == clipping_plane) continue;
    bounding_type bounds;
    Member_bounds(&bounds, member);
    Extend_extent_box_to_bounds(decl->extent_box, &bounds);
  }
  decl->prev = last_geometry_decl_ptr;
  decl->next = nullptr;
  (last_geometry_decl_ptr ? last_geometry_decl_ptr->next : geometry_decls_ptr) = decl;
  last_geometry_decl_ptr = decl;
}

object_inst_type* New_geom_object_inst(object_kind_type kind) {
  object_inst_type* inst = s_Scene->free_insts;
  object_attributes_type* attributes = nullptr;
  if (inst) {
    s_Scene->free_insts = inst->next;
    // A replaced scene instance arrives here with its holdings intact; they must be released
    // before the record is overwritten and the pointers are lost.
    if (inst->attributes) Release_shaders(inst);
    // Kept aside because clearing the instance would lose the pointer. It is null for a record
    // that went through Free_geom_object_inst, and a new one is then allocated.
    attributes = inst->attributes;
  } else {
    inst = new object_inst_type;
  }
  *inst = object_inst_type{};
  inst->attributes = attributes ? attributes : new object_attributes_type;
  *inst->attributes = null_attributes;
  inst->kind = kind;
  return inst;
}

void Inst_geom_object(object_decl_type* decl, trans_type trans) {
  if (!decl) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot instantiate a nonexistant object.");
    return;
  }
  Record_render_call(inst_geom_object_call, decl->id);
  object_inst_type* inst = New_geom_object_inst(complex_object);
  inst->trans = trans;
  inst->decl = decl;
  Take_model_attributes(inst);
  object_decl_type* open = current_geometry_decl_ptr;
  if (!open) {
    // Recycled, not freed, so the old instance's shader calls stay alive until its record is
    // reused or the scene is freed.
    if (geometry_scene_ptr) Recycle_inst(geometry_scene_ptr);
    geometry_scene_ptr = inst;
    return;
  }
  // The flags are passed up at each placement, so a declaration knows of lights and planes nested
  // at any depth below it without walking its members.
  open->has_lights = open->has_lights || decl->has_lights;
  open->has_planes = open->has_planes || decl->has_planes;
  Append_member(open, inst);
  // A placed object counts as one, however many members its declaration has.
  open->count++;
}

object_inst_type* Inst_geom_prim(object_inst_type* inst) {
  if (!inst) return nullptr;
  object_decl_type* open = current_geometry_decl_ptr;
  if (!open) {  // a primitive made outside any shape or picture belongs to no scene
    // The caller's own pointer is stale after this, so callers must go on with the returned value.
    Free_geom_object_inst(&inst);
    return nullptr;
  }
  Record_render_call(inst_geom_prim_call, inst->kind);
  if (inst->kind == plane_object) open->has_planes = true;
  if (Is_light(inst->kind)) open->has_lights = true;
  Take_model_attributes(inst);
  // Applied on top of the transformation the constructor set, unlike in Inst_geom_object, whose
  // argument already includes the model's.
  Transform_trans(&inst->trans, &Top(model_trans_stack_ptr));
  inst->next = nullptr;
  if (inst->kind == clipping_plane) {
    (open->last_clipping_plane ? open->last_clipping_plane->next : open->first_clipping_plane) = inst;
    open->last_clipping_plane = inst;
    return inst;
  }
  Append_member(open, inst);
  // Two spheres and a light give three members but a count of 2.
  if (!Is_light(inst->kind)) open->count++;
  return inst;
}

void Hold_shader_call(stmt_type* call) {
  // A call not yet in the map gets an entry at 0, which becomes 1 at once.
  if (call) s_Scene->shader_holders[call]++;
}

void Release_shader_call(stmt_type* call) {
  if (!call) return;
  auto holder = s_Scene->shader_holders.find(call);
  // A count of 2 drops to 1 and the call lives on; a count of 1 drops to 0 and goes on to be
  // destroyed. A call that was never held is ignored.
  if (holder == s_Scene->shader_holders.end() || --holder->second > 0) return;
  s_Scene->shader_holders.erase(holder);
  Destroy_stmt(&call, false);
}

void Set_default_color(object_inst_type* inst) {
  // The kind indexes the table unchecked, so it must be set to a valid one beforehand.
  Set_default_color_attributes(inst->attributes, *kKinds[inst->kind].default_color);
}

triangle_normals_type* New_triangle_normals(vector_type n1, vector_type n2, vector_type n3) {
  triangle_normals_type* normals = s_Scene->free_normals;
  if (normals) {
    s_Scene->free_normals = normals->next;
  } else {
    normals = new triangle_normals_type;
  }
  *normals = triangle_normals_type{{n1, n2, n3}, nullptr};
  return normals;
}

bounding_kind_type Object_bounding_kind(object_kind_type kind) {
  // These kinds have no_bounds rows, but asking for them is reported as an error. A clipping_plane
  // passes and gives unbounded_plane.
  if (!Is_kind(kind) || kind == complex_object || Is_light(kind)) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "object kind %d", static_cast<int>(kind));
    return no_bounds;
  }
  return kKinds[kind].bounding_kind;
}

void Write_object_kind(object_kind_type kind) {
  if (!Is_kind(kind)) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "object kind %d", static_cast<int>(kind));
    return;
  }
  OVPrintf("%s", kKinds[kind].name);
}

void Free_geom_object_inst(object_inst_type** inst) {
  object_inst_type* i = *inst;
  if (i->attributes) {
    // The calls are let go while the attributes record still exists, since the pointers to them
    // are stored in it.
    Release_shaders(i);
    Free_object_attributes(i->attributes);
    delete i->attributes;
    // Tells New_geom_object_inst and Free_scene that this recycled record has no attributes or
    // holdings left.
    i->attributes = nullptr;
  }
  Free_kind_data(i);
  Recycle_inst(i);
  *inst = nullptr;
}

void Free_geom_object(object_decl_type* decl) {
  // Comes first, while the scene instance's declaration pointer can still be matched against a
  // live declaration.
  Drop_scene_instance_of(decl);
  // The declaration must be a finished one: an open one has null links, and the unlinking below
  // would then set both ends of the finished list to null.
  Free_inst_list(decl->first);
  Free_inst_list(decl->first_clipping_plane);
  (decl->prev ? decl->prev->next : geometry_decls_ptr) = decl->next;
  (decl->next ? decl->next->prev : last_geometry_decl_ptr) = decl->prev;
  delete decl;
}
