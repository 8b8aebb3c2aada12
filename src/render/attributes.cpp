// Object attributes and attribute stacks.
#include "render/attributes.h"

#include "foundation/errors.h"

object_attributes_type null_attributes;

namespace {

// One mode for all stacks: a change takes effect at the next Apply_attributes_stack on whichever
// stack that is.
attributes_mode_type s_AttributesMode = parent_attributes_first;

// The three material slots with their flags.
struct material_slot_type {
  // A pointer to member, so that one loop can treat the three materials alike. A further material
  // slot needs a row in the table below to be counted and released.
  material_type* object_attributes_type::*slot;
  attribute_kind_type kind;
};

constexpr material_slot_type kMaterialSlots[] = {
    {&object_attributes_type::material, material_attribute},
    {&object_attributes_type::back_material, back_material_attribute},
    {&object_attributes_type::edge_material, edge_material_attribute},
};

// Adds a reference to each flagged material of a record.
void Hold_flagged_materials(const object_attributes_type& attrs) {
  // Both the flag and the pointer are asked for: a pointer whose flag is off does not count as
  // held by the record.
  for (const material_slot_type& s : kMaterialSlots) {
    if (attrs.is_set[s.kind] && attrs.*s.slot) (attrs.*s.slot)->references++;
  }
}

// Releases each flagged material of a record; the pointers become null.
void Release_flagged_materials(object_attributes_type& attrs) {
  // The flags stay set. Assignment overwrites them straight afterwards, and the destructor has no
  // more use for them.
  for (const material_slot_type& s : kMaterialSlots) {
    if (attrs.is_set[s.kind] && attrs.*s.slot) Free_material(attrs.*s.slot);
  }
}

// Copies every member but the materials' ownership.
void Copy_members(object_attributes_type& to, const object_attributes_type& from) {
  // Copy construction and assignment both rely on this list, so a member added to the record has
  // to be added here or copies will lack it. Material pointers are copied bare; callers take the
  // references first.
  for (int i = 0; i < kAttributeKinds; i++) to.is_set[i] = from.is_set[i];
  to.color = from.color;
  to.default_color = from.default_color;
  to.back_color = from.back_color;
  to.material = from.material;
  to.edge_material = from.edge_material;
  to.back_material = from.back_material;
  to.shader = from.shader;
  to.edge_shader = from.edge_shader;
  to.render_mode = from.render_mode;
  to.shading = from.shading;
  to.edge_mode = from.edge_mode;
  to.edge_orientation = from.edge_orientation;
  to.outline_kind = from.outline_kind;
  to.shadows = from.shadows;
  to.reflections = from.reflections;
  to.refractions = from.refractions;
  to.selection = from.selection;
  to.draw_layer = from.draw_layer;
}

// Holds a material in a slot: the new one gains its reference before the old one loses its own, so
// setting the material already held keeps it alive.
void Set_material_slot(object_attributes_type* attrs, material_type* object_attributes_type::*slot,
                       attribute_kind_type kind, material_type* material) {
  // Null leaves the slot as it is, so this cannot be used to clear a material.
  if (!material) return;
  // A material with a single reference that is set again goes from 1 to 2 and back to 1; in the
  // other order it would reach 0 and be freed while still wanted.
  material->references++;
  if (attrs->*slot) Free_material(attrs->*slot);
  attrs->*slot = material;
  attrs->is_set[kind] = true;
}

// A material the record already has gives way only to one marked as overriding; an unset slot
// takes whatever is offered.
void Apply_material_slot(object_attributes_type* attrs, material_type* object_attributes_type::*slot,
                         attribute_kind_type kind, material_type* material) {
  if (!material || (attrs->is_set[kind] && !material->overrides)) return;
  Set_material_slot(attrs, slot, kind, material);
}

// Copies one inherited attribute from the parent and flags it.
void Inherit(object_attributes_type* child, const object_attributes_type* parent, attribute_kind_type kind) {
  // Cases that break are flagged at the end. The material cases return instead, because the slot
  // functions set the flag themselves, and only when they really take the material.
  switch (kind) {
    case color_attribute: child->color = parent->color; break;
    case default_color_attribute:
      // The default shows as the colour only while no colour was set. The colour's own flag stays
      // off, so a real colour can still be inherited later.
      if (!child->is_set[color_attribute]) child->color = parent->default_color;
      child->default_color = parent->default_color;
      break;
    case material_attribute: Apply_material_attributes(child, parent->material); return;
    // Needs no check for an overriding material: Apply_object_attributes comes here only when the
    // child has no edge material set.
    case edge_material_attribute: Set_edge_material_attributes(child, parent->edge_material); return;
    case shader_attribute:
      // Returns before the flag is set, so a null shader in the parent does not mark the child as
      // having one.
      if (!parent->shader) return;
      child->shader = parent->shader;
      break;
    case edge_shader_attribute:
      if (!parent->edge_shader) return;
      child->edge_shader = parent->edge_shader;
      break;
    case render_mode_attribute: child->render_mode = parent->render_mode; break;
    case shading_attribute: child->shading = parent->shading; break;
    case edge_mode_attribute: child->edge_mode = parent->edge_mode; break;
    case edge_orientation_attribute: child->edge_orientation = parent->edge_orientation; break;
    case outline_kind_attribute: child->outline_kind = parent->outline_kind; break;
    case shadows_attribute: child->shadows = parent->shadows; break;
    case reflections_attribute: child->reflections = parent->reflections; break;
    case refractions_attribute: child->refractions = parent->refractions; break;
    case selection_attribute: child->selection = parent->selection; break;
    case back_color_attribute: child->back_color = parent->back_color; break;
    case back_material_attribute: Apply_back_material_attributes(child, parent->back_material); return;
    case draw_layer_attribute: child->draw_layer = parent->draw_layer; break;
  }
  child->is_set[kind] = true;
}

}  // namespace

