// Object attributes and attribute stacks (the renderer's stand-in).
#include "render/attributes.h"

#include "foundation/errors.h"
#include "program/destroy.h"

namespace {

// Destroys a call statement that no attribute record holds any more.
void Destroy_held_stmt(stmt_type* stmt) { Destroy_stmt(&stmt, false); }

std::shared_ptr<stmt_type> Held_stmt(stmt_type* stmt) { return std::shared_ptr<stmt_type>(stmt, Destroy_held_stmt); }

}  // namespace

attributes_stack_type* New_attributes_stack() {
  return new attributes_stack_type{};
}

void Free_attributes_stack(attributes_stack_type** stack) {
  delete *stack;
  *stack = nullptr;
}

void Push_attributes_stack(attributes_stack_type* stack) {
  if (stack->level >= kMaxAttributesLevel) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "attributes stack overflow");
    return;
  }
  stack->entries[stack->level + 1] = stack->entries[stack->level];
  stack->level++;
}

void Pop_attributes_stack(attributes_stack_type* stack) {
  if (stack->level <= 0) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "attributes stack underflow");
    return;
  }
  stack->entries[stack->level] = object_attributes_type{};
  stack->level--;
}

object_attributes_type* Top_attributes(attributes_stack_type* stack) { return &stack->entries[stack->level]; }

void Set_color_attributes(object_attributes_type* attributes, color_type color) {
  attributes->color = color;
  attributes->color_set = true;
}

void Set_shadow_attributes(object_attributes_type* attributes, bool shadows) {
  attributes->shadows = shadows;
  attributes->shadows_set = true;
}

void Set_shader_attributes(object_attributes_type* attributes, stmt_type* stmt) {
  if (!stmt) return;
  attributes->shader = Held_stmt(stmt);
  attributes->shader_set = true;
}

void Set_edge_shader_attributes(object_attributes_type* attributes, stmt_type* stmt) {
  if (!stmt) return;
  attributes->edge_shader = Held_stmt(stmt);
  attributes->edge_shader_set = true;
}
