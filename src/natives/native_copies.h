// The copies between the applet's engine-bound globals and the engine's state: the model context that
// shapes inherit (transformations and attributes) and the picture settings read before each frame.
//
// Every copy acts only on kinds whose global is bound; an unbound kind leaves both sides unchanged. A
// transformation record in the applet takes 13 entries: a header, then the x, y and z axes and the origin,
// three scalars each. The engine keeps the same numbers origin first.
#pragma once

#include <cstdint>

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
// "trans_stack" ("shader_trans_stack") array; a nil array takes nothing.
void Put_trans_stack_data();
void Put_shader_trans_stack_data();

// Whether the three entries from stack index s hold scalars: a colour or vector global that is set.
bool Found_color(long s);

// Between the attribute globals ("color", "shadows") and the top of the model attribute stack. Get skips
// globals that hold no value, so the inherited attribute stays; Put marks a global unset when its attribute
// is not set.
void Get_attributes_data();
void Put_attributes_data();

// Copies the picture settings into the engine's state: the window name, the frame number and the rendering
// settings. A bound picture global that holds no value stops the run.
void Get_picture_data();

// The rendering part of Get_picture_data: "mesh_mending_tolerance" and "mesh_smoothing_angle" into the
// modeller's mesh settings.
void Get_rendering_data();
