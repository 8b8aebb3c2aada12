// View objects: the tessellated form of the scene that the z-buffer and OpenGL renderers draw. A view
// declaration holds instances of surfaces, of other declarations and of clipping planes; the declarations
// form one list, and a root complex instance (the view scene) places the top declaration.
//
// A declaration owns its member and clipping-plane instances; a surface instance holds one reference on its
// surface chain's head; a complex instance does not own its declaration (the list does). The depth sorts
// order an instance list through sort_next and leave the declaration order in next.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "modeller/bounds.h"
#include "modeller/extents.h"
#include "render/attributes.h"

struct surface_type;
struct object_inst_type;
struct ray_object_inst_type;
struct view_object_decl_type;

// What a view instance places.
enum view_inst_kind_type : int32_t {
  surface_view_inst = 0,  // a surface chain: surface
  complex_view_inst = 1,  // a declaration: decl
  clip_view_inst = 2,     // a clipping plane: neither
};

// An instance in a view declaration.
struct view_object_inst_type {
  trans_type trans = unit_trans;         // from its object to its parent
  trans_type shader_trans = unit_trans;  // the shader transformation
  object_attributes_type attributes;     // a copy of null_attributes until set
  bounding_kind_type bounding_kind = no_bounds;
  float depth = 0.0f;                          // the sort key of the last depth sort
  ray_object_inst_type* ray_object = nullptr;  // the matching ray-tracing instance, or null
  object_inst_type* object_inst = nullptr;     // the scene object it was made from
  view_object_inst_type* next = nullptr;       // in its declaration's list
  view_object_inst_type* sort_next = nullptr;  // in the last sorted order
  view_inst_kind_type kind = surface_view_inst;
  surface_type* surface = nullptr;             // surface instance: the first surface of its chain
  view_object_decl_type* decl = nullptr;       // complex instance: its declaration
};

// A view declaration.
struct view_object_decl_type {
  int32_t id = 0;                                  // the scene object id, set by the builder
  int32_t count = 0;                               // members (clipping planes not counted)
  view_object_inst_type* first = nullptr;          // surface and complex members, in order
  view_object_inst_type* last = nullptr;
  view_object_inst_type* first_clip = nullptr;     // clipping-plane instances, in order
  view_object_inst_type* last_clip = nullptr;
  float extent_box[kExtentBoxSize] = {};           // the members' bounds
  bool unbounded = false;                          // some member has an unbounded bounding kind
  view_object_decl_type* next = nullptr;           // in the list of all declarations
  view_object_decl_type* prev = nullptr;
};

// The list of all declarations, the one being built and the root instance.
extern view_object_decl_type* viewing_decls_ptr;
extern view_object_decl_type* last_viewing_decl_ptr;
extern view_object_decl_type* current_viewing_decl_ptr;
extern view_object_inst_type* viewing_scene_ptr;

// Declarations made so far.
extern int32_t object_number;

// Forgets the list, the current declaration and the scene; a new stack holding none at its bottom.
void Init_viewing();

// Pushes a declaration and makes it current; above 255 open ones error type 10 "view object stack overflow".
void Push_view_object_stack(view_object_decl_type* decl);

// A new empty declaration (extent box zero_extent_box), counted and pushed.
view_object_decl_type* New_view_object_decl();

// Grows the current declaration's box by its unbounded members, appends it to the list and pops it; with
// nothing open error type 10 "view object stack underflow".
void End_view_object_decl();

// A new instance: unit transformations, null attributes, everything else cleared.
view_object_inst_type* New_view_object_inst();

// Adds a surface instance to the current declaration; it takes over the caller's reference on surface.
void Inst_view_prim(surface_type* surface, trans_type trans, const object_attributes_type* attributes,
                    trans_type shader_trans, ray_object_inst_type* ray_object, object_inst_type* object_inst,
                    bounding_kind_type kind);

// Adds a complex instance of decl to the current declaration, or, with none open, makes it the view scene
// (the previous scene instance is freed, its declaration kept).
void Inst_view_object(view_object_decl_type* decl, trans_type trans, object_attributes_type attributes,
                      trans_type shader_trans, ray_object_inst_type* ray_object, object_inst_type* object_inst,
                      bounding_kind_type kind);

// Adds a clipping-plane instance (no bounds) to the current declaration's clipping planes.
void Inst_view_clip(trans_type trans, object_attributes_type attributes, trans_type shader_trans,
                    ray_object_inst_type* ray_object, object_inst_type* object_inst);

// Frees an instance (releasing a surface instance's surface) and clears *inst.
void Free_view_object_inst(view_object_inst_type** inst);

// Frees a declaration with its instances, unlinks it from the list and clears *decl; null is ignored.
void Free_view_object(view_object_decl_type** decl);

// Depth sorts of an instance list through sort_next; *list becomes the first in sorted order. Keys: centre
// depth, or the squared distance of the closest or farthest bounds corner, in world_to_eye's space.
void Decreasing_center_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);
void Increasing_center_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);
void Decreasing_closest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);
void Increasing_closest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);
void Decreasing_farthest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);
void Increasing_farthest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye);

// Merge sorts through sort_next by depth; equal keys keep the instance dealt to the first half first.
void Decreasing_merge_sort(view_object_inst_type** list);
void Increasing_merge_sort(view_object_inst_type** list);

// The bounds corner of kind made from t nearest to (farthest from) the eye; the zero vector for kinds
// without corners.
vector_type Closest_point_in_trans(const trans_type* t, bounding_kind_type kind);
vector_type Farthest_point_in_trans(trans_type t, bounding_kind_type kind);
