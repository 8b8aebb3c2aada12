// Method calls: the call record, the frame around each code kind, the assignment of parameters, and
// destructors.
//
// A call keeps the code that was running when it started and puts it back when it ends, however deep the
// calls nest; the ring of the last calls serves the error report only. returning_from never survives a
// call: it is cleared before the parameters, after the body and after the return statements.
#include "interpreter/method_calls.h"

#include <algorithm>
#include <cstdint>

#include "foundation/errors.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "interpreter/addresses.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/expressions.h"
#include "interpreter/interpret.h"
#include "interpreter/loads_stores.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_stack.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "interpreter/virtual_methods.h"
#include "interpreter/native_services.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// Runs a declaration list, most often empty on a call's path, without a call when it is.
void Run_decls(decl_type* list) {
  if (list) Interpret_decls(list);
}

// Whether this call may apply the standard options: only the first call after the declarations, which
// clears the flag.
bool Take_standard_arguments() {
  bool apply_options = g_bCanProcessStandardArguments && s_bFirstProcedure;
  if (apply_options) s_bFirstProcedure = false;
  return apply_options;
}

// Makes and assigns a call's parameters, optional parameters and return values in its new frame.
[[gnu::always_inline]] inline void Assign_param_lists(stmt_type* stmt, code_type* code) {
  Run_decls(code->param_decls);
  Run_stmt_list(stmt->method.param_stmts);
  Run_decls(code->optional_param_decls);
  Run_stmt_list(code->optional_param_stmts);
  Run_stmt_list(stmt->method.optional_param_stmts);
  Run_decls(code->return_decls);
}

// Runs a code's own work: a native's handler, or its locals and body; the body through body(code, context)
// when that runs it.
void Run_code(code_type* code, callee_body_fn body = nullptr, const void* context = nullptr) {
  if (code->implementation == kNativeImplementation) {
    native_services.exec(code->decl->data.native_index);
    return;
  }
  Run_decls(code->local_decls);
  if (!body || !body(code, context)) Run_stmt_list(code->body_stmts);
}

// Selects the code of a call, pushes its frame and assigns its parameters; returns the code.
code_type* Enter_call(stmt_type* stmt) {
  code_type* code = nullptr;
  receiver_value_type receiver;
  Push_param_frame(stmt, &code, &receiver);
  Assign_params(stmt, &receiver);
  return code;
}

// A static call without a receiver, the common call of a verb or question: its frame is pushed and its
// parameters assigned as Enter_call does, without the dispatch and receiver steps that it has no use for.
[[gnu::always_inline]] inline void Enter_static_call(stmt_type* stmt, code_type* code) {
  Push_stack_frame(Static_call_link(code));
  Push_stack(code->frame_size);
  returning_from = false;
  bool apply_options = Take_standard_arguments();
  Assign_param_lists(stmt, code);
  if (apply_options) ProcessStandardArguments();
}

// Releases the callee's parameters and closes its frame.
void Leave_call(code_type* code) {
  Run_stmt_list(code->implicit_free_stmts);
  Pop_stack_frame();
}

// Runs body in the name of code and puts the caller's code back.
template <class Body>
[[gnu::always_inline]] inline void Run_in_name_of(code_type* code, const Body& body) {
  running_code_type caller = Run_code_here(code);
  body();
  Resume_code(caller);
  returning_from = false;
}

// Runs a code's work in its own name.
[[gnu::always_inline]] inline void Run_as_current(code_type* code, callee_body_fn body = nullptr, const void* context = nullptr) {
  Run_in_name_of(code, [=] { Run_code(code, body, context); });
}

// The rest of a procedure's call once its parameters are assigned: the body, then the caller's return and
// after statements, which copy results out in the caller's name.
[[gnu::always_inline]] inline void Run_body_and_returns(stmt_type* stmt, code_type* code, callee_body_fn body,
                                                        const void* context) {
  Run_as_current(code, body, context);
  Run_stmt_list(stmt->method.return_stmts);
  Run_stmt_list(stmt->method.after_stmts);
  returning_from = false;
}

// The same, then the frame closed.
[[gnu::always_inline]] inline void Finish_procedure(stmt_type* stmt, code_type* code, callee_body_fn body = nullptr,
                                                    const void* context = nullptr) {
  Run_body_and_returns(stmt, code, body, context);
  Leave_call(code);
}

