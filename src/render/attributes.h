// Object attributes and attribute stacks: what an instance draws with, and the model attribute stack that
// shapes build under. A stand-in for the renderer's attribute unit: it keeps the colour, the shader and
// edge-shader calls and the shadows switch, each with an "is set" flag; materials come with the renderer.
//
// A record shares its shader call statements with its copies; the last record that holds a statement
// destroys it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vector.h"
#include "program/forward.h"

// The drawing attributes of an instance or of a level of an attribute stack.
struct object_attributes_type {
  color_type color;                        // the colour; black while unset
  bool color_set;                          // the colour was given
  std::shared_ptr<stmt_type> shader;       // the frozen shader call, or null
  bool shader_set;                         // a shader call was given
  std::shared_ptr<stmt_type> edge_shader;  // the frozen edge-shader call, or null
  bool edge_shader_set;                    // an edge-shader call was given
  bool shadows;                            // the instance casts shadows
  bool shadows_set;                        // the shadows switch was given
};

// The highest level of an attribute stack: the number of pushes it allows.
constexpr int32_t kMaxAttributesLevel = 64;

// A stack of attribute records; the top is the entry at the level.
struct attributes_stack_type {
  int32_t level;                                           // 0 to 64
  object_attributes_type entries[kMaxAttributesLevel + 1]; // entry 0 is the base
};

// A new stack at level 0 whose base holds the default attributes (nothing set).
attributes_stack_type* New_attributes_stack();

// Frees a stack and clears the caller's pointer.
void Free_attributes_stack(attributes_stack_type** stack);

// Pushes a copy of the top; beyond level 64 error type 9 "attributes stack overflow".
void Push_attributes_stack(attributes_stack_type* stack);

// Pops the top; at level 0 error type 9 "attributes stack underflow".
void Pop_attributes_stack(attributes_stack_type* stack);

// The top entry.
object_attributes_type* Top_attributes(attributes_stack_type* stack);

// Store a value and set its flag.
void Set_color_attributes(object_attributes_type* attributes, color_type color);
void Set_shadow_attributes(object_attributes_type* attributes, bool shadows);

// Store a call statement, which the attributes then own, and set its flag; a null statement changes nothing.
void Set_shader_attributes(object_attributes_type* attributes, stmt_type* stmt);
void Set_edge_shader_attributes(object_attributes_type* attributes, stmt_type* stmt);