// A new record has nothing to release, so it takes its references and then copies the members.
object_attributes_type::object_attributes_type(const object_attributes_type& other) {
  Hold_flagged_materials(other);
  Copy_members(*this, other);
  // Only copy construction changes the number; assignment keeps a selection of 1. Pushing a stack
  // level assigns and so keeps it, while the merged copy in Apply_attributes_stack is constructed
  // and so changes it.
  if (selection == 1) selection = kPickingIdOne;
}

object_attributes_type& object_attributes_type::operator=(const object_attributes_type& other) {
  // Without this, a record assigned to itself would release its materials and then copy the null
  // pointers left behind.
  if (this == &other) return *this;
  // Releasing first does no harm to a flagged material that both records hold, since the other
  // record's own reference keeps it alive.
  Release_flagged_materials(*this);
  Hold_flagged_materials(other);
  Copy_members(*this, other);
  for (const material_slot_type& s : kMaterialSlots) {
    // An unflagged pointer was copied without a reference. Left in place, it would make a later
    // Set_material_slot release a reference that this record never took.
    if (!is_set[s.kind]) this->*s.slot = nullptr;
  }
  return *this;
}

object_attributes_type::~object_attributes_type() { Release_flagged_materials(*this); }

void Set_color_attributes(object_attributes_type* attrs, color_type color) {
  attrs->color = color;
  attrs->is_set[color_attribute] = true;
}

void Set_back_color_attributes(object_attributes_type* attrs, color_type color) {
  attrs->back_color = color;
  attrs->is_set[back_color_attribute] = true;
}

void Set_render_mode_attributes(object_attributes_type* attrs, render_mode_type mode) {
  attrs->render_mode = mode;
  attrs->is_set[render_mode_attribute] = true;
}

void Set_shading_attributes(object_attributes_type* attrs, shading_type shading) {
  attrs->shading = shading;
  attrs->is_set[shading_attribute] = true;
}

void Set_edge_mode_attributes(object_attributes_type* attrs, edge_mode_type mode) {
  attrs->edge_mode = mode;
  attrs->is_set[edge_mode_attribute] = true;
}