// Verbs, questions, constructors, destructors and the body of an anim.
void Call_procedure(stmt_type* stmt) {
  code_type* code = stmt->method.code;
  if (stmt->kind == static_method_stmt && !code->receiver_decls) {
    Enter_static_call(stmt, code);
  } else {
    code = Enter_call(stmt);
  }
  Finish_procedure(stmt, code);
}

// Stores a receiver object straight into its variable of the data stack while that is still nil, so that
// no object is released while the receiver is held outside the stacks. False, with nothing stored, for
// any other variable.
bool Store_receiver_directly(expr_type* variable, int32_t memref) {
  if (!direct_evaluation || !Is_stack_variable(variable)) return false;
  int32_t s = Stack_variable_index(variable);
  data_type* record = Stack_record(s);
  if (record && record->kind == memref_kind) {
    if (record->value.word != 0) return false;
    *record = Memref_to_data(memref);
    return true;
  }
  addr_type a{stack_addr, s, 0};
  if (Get_addr_memref(a) != 0) return false;
  Set_addr_memref(a, memref);
  return true;
}

// Stores a receiver object into its variable, straight into the data stack while that variable is still nil.
void Store_receiver(expr_type* variable, int32_t memref) {
  if (Store_receiver_directly(variable, memref)) return;
  Eval_addr(variable);
  Push_memref_operand(memref);
  Store_memref_operand();
}

// A receiver declared as a nil struct local of the new frame and assigned to that local, the common shape:
// declared and stored in one step, as Interpret_decl and Store_receiver declare and store it. False, with
// nothing done, for any other declaration or variable.
// The receiver's stack index is given in *s.
[[gnu::always_inline]] inline bool Make_receiver(decl_type* decl, const expr_type* variable, int32_t memref,
                                                 int32_t* s) {
  const expr_type* declared = decl->data.var_expr;
  if (decl->kind != struct_decl || decl->data.new_expr || decl->data.is_static || decl->data.is_native ||
      decl->data.init_stmt || !declared || declared->kind != local_identifier || !variable ||
      variable->kind != local_identifier || variable->local_offset != declared->local_offset ||
      !Frame_variable_index(declared, s)) {
    return false;
  }
  current_decl_ptr = decl;
  Cache_stack_index(*s);
  stack[*s + 2] = Memref_to_data(memref);
  return true;
}

// Leave_call for a call whose receiver variable Make_receiver made at stack index s: when the callee's only
// free statement frees that variable, still a memref, it runs in line, counted, made current and cleared as
// Interpret_stmt and Exec_implicit_free_struct run it.
[[gnu::always_inline]] inline void Leave_dynamic_call(code_type* code, const expr_type* receiver, int32_t s) {
  stmt_type* free = code->implicit_free_stmts;
  const expr_type* variable = free && !free->next && free->kind == implicit_free_struct_stmt
                                  ? free->implicit_free.var_expr
                                  : nullptr;
  if (!variable || variable->kind != local_identifier || variable->local_offset != receiver->local_offset ||
      stack[s + 2].kind != memref_kind || continuing_on || breaking_out || returning_from) {
    Leave_call(code);
    return;
  }
  Count_statement();
  if (free->stmt_info) current_stmt_ptr = free;
  Cache_stack_index(s);
  if (stack[s + 2].value.word != 0) stack[s + 2] = Memref_to_data(0);
  Pop_stack_frame();
}

// Call_procedure for a plain dynamic call, its steps in line, the receiver given by object(context).
[[gnu::always_inline]] inline void Call_dynamic(stmt_type* stmt, receiver_fn object, callee_body_fn body,
                                                const void* context) {
  code_type* named = stmt->method.code;
  Push_stack_frame(named->static_link);
  int32_t memref = object(context);
  if (memref == 0) Runtime_error("Cannot call a method with a nil object.");
  code_type* code = Virtual_method(named, memref);
  stack[base_stack_index] = Stack_index_to_data(int32_t(code->static_link));  // Set_static_link in line
  Push_stack(code->frame_size);
  returning_from = false;
  bool apply_options = Take_standard_arguments();
  stmt_type* first = stmt->method.receiver_stmts;
  int32_t s = 0;
  bool made = Make_receiver(named->receiver_decls, first->assign.lhs, memref, &s);
  if (!made) {
    Push_memref_operand(memref);  // kept by a collection that the declaration starts
    Interpret_decl(named->receiver_decls);
    Pop_memref_operand();
    Store_receiver(first->assign.lhs, memref);
  }
  Run_stmt_list(first->next);
  Assign_param_lists(stmt, named);
  if (apply_options) ProcessStandardArguments();
  if (!made) return Finish_procedure(stmt, code, body, context);
  Run_body_and_returns(stmt, code, body, context);
  Leave_dynamic_call(code, first->assign.lhs, s);
}

