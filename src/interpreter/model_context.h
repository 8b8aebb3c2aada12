// The graphics model context that shapes inherit and must not disturb: the model transformation, the shader
// transformation and the object attributes, kept both in the engine's model stacks and in the applet's
// engine-bound globals, and the save stacks that keep a caller's context across a shape or picture call.
#pragma once

#include "foundation/transform_stack.h"
#include "program/forward.h"
#include "render/attributes.h"

// The callers' contexts across shape and picture calls; made by Init_model_contexts.
extern trans_stack_type* save_model_trans_stack_ptr;
extern trans_stack_type* save_shader_trans_stack_ptr;
extern attributes_stack_type* save_model_attr_stack_ptr;

// Makes the three save stacks anew (an earlier run's are freed).
void Init_model_contexts();

// Frees the three save stacks and the calls a stopped run left frozen.
void Free_model_contexts();

// Reads the context from the applet's globals into the tops of the model stacks, or writes it back.
void Get_model_context();
void Put_model_context();

// Reads the context and pushes each model stack (a copy of its top); End pops them and writes the context.
void Begin_model_context();
void End_model_context();

// Unit transformations and default attributes on the tops of the model stacks, written to the applet.
void Init_model_context();

// Saves the caller's context before a shape or picture call, and puts it back (engine and applet) after.
void Save_model_context();
void Restore_model_context();

// Gives the saved context of the innermost call the colour, which its caller then keeps as its current colour.
void Set_saved_color(color_type color);

// Attaches the shader calls of a shape call to the current attributes, each a copy whose arguments are
// frozen to the values they have now; a null record, or one without calls, does nothing.
void Save_shader_inst(stmt_data_type* data);
