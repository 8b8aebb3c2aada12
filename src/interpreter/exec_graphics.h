// Shapes, pictures and anims: the code data of shape and picture codes, the graphics model context around
// their calls, the bodies of those calls, and the rule that applet shaders run only while a renderer shades.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "interpreter/model_context.h"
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

// Clears the shape and picture counts and the free list of code data, installs the applet calls of the
// renderers, starts the scene and picture units of a run and makes the save stacks of the model context.
void Init_exec_graphics();

// Frees what Init_exec_graphics and the run's drawing keep from one run to the next.
void Free_exec_graphics();

// A code data record numbered with the current shape and picture counts; the other fields are 0.
code_data_type* New_code_data();

// Releases a record and clears the caller's pointer.
void Free_code_data(code_data_type** data);

// The body of a shape or picture: a shape's object is taken from the cache when one was built from equal
// parameter values, else built by the body; the object is then instanced into the caller's open object.
void Interpret_object(stmt_type* stmt, code_type* code);

// The debug name of a shape's or picture's declaration, which names its object or group; false when the
// debug file gave none.
bool Found_code_debug_name(const code_type* code, std::string* name);

// A native shape: the native's primitive, added to the open object under the current context.
void Interpret_native_object(stmt_type* stmt, code_type* code);

// Opens or selects the window of a picture, builds the picture's scene, and draws its frame (holding
// g_Lock for the whole of the drawing).
void Open_picture_window(code_data_type* data);
void Interpret_picture(stmt_type* stmt, code_type* code);
void Render_picture_window(code_data_type* data);

// Drops from the shape instance cache the objects that the group ended last found unreachable.
void Update_params();

// Bracket the body of an anim: frames drawn meanwhile are numbered.
void Begin_anim_context();
void End_anim_context();

// Whether applet shaders may run: only while a renderer draws a frame.
bool Shaders_ok();

// The value of the engine-bound colour global when it is bound and set, else the zero vector.
vector_type Get_current_color();