// The receiver object of a call statement, from its receiver expression.
int32_t Receiver_of_stmt(const void* stmt) {
  return Receiver_object(static_cast<const stmt_type*>(stmt)->method.receiver_stmts->assign.rhs);
}

// Whether a call is a static call without a receiver of a verb, question, constructor or destructor written
// in the applet: the common call, which Call_plain runs.
bool Is_plain_call(const stmt_type* stmt, const code_type* code) {
  return stmt->kind == static_method_stmt && !code->receiver_decls && code->kind >= verb &&
         code->kind <= destructor && code->implementation != kNativeImplementation;
}

// Call_procedure for a plain call, its steps in line.
void Call_plain(stmt_type* stmt, code_type* code) {
  Enter_static_call(stmt, code);
  running_code_type caller = Run_code_here(code);
  Run_decls(code->local_decls);
  Run_stmt_list(code->body_stmts);
  Resume_code(caller);
  returning_from = false;
  Run_stmt_list(stmt->method.return_stmts);
  Run_stmt_list(stmt->method.after_stmts);
  returning_from = false;
  Leave_call(code);
}

// A shader runs only while a renderer shades; otherwise the call's value is the current colour. Its answer is
// its colour: a shader that ends without one is a fault of the applet, reported where the shader ended.
void Call_shader(stmt_type* stmt) {
  if (!Shaders_ok()) {
    Push_vector_operand(Get_current_color());
    return;
  }
  code_type* code = Enter_call(stmt);
  long height = Operand_stack_height();
  Run_in_name_of(code, [code, height] {
    Run_code(code, nullptr, nullptr);
    if (Operand_stack_height() == height) Runtime_error("A shader ended without answering a color.");
  });
  Leave_call(code);
}

// A shape builds its object (or takes a cached one) under the caller's model context, which it restores.
void Call_shape(stmt_type* stmt) {
  Save_model_context();
  Save_shader_inst(stmt->method.shader_data);
  code_type* code = Enter_call(stmt);
  Run_in_name_of(code, [stmt, code] {
    if (code->implementation == kNativeImplementation) {
      Interpret_native_object(stmt, code);
    } else {
      Interpret_object(stmt, code);
    }
  });
  Leave_call(code);
  Restore_model_context();
}

// A picture builds its scene into its window and draws one frame.
void Call_picture(stmt_type* stmt) {
  Save_model_context();
  code_type* code = Enter_call(stmt);
  Run_in_name_of(code, [stmt, code] {
    if (!OVIsWindowVisible()) return;
    Open_picture_window(code->code_data);
    Interpret_picture(stmt, code);
  });
  Leave_call(code);
  Render_picture_window(code->code_data);
  Restore_model_context();
}

// An anim numbers the frames that its body draws.
void Call_anim(stmt_type* stmt) {
  Begin_anim_context();
  Call_procedure(stmt);
  End_anim_context();
}

// Runs the call by the kind of the code that the statement names.
void Dispatch_call(stmt_type* stmt) {
  code_kind_type kind = stmt->method.code->kind;
  switch (kind) {
    case verb:
    case question:
    case constructor:
    case destructor:
      Call_procedure(stmt);
      return;
    case shader:
      Call_shader(stmt);
      return;
    case shape:
      Call_shape(stmt);
      return;
    case picture:
      Call_picture(stmt);
      return;
    case anim:
      Call_anim(stmt);
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "code kind %d", static_cast<int>(kind));
}

// Whether the first receiver statement of a call assigns the kind of value that the receiver was
// evaluated to.
bool Takes_receiver(const stmt_type* first, const receiver_value_type* receiver) {
  return first->kind == (receiver->by_reference ? reference_assign : struct_ptr_assign);
}

