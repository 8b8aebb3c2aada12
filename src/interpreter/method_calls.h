// Method calls and dispatch: static, dynamic, interface and procedure-value calls, the frames they build,
// destructors, and the freezing of the arguments of a call.
#pragma once

#include <cstdint>

#include "interpreter/data_stack.h"
#include "program/addrs.h"
#include "program/codes.h"
#include "program/forward.h"

// The receiver of a dynamic or interface call, evaluated once to select the code to run and then assigned
// to the callee's receiver variable.
struct receiver_value_type {
  bool evaluated;      // the receiver expression has run
  bool by_reference;   // the receiver is passed as the address of the variable that holds the object
  int32_t memref;      // the object
  addr_type addr;      // by reference: that address, owning what it holds
};

// Runs one method call statement (kinds 88-91) and returns the code running after it.
code_type* Interpret_method_stmt(stmt_type* stmt);

// The static link of a static call of code. A code nested in another gets the frame of the code enclosing it
// as the running code sees it: the enclosing code has a frame for each of its calls, and the one in which the
// nested code's declaration last ran (the code's own link) may be another call's, or gone. A code of the
// program's level, or one the running code cannot see (which no compiler writes), keeps its own link.
inline long Static_call_link(const code_type* code) {
  if (code->frame_level < 2) return code->static_link;
  long frame = Enclosing_frame(code->frame_level - 1);
  return frame > 0 ? frame : code->static_link;
}

// Selects the code that a call statement runs (returned in *code) and pushes its frame; a dynamic or
// interface call's receiver is evaluated into *receiver.
void Push_param_frame(stmt_type* stmt, code_type** code, receiver_value_type* receiver);

// Creates and assigns the receiver, parameters, optional parameters and return values in the new frame.
void Assign_params(stmt_type* stmt, receiver_value_type* receiver);

// Releases what an evaluated receiver holds that no variable took.
void Free_receiver(receiver_value_type* receiver);

// The object that a receiver expression taken by value gives, as Eval_struct gives it.
int32_t Receiver_object(expr_type* expr);

// Whether a call statement is a virtual call of a verb, question, constructor or destructor of a class whose
// instances are not static, whose receiver is taken by value into a variable: the common method call.
bool Is_plain_dynamic_call(const stmt_type* stmt);

// Gives a call's receiver object.
using receiver_fn = int32_t (*)(const void* context);

// Runs the body statements of the code a call selected and gives true, or gives false with nothing done.
using callee_body_fn = bool (*)(const code_type* code, const void* context);

// Runs such a call as Interpret_method_stmt runs it (the statement itself counted by the caller), with its
// receiver object given by object(context), which runs where the receiver expression would run: once the
// callee's frame is pushed, before the method is selected. A body function (or null) may run the method's
// body statements, after its locals are declared, in place of the tree walk.
void Interpret_dynamic_call(stmt_type* stmt, receiver_fn object, callee_body_fn body, const void* context);

// Runs a destructor on an object. No event check, call record or window check: the garbage collector calls
// it in the middle of an allocation. It leaves both stacks and the statement walk's state as it found them.
void Interpret_destructor_stmt(code_type* destructor, int32_t memref);

// The same call: the entry that the garbage collector uses.
void Interpret_abstract_destructor_stmt(code_type* destructor, int32_t memref);

// Freezes the parameter values of a call statement into literals (the shader calls attached to a shape).
void Pre_eval_method(stmt_type* stmt);

// Freezes the value of one parameter assignment; a nested call is frozen in turn and kept.
void Pre_eval_assign(stmt_type* stmt);