void Set_edge_orientation_attributes(object_attributes_type* attrs, edge_orientation_type orientation) {
  attrs->edge_orientation = orientation;
  attrs->is_set[edge_orientation_attribute] = true;
}

void Set_outline_kind_attributes(object_attributes_type* attrs, outline_kind_type kind) {
  attrs->outline_kind = kind;
  attrs->is_set[outline_kind_attribute] = true;
}

void Set_shadow_attributes(object_attributes_type* attrs, bool shadows) {
  attrs->shadows = shadows;
  attrs->is_set[shadows_attribute] = true;
}

void Set_reflection_attributes(object_attributes_type* attrs, bool reflections) {
  attrs->reflections = reflections;
  attrs->is_set[reflections_attribute] = true;
}

void Set_refraction_attributes(object_attributes_type* attrs, bool refractions) {
  attrs->refractions = refractions;
  attrs->is_set[refractions_attribute] = true;
}

void Set_selection_attributes(object_attributes_type* attrs, int32_t selection) {
  attrs->selection = selection;
  attrs->is_set[selection_attribute] = true;
}

void Set_draw_layer_attributes(object_attributes_type* attrs, int32_t layer) {
  attrs->draw_layer = layer;
  attrs->is_set[draw_layer_attribute] = true;
}

void Set_default_color_attributes(object_attributes_type* attrs, color_type color) {
  attrs->default_color = color;
  attrs->is_set[default_color_attribute] = true;
  // Keeps the colour in step with the default until a colour is set; the colour's flag stays off.
  if (!attrs->is_set[color_attribute]) attrs->color = color;
}

void Set_shader_attributes(object_attributes_type* attrs, stmt_type* stmt) {
  // A null shader leaves the earlier one and its flag in place.
  if (!stmt) return;
  attrs->shader = stmt;
  attrs->is_set[shader_attribute] = true;
}

void Set_edge_shader_attributes(object_attributes_type* attrs, stmt_type* stmt) {
  if (!stmt) return;
  attrs->edge_shader = stmt;
  attrs->is_set[edge_shader_attribute] = true;
}

void Set_material_attributes(object_attributes_type* attrs, material_type* material) {
  Set_material_slot(attrs, &object_attributes_type::material, material_attribute, material);
}

void Set_back_material_attributes(object_attributes_type* attrs, material_type* material) {
  Set_material_slot(attrs, &object_attributes_type::back_material, back_material_attribute, material);
}

void Set_edge_material_attributes(object_attributes_type* attrs, material_type* material) {
  Set_material_slot(attrs, &object_attributes_type::edge_material, edge_material_attribute, material);
}

void Apply_material_attributes(object_attributes_type* attrs, material_type* material) {
  Apply_material_slot(attrs, &object_attributes_type::material, material_attribute, material);
}

void Apply_back_material_attributes(object_attributes_type* attrs, material_type* material) {
  Apply_material_slot(attrs, &object_attributes_type::back_material, back_material_attribute, material);
}

void Reset_object_attributes(object_attributes_type* attrs, attribute_kind_type kind) {
  // Only the flag goes; the value stays in the record. The attribute then counts as unset, so the
  // next Apply_object_attributes with a parent that has it replaces the value.
  attrs->is_set[kind] = false;
}

// Goes by the pointers alone, unlike the destructor, so a material whose flag was reset is
// released too. The pointers are null afterwards, and the destructor finds nothing left to
// release.
void Free_object_attributes(object_attributes_type* attrs) {
  for (const material_slot_type& s : kMaterialSlots) {
    if (attrs->*s.slot) Free_material(attrs->*s.slot);
  }
}

// Assigning an empty record also releases any materials that null_attributes had come to hold.
void Init_object_attributes() { null_attributes = object_attributes_type{}; }

