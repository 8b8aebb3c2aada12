// Freezing the arguments of a call: each parameter assignment's value is evaluated once and replaced by a
// literal, so that a shader call attached to a shape keeps the values its arguments had when the shape was
// called.
#include <complex>

#include "foundation/errors.h"
#include "interpreter/data_stack.h"
#include "interpreter/expressions.h"
#include "interpreter/interpret.h"
#include "interpreter/method_calls.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/codes.h"
#include "program/destroy.h"
#include "program/exprs.h"
#include "program/stmts.h"

namespace {

// A literal of the assignment's type holding the value of expr.
expr_type* Literal_of(stmt_kind_type kind, expr_type* expr) {
  expr_type* literal = nullptr;
  // Each case evaluates, pops with the reader of the same type and only then builds the node, so
  // the operand stack ends at its earlier height. The expression itself is left for the caller to
  // destroy.
  switch (kind) {
    case boolean_assign:
      Eval_boolean(expr);
      // A boolean literal has no value field to fill: the node's kind is the value.
      return New_expr(Pop_boolean_operand() ? true_val : false_val);
    case char_assign:
      Eval_char(expr);
      literal = New_expr(char_lit);
      literal->char_value = Pop_char_operand();
      return literal;
    case byte_assign:
      Eval_byte(expr);
      literal = New_expr(byte_lit);
      literal->byte_value = Pop_byte_operand();
      return literal;
    case short_assign:
      Eval_short(expr);
      literal = New_expr(short_lit);
      literal->short_value = Pop_short_operand();
      return literal;
    case integer_assign:
      Eval_integer(expr);
      literal = New_expr(integer_lit);
      literal->integer_value = Pop_integer_operand();
      return literal;
    case long_assign:
      Eval_long(expr);
      literal = New_expr(long_lit);
      literal->long_value = Pop_long_operand();
      return literal;
    case scalar_assign:
      Eval_scalar(expr);
      literal = New_expr(scalar_lit);
      literal->scalar_value = Pop_scalar_operand();
      return literal;
    case double_assign:
      Eval_double(expr);
      literal = New_expr(double_lit);
      literal->double_value = Pop_double_operand();
      return literal;
    case complex_assign: {
      Eval_complex(expr);
      std::complex<float> value = Pop_complex_operand();
      literal = New_expr(complex_lit);
      literal->complex_value = {value.real(), value.imag()};
      return literal;
    }
    case vector_assign: {
      Eval_vector(expr);
      vector_type value = Pop_vector_operand();
      literal = New_expr(vector_lit);
      literal->vector_value = {value.x, value.y, value.z};
      return literal;
    }
    default:
      break;
  }
  // Reached by a kind that has no literal case above.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "statement kind %d", static_cast<int>(kind));
  return nullptr;
}

// Freezes every assignment of a list, then runs the list.
void Freeze_and_run(stmt_type* list) {
  // All values are frozen before the first assignment runs, so none of them sees what an earlier
  // assignment of the same list stores.
  for (stmt_type* stmt = list; stmt; stmt = stmt->next) Pre_eval_assign(stmt);
  Interpret_stmts(list);
}

}  // namespace

// Sets up the call's parameters as a real call would, but never runs the body. The lasting result
// is the literals left in the statement's argument lists; the frame is discarded.
void Pre_eval_method(stmt_type* stmt) {
  code_type* code = nullptr;
  receiver_value_type receiver;
  Push_param_frame(stmt, &code, &receiver);
  // No body will run, so the receiver is not needed beyond this point.
  Free_receiver(&receiver);
  running_code_type caller = Run_code_here(code);
  Interpret_decls(code->param_decls);
  Freeze_and_run(stmt->method.param_stmts);
  Interpret_decls(code->optional_param_decls);
  // The defaults run first, so that optional arguments given by the call overwrite them. They
  // belong to the code, which other calls share, and so run without being frozen.
  Interpret_stmts(code->optional_param_stmts);
  Freeze_and_run(stmt->method.optional_param_stmts);
  // Keeps a return raised by these statements from carrying over into the caller.
  returning_from = false;
  // Undoes the setup in reverse: the caller's code is resumed, then the frame pushed first is
  // popped.
  Resume_code(caller);
  Pop_stack_frame();
}

void Pre_eval_assign(stmt_type* stmt) {
  // The range test relies on the order of the enumerators: the assignment kinds handled by
  // Literal_of must lie between boolean_assign and vector_assign.
  if (stmt->kind < boolean_assign || stmt->kind > vector_assign) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "statement kind %d", static_cast<int>(stmt->kind));
    return;
  }
  expr_type* value = stmt->assign.rhs;
  Require_operand(value);
  // A call to a user function stays in the tree with only its own arguments frozen, recursively;
  // its result is still computed whenever the assignment runs.
  if (value->kind == user_fn) {
    Pre_eval_method(value->call.method_call);
    return;
  }
  // The literal is made before the old expression is destroyed, because evaluation reads that
  // expression. The tree is changed in place, so later runs of the assignment store the same
  // value.
  expr_type* literal = Literal_of(stmt->kind, value);
  Destroy_expr(&stmt->assign.rhs, false);
  stmt->assign.rhs = literal;
}
