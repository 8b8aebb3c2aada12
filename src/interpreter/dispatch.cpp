// Dispatch: the code that a call statement runs (bound statically, through the object's class, through an
// interface, or through a procedure value) and the frame pushed for it.
#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/expressions.h"
#include "interpreter/memrefs.h"
#include "interpreter/method_calls.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "interpreter/virtual_methods.h"
#include "program/codes.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// The receiver expression of a call: the value that its first receiver statement assigns.
expr_type* Receiver_expr(const stmt_type* stmt) {
  const stmt_type* first = stmt->method.receiver_stmts;
  if (!first || (first->kind != struct_ptr_assign && first->kind != reference_assign)) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "method call without a receiver");
    return nullptr;
  }
  return first->assign.rhs;
}

// Evaluates the receiver of a dynamic or interface call, once; a nil object stops the run.
void Evaluate_receiver(stmt_type* stmt, const code_type* named, receiver_value_type* receiver) {
  expr_type* expr = Receiver_expr(stmt);
  receiver->evaluated = true;
  receiver->by_reference = named->receiver_by_reference;
  if (receiver->by_reference) {
    Eval_reference(expr);
    receiver->addr = Pop_addr_operand();
    receiver->memref = Get_addr_memref(receiver->addr);
  } else {
    receiver->memref = Receiver_object(expr);
  }
  if (receiver->memref == 0) Runtime_error("Cannot call a method with a nil object.");
}

// A virtual call: the method of the object's class, or of the named class when its instances are static.
code_type* Dynamic_target(stmt_type* stmt, code_type* named, receiver_value_type* receiver) {
  Push_stack_frame(named->static_link);
  const type_type* type = named->type;
  if (!type->is_static) {
    Evaluate_receiver(stmt, named, receiver);
    type = Object_type(receiver->memref);
  }
  code_type* code = Method_in_slot(type, named->method_index);
  Set_static_link(code->static_link);
  return code;
}

// A call through an interface: the method of the object's class at the interface's offset in its table.
code_type* Interface_target(stmt_type* stmt, code_type* named, receiver_value_type* receiver) {
  Push_stack_frame(named->static_link);
  Evaluate_receiver(stmt, named, receiver);
  const type_type* type = Object_type(receiver->memref);
  bool found = false;
  int32_t offset = Find_method_offset(type, named->type, &found);
  if (!found) OVError(kErrInternal, 0, __FILE__, __LINE__, "interface method binding error");
  // The offset comes from the applet file: the slot wraps at 32 bits and a slot outside the table is reported.
  code_type* code = Method_in_slot(type, int32_t(uint32_t(named->method_index) + uint32_t(offset)));
  Set_static_link(code->static_link);
  return code;
}

// A call through a procedure value: its code in the frame its static link names.
code_type* Proto_target(stmt_type* stmt) {
  Eval_proto(stmt->method.proto_expr);
  int32_t static_link = Pop_stack_index_operand();
  code_type* code = Pop_code_operand();
  Push_stack_frame(static_link);
  if (!code) Runtime_error("Cannot execute nil subprogram.");
  return code;
}

}  // namespace

void Push_param_frame(stmt_type* stmt, code_type** code, receiver_value_type* receiver) {
  *receiver = receiver_value_type{false, false, 0, addr_type{stack_addr, 0, 0}};
  code_type* named = stmt->method.code;
  switch (stmt->kind) {
    case static_method_stmt:
      *code = named;
      Push_stack_frame(Static_call_link(named));
      break;
    case dynamic_method_stmt:
      *code = Dynamic_target(stmt, named, receiver);
      break;
    case interface_method_stmt:
      *code = Interface_target(stmt, named, receiver);
      break;
    case proto_method_stmt:
      *code = Proto_target(stmt);
      break;
    default:
      OVError(kErrBadCase, 0, __FILE__, __LINE__, "statement kind %d", static_cast<int>(stmt->kind));
      return;
  }
  Push_stack((*code)->frame_size);
}

int32_t Receiver_object(expr_type* expr) {
  int32_t memref;
  if (Struct_element(expr, &memref)) return memref;
  Eval_struct(expr);
  return Pop_memref_operand();
}

code_type* Method_in_slot(const type_type* type, int32_t index) {
  code_type* code = Get_virtual_method(type->dispatch_table, index);
  if (!code) OVError(kErrInternal, 0, __FILE__, __LINE__, "No method in slot %d of a dispatch table.", index);
  return code;
}

void Free_receiver(receiver_value_type* receiver) {
  if (receiver->evaluated && receiver->by_reference) Free_addr(&receiver->addr);
  receiver->evaluated = false;
}
