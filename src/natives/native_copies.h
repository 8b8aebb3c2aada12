// The copies between the applet's engine-bound globals and the engine's state: the model context that
// shapes inherit (transformations and attributes) and the picture settings read before each frame.
//
// Every copy acts only on kinds whose global is bound; an unbound kind leaves both sides unchanged. A
// transformation record in the applet takes 13 entries: a header, then the x, y and z axes and the origin,
// three scalars each. The engine keeps the same numbers origin first.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

struct material_type;

// The entries of one applet transformation record, and where its vectors start.
constexpr int32_t kTransRecordEntries = 13;
constexpr int32_t kTransXAxisEntry = 1;
constexpr int32_t kTransYAxisEntry = 4;
constexpr int32_t kTransZAxisEntry = 7;
constexpr int32_t kTransOriginEntry = 10;

// Between "trans" and the top of the model transformation stack.
void Get_trans_data();
void Put_trans_data();

// Between "shader_trans" and the top of the shader transformation stack.
void Get_shader_trans_data();
void Put_shader_trans_data();

// Write the top of the model (shader) transformation stack into element [height] of the applet's
// "trans_stack" ("shader_trans_stack") array, and read it back; a nil array takes and gives nothing.
void Put_trans_stack_data();
void Put_shader_trans_stack_data();
void Get_trans_stack_data();
void Get_shader_trans_stack_data();

// Builds the engine material of the material object in the global at stack index s: a new material (one
// reference, the caller's) and its colour. False, with a null material, when the global holds nil; a global
// that holds no object stops the run.
bool Found_material(material_type** material, color_type* color, long s);

// Between the attribute globals ("color", "material", "render_mode", "shadows", "selection_set" ...) and
// the top of the model attribute stack. Get skips globals that hold no value, so the inherited attribute
// stays; Put marks a global unset when its attribute is not set, and sets a material global to nil.
void Get_attributes_data();
void Put_attributes_data();

// An applet enumeration value (counting from 1) as the engine's (from 0, never below 0), and back.
int32_t Engine_enum(int32_t applet_value);
int32_t Applet_enum(int32_t engine_value);

// Copies the picture settings into the engine's state, in this order: viewing, camera, window, display,
// rendering and ray tracing. A bound picture global that holds no value stops the run.
void Get_picture_data();
void Get_viewing_data();
void Get_camera_data();
void Get_rendering_window_data();
void Get_display_data();
void Get_rendering_data();
void Get_raytracing_data();
