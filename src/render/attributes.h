// Object attributes and attribute stacks: what an instance draws with, each attribute set or unset (an
// unset one is inherited from the enclosing objects), and the stacks that the model and the render
// traversals keep them on.
//
// A record owns one reference to each material whose flag is set; copying, assigning, destroying and the
// setters keep the counts right. Shader call statements are only pointed to: the scene instances that
// hold them own them (scene_objects.h).
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "program/forward.h"
#include "render/materials.h"
#include "render/render_modes.h"

// The attributes, as indices of the "is set" flags.
enum attribute_kind_type : int32_t {
  color_attribute = 0,
  default_color_attribute = 1,
  material_attribute = 2,
  edge_material_attribute = 3,
  shader_attribute = 4,
  edge_shader_attribute = 5,
  render_mode_attribute = 6,
  shading_attribute = 7,
  edge_mode_attribute = 8,
  edge_orientation_attribute = 9,
  outline_kind_attribute = 10,
  shadows_attribute = 11,
  reflections_attribute = 12,
  refractions_attribute = 13,
  selection_attribute = 14,
  back_color_attribute = 15,
  back_material_attribute = 16,
  draw_layer_attribute = 17,
};

constexpr int kAttributeKinds = 18;

// The picking id that a selection of 1 becomes when a record is copy-constructed.
constexpr int32_t kPickingIdOne = 5001;

// The drawing attributes of an instance or of a level of an attribute stack.
struct object_attributes_type {
  bool is_set[kAttributeKinds] = {};
  color_type color{};
  color_type default_color{};
  color_type back_color{};
  material_type* material = nullptr;
  material_type* edge_material = nullptr;
  material_type* back_material = nullptr;
  stmt_type* shader = nullptr;       // the frozen shader call
  stmt_type* edge_shader = nullptr;  // the frozen edge-shader call
  render_mode_type render_mode{};
  shading_type shading{};
  edge_mode_type edge_mode{};
  edge_orientation_type edge_orientation{};
  outline_kind_type outline_kind{};
  bool shadows = false;
  bool reflections = false;
  bool refractions = false;
  int32_t selection = 0;
  int32_t draw_layer = 0;

  object_attributes_type() = default;
  object_attributes_type(const object_attributes_type& other);
  object_attributes_type& operator=(const object_attributes_type& other);
  ~object_attributes_type();
};

// The record with nothing set.
extern object_attributes_type null_attributes;

// Store a value and set its flag.
void Set_color_attributes(object_attributes_type* attrs, color_type color);
void Set_back_color_attributes(object_attributes_type* attrs, color_type color);
void Set_render_mode_attributes(object_attributes_type* attrs, render_mode_type mode);
void Set_shading_attributes(object_attributes_type* attrs, shading_type shading);
void Set_edge_mode_attributes(object_attributes_type* attrs, edge_mode_type mode);
void Set_edge_orientation_attributes(object_attributes_type* attrs, edge_orientation_type orientation);
void Set_outline_kind_attributes(object_attributes_type* attrs, outline_kind_type kind);
void Set_shadow_attributes(object_attributes_type* attrs, bool shadows);
void Set_reflection_attributes(object_attributes_type* attrs, bool reflections);
void Set_refraction_attributes(object_attributes_type* attrs, bool refractions);
void Set_selection_attributes(object_attributes_type* attrs, int32_t selection);
void Set_draw_layer_attributes(object_attributes_type* attrs, int32_t layer);

// Stores the default colour and sets its flag; while the colour is unset it also becomes the colour, which
// stays unset.
void Set_default_color_attributes(object_attributes_type* attrs, color_type color);

// Both a material and a back material are set; and neither has a texture.
bool HasTwoMaterials(const object_attributes_type& attributes);
bool HasTwoMaterialsNoTextures(const object_attributes_type& attributes);

// Store a call statement and set its flag; a null statement changes nothing.
void Set_shader_attributes(object_attributes_type* attrs, stmt_type* stmt);
void Set_edge_shader_attributes(object_attributes_type* attrs, stmt_type* stmt);

// Hold a material (a reference more) in place of the slot's current one, and set the flag; null changes
// nothing.
void Set_material_attributes(object_attributes_type* attrs, material_type* material);
void Set_back_material_attributes(object_attributes_type* attrs, material_type* material);
void Set_edge_material_attributes(object_attributes_type* attrs, material_type* material);

// The inheriting forms: a material already set yields only to one that overrides.
void Apply_material_attributes(object_attributes_type* attrs, material_type* material);
void Apply_back_material_attributes(object_attributes_type* attrs, material_type* material);

// Clears one attribute's flag; its value and any pointer stay.
void Reset_object_attributes(object_attributes_type* attrs, attribute_kind_type kind);

// Releases the three materials (their pointers become null). The statements stay: their instance owns them.
void Free_object_attributes(object_attributes_type* attrs);

// Resets null_attributes.
void Init_object_attributes();

// Gives the child what the parent sets and the child does not; a parent's material that overrides
// replaces the child's own.
void Apply_object_attributes(object_attributes_type* child, const object_attributes_type* parent);

// How Apply_attributes_stack merges.
enum attributes_mode_type : int32_t {
  parent_attributes_first = 0,  // the stack's top keeps what it sets
  child_attributes_first = 1,   // the applied record keeps what it sets
};

// The highest level of an attribute stack: the number of pushes it allows.
constexpr int32_t kMaxAttributesLevel = 64;

// A stack of attribute records; the top is the entry at the level.
struct attributes_stack_type {
  int32_t level = 0;                                        // 0 to 64
  object_attributes_type entries[kMaxAttributesLevel + 1];  // entry 0 is the base
};

// Resets null_attributes and the mode (parent first).
void Init_attributes_stack();

// A new stack at level 0 whose base holds nothing set.
attributes_stack_type* New_attributes_stack();

// Frees a stack (its entries release their materials) and clears the caller's pointer.
void Free_attributes_stack(attributes_stack_type** stack);

// Pushes a copy of the top; beyond level 64 error type 9 "attributes stack overflow".
void Push_attributes_stack(attributes_stack_type* stack);

// Pops the top, releasing its material and back material; at level 0 error type 9 "attributes stack
// underflow".
void Pop_attributes_stack(attributes_stack_type* stack);

// Merges a record into the top by the mode.
void Apply_attributes_stack(attributes_stack_type* stack, const object_attributes_type* attrs);

void Set_attributes_mode(attributes_mode_type mode);
attributes_mode_type Get_attributes_mode();

// Back to level 0 with nothing set.
void Reset_attributes_stack(attributes_stack_type* stack);

// A new stack with the same level and entries.
attributes_stack_type* Copy_attributes_stack(const attributes_stack_type* stack);

// The top entry.
object_attributes_type* Top_attributes(attributes_stack_type* stack);