// Fills the child's gaps from the parent: an attribute set in both keeps the child's value, and
// one the parent lacks is left alone.
void Apply_object_attributes(object_attributes_type* child, const object_attributes_type* parent) {
  for (int i = 0; i < kAttributeKinds; i++) {
    auto kind = static_cast<attribute_kind_type>(i);
    if (!parent->is_set[kind]) continue;
    // The front and back materials go through even when the child has its own, because whether
    // they replace it depends on the material and is decided in Apply_material_slot.
    bool inheriting = kind == material_attribute || kind == back_material_attribute || !child->is_set[kind];
    if (inheriting) Inherit(child, parent, kind);
  }
}

void Init_attributes_stack() {
  Init_object_attributes();
  s_AttributesMode = parent_attributes_first;
}

attributes_stack_type* New_attributes_stack() { return new attributes_stack_type; }

void Free_attributes_stack(attributes_stack_type** stack) {
  delete *stack;
  *stack = nullptr;
}

void Push_attributes_stack(attributes_stack_type* stack) {
  // The level is the index of the top entry, and kMaxAttributesLevel is the last valid one. On
  // overflow the error is reported and the stack stays unchanged.
  if (stack->level >= kMaxAttributesLevel) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "attributes stack overflow");
    return;
  }
  // The new level starts as a copy of the one below, with its own material references, so changes
  // to it end with the matching pop.
  stack->entries[stack->level + 1] = stack->entries[stack->level];
  stack->level++;
}

void Pop_attributes_stack(attributes_stack_type* stack) {
  if (stack->level <= 0) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "attributes stack underflow");
    return;
  }
  object_attributes_type& top = stack->entries[stack->level];
  // The flags stay set beside the emptied pointers; the release in the next assignment to this
  // entry checks the pointers too and passes over them.
  if (top.material) Free_material(top.material);
  if (top.back_material) Free_material(top.back_material);
  stack->level--;
}

// The mode decides which side counts as the child and so wins. With red on the stack and blue in
// attrs, parent_attributes_first keeps red, since attrs only fills gaps, while
// child_attributes_first gives blue and takes from the stack only what attrs lacks.
void Apply_attributes_stack(attributes_stack_type* stack, const object_attributes_type* attrs) {
  object_attributes_type* top = Top_attributes(stack);
  switch (s_AttributesMode) {
    case parent_attributes_first:
      Apply_object_attributes(top, attrs);
      return;
    case child_attributes_first: {
      // The merge needs a record it can change, and attrs is the caller's; the copy holds its own
      // references until it goes out of scope.
      object_attributes_type merged(*attrs);
      Apply_object_attributes(&merged, top);
      *top = merged;
      return;
    }
  }
  // Both known modes return above, so this is reached only with a value outside them, and the
  // stack is then unchanged.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "attributes mode %d", static_cast<int>(s_AttributesMode));
}

void Set_attributes_mode(attributes_mode_type mode) { s_AttributesMode = mode; }

attributes_mode_type Get_attributes_mode() { return s_AttributesMode; }

// Entries above the bottom keep their contents, and any materials in them, until a push assigns
// over them or the stack is deleted.
void Reset_attributes_stack(attributes_stack_type* stack) {
  stack->level = 0;
  stack->entries[0] = null_attributes;
}

attributes_stack_type* Copy_attributes_stack(const attributes_stack_type* stack) {
  auto* copy = new attributes_stack_type;
  copy->level = stack->level;
  // Copies the entries above the current level as well. Each assignment takes its own references
  // to flagged materials, so either stack can be freed first.
  for (int i = 0; i <= kMaxAttributesLevel; i++) copy->entries[i] = stack->entries[i];
  return copy;
}

// The pointer stays with its level: after a push it refers to the entry below the new top.
object_attributes_type* Top_attributes(attributes_stack_type* stack) { return &stack->entries[stack->level]; }

// Looks at the pointers, not at the flags.
bool HasTwoMaterials(const object_attributes_type& a) { return a.material && a.back_material; }

bool HasTwoMaterialsNoTextures(const object_attributes_type& a) {
  // The first test has to stay in front, as it keeps the texture checks from following a null
  // material.
  return HasTwoMaterials(a) && !a.material->texture && !a.back_material->texture;
}