// Assigns the receiver: the value evaluated to select the code when there is one, so that the receiver
// expression runs once, else the call's own receiver statements.
void Assign_receiver(stmt_type* list, receiver_value_type* receiver) {
  if (!list || !receiver->evaluated || !Takes_receiver(list, receiver)) {
    Interpret_stmts(list);
    return;
  }
  if (receiver->by_reference) {
    Eval_addr(list->assign.lhs);
    Push_addr_operand(receiver->addr);
    Store_addr_operand();
  } else {
    Store_receiver(list->assign.lhs, receiver->memref);
  }
  receiver->evaluated = false;
  Interpret_stmts(list->next);
}

// The interrupted statement walk's state, kept across a destructor that the collector runs.
struct walk_state_type {
  bool returning;       // returning_from
  bool breaking;        // breaking_out
  bool continuing;      // continuing_on
  stmt_type* position;  // current_stmt_ptr
};

walk_state_type Save_walk_state() { return {returning_from, breaking_out, continuing_on, current_stmt_ptr}; }

void Restore_walk_state(const walk_state_type& state) {
  returning_from = state.returning;
  breaking_out = state.breaking;
  continuing_on = state.continuing;
  current_stmt_ptr = state.position;
}

// Runs a call in the call record: the window check, the call's entry in the ring, and the caller's code
// put back after it.
template <class Call>
[[gnu::always_inline]] inline void Run_recorded(stmt_type* stmt, const Call& call) {
  Is_window_valid();
  Check_native_stack();
  code_type* caller = current_code_ptr;
  call_stack[uint32_t(call_stack_height) % kCallStackSize] = {stmt, caller};  // the height is never negative
  call_stack_height++;
  call();
  call_stack_height--;
  current_code_ptr = caller;
}

}  // namespace

code_type* Interpret_method_stmt(stmt_type* stmt) {
  Require_operand(stmt->method.code);
  Run_recorded(stmt, [stmt] {
    if (Is_plain_call(stmt, stmt->method.code)) {
      Call_plain(stmt, stmt->method.code);
    } else if (Is_plain_dynamic_call(stmt)) {
      Call_dynamic(stmt, Receiver_of_stmt, nullptr, stmt);
    } else {
      Dispatch_call(stmt);
    }
  });
  return current_code_ptr;
}

bool Is_plain_dynamic_call(const stmt_type* stmt) {
  const code_type* named = stmt->method.code;
  const stmt_type* first = stmt->method.receiver_stmts;
  return stmt->kind == dynamic_method_stmt && direct_evaluation && named && named->kind >= verb &&
         named->kind <= destructor && named->type && !named->type->is_static && !named->receiver_by_reference &&
         named->receiver_decls && first && first->kind == struct_ptr_assign;
}

void Interpret_dynamic_call(stmt_type* stmt, receiver_fn object, callee_body_fn body, const void* context) {
  Require_operand(stmt->method.code);
  Run_recorded(stmt, [=] { Call_dynamic(stmt, object, body, context); });
}

void Assign_params(stmt_type* stmt, receiver_value_type* receiver) {
  returning_from = false;
  bool apply_options = Take_standard_arguments();
  code_type* code = stmt->method.code;
  if (code->receiver_decls) {
    // An evaluated object is held only here: kept by a collection that the declaration starts.
    bool held = receiver->evaluated && !receiver->by_reference;
    if (held) Push_memref_operand(receiver->memref);
    Interpret_decl(code->receiver_decls);
    if (held) Pop_memref_operand();
    Assign_receiver(stmt->method.receiver_stmts, receiver);
  }
  Free_receiver(receiver);
  Assign_param_lists(stmt, code);
  if (apply_options) ProcessStandardArguments();
}

// A destructor that allocates in a full table starts a collection, whose sweep may run the next destructor:
// they nest as deep as there are objects to destroy, so the native stack is checked as a call checks it.
void Interpret_destructor_stmt(code_type* destructor, int32_t memref) {
  Check_native_stack();
  walk_state_type interrupted = Save_walk_state();
  returning_from = breaking_out = continuing_on = false;
  Push_stack_frame(destructor->static_link);
  Push_stack(std::max<int32_t>(destructor->frame_size, 1));
  Set_local_memref(1, memref);
  Run_as_current(destructor);
  Leave_call(destructor);
  Restore_walk_state(interrupted);
}

void Interpret_abstract_destructor_stmt(code_type* destructor, int32_t memref) {
  Interpret_destructor_stmt(destructor, memref);
}
