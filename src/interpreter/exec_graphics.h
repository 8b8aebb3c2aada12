// Shapes, pictures and anims: the code data of shape and picture codes, the graphics model context around
// their calls, the bodies of those calls, and the rule that applet shaders run only while a renderer shades.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "program/forward.h"

// The run-time record of one shape or picture code.
struct code_data_type {
  int32_t object_id;       // the declaration's ordinal among shapes and pictures, from 1: the cache key
  int32_t picture_number;  // pictures counted so far; a picture's own ordinal, from 1
  int32_t draw_count;      // the times the picture was interpreted
  int32_t window_id;       // the window the picture draws into
  int32_t z_buffer;        // the picture's z-buffer, kept between frames
  int32_t spare;           // passed to the picture driver, not used by it
  int32_t scan_buffer;     // the picture's scan buffer, kept between frames
  code_data_type* next;    // the link of the free list
};

// Clears the shape and picture counts and the free list of code data, and sets up the graphics state of a
// run.
void Init_exec_graphics();

// A code data record numbered with the current shape and picture counts; the other fields are 0.
code_data_type* New_code_data();

// Releases a record and clears the caller's pointer.
void Free_code_data(code_data_type** data);

// Save the caller's model context before a shape or picture call, and put it back after.
void Save_model_context();
void Restore_model_context();

// Attaches the shader calls of a shape call to the current attributes, their arguments frozen.
void Save_shader_inst(stmt_data_type* data);

// The body of a shape (or, inside a picture, the picture's scene) and of a native shape.
void Interpret_object(stmt_type* stmt, code_type* code);
void Interpret_native_object(stmt_type* stmt, code_type* code);

// Opens or selects the window of a picture, builds the picture's scene, and draws its frame.
void Open_picture_window(code_data_type* data);
void Interpret_picture(stmt_type* stmt, code_type* code);
void Render_picture_window(code_data_type* data);

// Bracket the body of an anim: frames drawn meanwhile are numbered.
void Begin_anim_context();
void End_anim_context();

// Whether applet shaders may run: only while a renderer draws a frame.
bool Shaders_ok();

// The value of the engine-bound colour global when it is bound and set, else the zero vector.
vector_type Get_current_color();
