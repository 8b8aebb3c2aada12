// The statement walk: statement lists, the dispatch of one statement by its kind, conditions, case tables,
// jumps and answers.
#include <cstdint>

#include "foundation/exit.h"
#include "interpreter/array_assignments.h"
#include "interpreter/array_exprs.h"
#include "interpreter/console.h"
#include "interpreter/direct_values.h"
#include "interpreter/exec_internal.h"
#include "interpreter/expressions.h"
#include "interpreter/interpret.h"
#include "interpreter/method_calls.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"

namespace {

// Only the chosen branch is entered, so the declarations of the other one are never made.
void Exec_if(stmt_type* stmt) {
  if (Value_boolean(stmt->if_else.condition)) return Interpret_block(stmt->if_else.then_decls, stmt->if_else.then_stmts);
  Interpret_block(stmt->if_else.else_decls, stmt->if_else.else_stmts);
}

// The case of a selector value; a value outside the table has none and takes the else branch.
switch_case_type* Case_of(const switch_array_type* table, int32_t value) {
  // A case statement without a table sends every selector to its else branch. The range test must
  // come before the indexing, since a selector can be any 32-bit integer.
  if (!table || value < 0 || value >= kSwitchArraySize) return nullptr;
  return table->cases[value];
}

// A char selector indexes the table by its byte, 0 to 255, as the case constants of chars are stored.
void Exec_case(stmt_type* stmt) {
  int32_t value = 0;
  if (stmt->kind == case_char_stmt) {
    Eval_char(stmt->case_of.selector);
    // Where char is signed, a byte of 0xE9 pops as -23; the cast makes it 233. Without it the
    // value would fail the range test in Case_of and take the else branch.
    value = uint8_t(Pop_char_operand());
  } else {
    Eval_integer(stmt->case_of.selector);
    value = Pop_integer_operand();
  }
  switch_case_type* entry = Case_of(stmt->case_of.case_table, value);
  // An empty slot within the table counts as no case, just as a value outside it does.
  if (entry) return Interpret_block(entry->decls, entry->stmts);
  Interpret_block(stmt->case_of.else_decls, stmt->case_of.else_stmts);
}

// An answer's value through the direct evaluators, which take every shape and push what the typed
// evaluator pushes; false for the other answer kinds.
bool Push_direct_answer(stmt_type* stmt) {
  expr_type* value = stmt->answer.value;
  switch (stmt->kind) {
    case boolean_answer: Push_boolean_operand(Value_boolean(value)); return true;
    case integer_answer: Push_integer_operand(Value_integer(value)); return true;
    case scalar_answer: Push_scalar_operand(Value_scalar(value)); return true;
    // Nothing has been evaluated on this path, so Exec_answer can go on to the typed evaluator
    // without running the side effects of the expression twice.
    default: return false;
  }
}

// An answer leaves its value on the operand stack for the caller and ends the method body.
void Exec_answer(stmt_type* stmt) {
  if (direct_evaluation && Push_direct_answer(stmt)) {
    // Set only once the value has been computed. The expression may call other methods, whose
    // statement lists would skip their bodies if a return were already pending, and a call run
    // through a kernel clears the flag when it ends.
    returning_from = true;
    return;
  }
  expr_type* value = stmt->answer.value;
  switch (stmt->kind) {
    case boolean_answer: Eval_boolean(value); break;
    case char_answer: Eval_char(value); break;
    case byte_answer: Eval_byte(value); break;
    case short_answer: Eval_short(value); break;
    case integer_answer: Eval_integer(value); break;
    case long_answer: Eval_long(value); break;
    case scalar_answer: Eval_scalar(value); break;
    case double_answer: Eval_double(value); break;
    case complex_answer: Eval_complex(value); break;
    case vector_answer: Eval_vector(value); break;
    case array_ptr_answer: Eval_array(value); break;
    case struct_ptr_answer: Eval_struct(value); break;
    case proto_answer: Eval_proto(value); break;
    case reference_answer: Eval_reference(value); break;
    default: Bad_case(__FILE__, __LINE__);
  }
  // The value stays on the operand stack while the lists around this statement unwind; the flag
  // makes each of them stop.
  returning_from = true;
}

void Exec_simple_assign(stmt_type* stmt) {
  expr_type* lhs = stmt->assign.lhs;
  expr_type* rhs = stmt->assign.rhs;
  switch (stmt->kind) {
    case boolean_assign: return Exec_boolean_assign(lhs, rhs);
    case char_assign: return Exec_char_assign(lhs, rhs);
    case byte_assign: return Exec_byte_assign(lhs, rhs);
    case short_assign: return Exec_short_assign(lhs, rhs);
    case integer_assign: return Exec_integer_assign(lhs, rhs);
    case long_assign: return Exec_long_assign(lhs, rhs);
    case scalar_assign: return Exec_scalar_assign(lhs, rhs);
    case double_assign: return Exec_double_assign(lhs, rhs);
    case complex_assign: return Exec_complex_assign(lhs, rhs);
    case vector_assign: return Exec_vector_assign(lhs, rhs);
    case array_ptr_assign: return Exec_array_ptr_assign(lhs, rhs);
    case struct_ptr_assign: return Exec_struct_ptr_assign(lhs, rhs);
    // Procedure values are the only simple assignment that needs more than its two sides: the
    // level stored in the statement goes along.
    case proto_assign: return Exec_proto_assign(lhs, rhs, stmt->assign.level);
    case reference_assign: return Exec_reference_assign(lhs, rhs);
    default: Bad_case(__FILE__, __LINE__);
  }
}

// A call made as a statement: the answer of a question called so is dropped, since no expression takes it. A
// shader's colour stays: the renderer runs its shader calls as statements and takes the colour.
void Exec_call_stmt(stmt_type* stmt) {
  // The height is taken before the call because answers differ in size: a vector leaves three
  // operands, a complex value two. With a height of 4 before and 7 after, everything from 4 up is
  // dropped, whatever the type of the answer.
  long height = Operand_stack_height();
  Interpret_method_stmt(stmt);
  if (Operand_stack_height() > height && stmt->method.code->kind != shader) Drop_operands_from(height);
}

void Exec_break(stmt_type* stmt) {
  // The jump is only recorded here; the lists between this statement and its loop see the flag and
  // stop. The pointer tells the loops apart, so a break can leave several nested loops at once.
  breaking_out = true;
  loop_break_ptr = stmt->jump.loop;
}

void Exec_continue(stmt_type* stmt) {
  // Works as a break does but with its own flag and pointer, so that the loop can tell going on
  // with the next pass from ending.
  continuing_on = true;
  continue_break_ptr = stmt->jump.loop;
}

}  // namespace

void Interpret_block(decl_type* decls, stmt_type* stmts) {
  // Declarations run first, since the statements may use the variables they make.
  if (decls) Interpret_decls(decls);
  Run_stmt_list(stmts);
}

// Once a break, continue or return is pending, nothing in the rest of the list can clear it (only the loop
// or call it names does), so the rest runs its implicit frees alone.
void Interpret_stmts(stmt_type* list) {
  stmt_type* stmt = list;
  // The flags are tested before the first statement too, so a list entered with a jump pending
  // runs nothing but its implicit frees.
  while (stmt && !(continuing_on || breaking_out || returning_from)) {
    Interpret_stmt(stmt);
    stmt = stmt->next;
  }
  // Goes on from where the first loop stopped; after a normal end stmt is null and nothing runs.
  // If the second of five statements breaks and the last two are implicit frees, the third is
  // skipped and those two still run.
  for (; stmt; stmt = stmt->next) {
    if (implicit_free_stmt_set.In(stmt->kind)) Interpret_stmt(stmt);
  }
}

// Runs a call used as a value, with the same counting and position keeping as Interpret_stmt, but
// leaves the answer on the operand stack for the expression to pop.
void Interpret_call_value(stmt_type* call) {
  Count_statement();
  if (call->stmt_info) current_stmt_ptr = call;
  long height = Operand_stack_height();
  Interpret_method_stmt(call);
  // An unchanged height means that the method ended without an answer. It is reported here, as the
  // caller would otherwise pop an operand belonging to an outer expression.
  if (Operand_stack_height() <= height) Report_operand_stack_underflow();
}

void Interpret_return_stmts(stmt_type* list) {
  bool saved = returning_from;
  // With a return pending, Interpret_stmts would skip this list except for its frees. The flag is
  // therefore set aside while the list runs and put back after, which also discards a return made
  // inside the list.
  returning_from = false;
  Interpret_stmts(list);
  returning_from = saved;
}

void Interpret_stmt(stmt_type* stmt) {
  Count_statement();
  // A statement without source information leaves the previous one current, so current_stmt_ptr
  // keeps naming a statement that has a position.
  if (stmt->stmt_info) current_stmt_ptr = stmt;
  // Tested ahead of the switch as a short cut; it makes the same call that Exec_simple_assign
  // would make for this kind.
  if (stmt->kind == integer_assign) return Exec_integer_assign(stmt->assign.lhs, stmt->assign.rhs);
  switch (stmt->kind) {
    case null_stmt: return;
    case boolean_assign:
    case char_assign:
    case byte_assign:
    case short_assign:
    case integer_assign:
    case long_assign:
    case scalar_assign:
    case double_assign:
    case complex_assign:
    case vector_assign:
    case array_ptr_assign:
    case struct_ptr_assign:
    case proto_assign:
    case reference_assign: return Exec_simple_assign(stmt);
    case boolean_array_assign:
    case char_array_assign:
    case byte_array_assign:
    case short_array_assign:
    case integer_array_assign:
    case long_array_assign:
    case scalar_array_assign:
    case double_array_assign:
    case complex_array_assign:
    case vector_array_assign:
    case array_array_assign:
    case struct_array_assign:
    case static_struct_array_assign:
    case proto_array_assign:
    case reference_array_assign: return Exec_array_assign(stmt);
    case boolean_array_expr_assign:
    case char_array_expr_assign:
    case byte_array_expr_assign:
    case short_array_expr_assign:
    case integer_array_expr_assign:
    case long_array_expr_assign:
    case scalar_array_expr_assign:
    case double_array_expr_assign:
    case complex_array_expr_assign:
    case vector_array_expr_assign:
    case array_array_expr_assign:
    case struct_array_expr_assign:
    case static_struct_array_expr_assign:
    case proto_array_expr_assign:
    case reference_array_expr_assign: return Exec_array_expr_assign(stmt, stmt->array_assign.rhs_array);
    case struct_assign: return Exec_struct_assign(stmt);
    case struct_base_assign: return Exec_struct_base_assign(stmt);
    case if_then_else: return Exec_if(stmt);
    case case_char_stmt:
    case case_enum_stmt: return Exec_case(stmt);
    case while_loop: return Exec_while_loop(stmt);
    case for_loop: return Exec_for_loop(stmt);
    case for_each_stmt: return Exec_for_each_stmt(stmt);
    case for_each_loop: return Exec_for_each_loop(stmt);
    case for_each_list: return Exec_for_each_list(stmt);
    case break_stmt: return Exec_break(stmt);
    case continue_stmt: return Exec_continue(stmt);
    // Here jump.loop is the labelled statement list to run, while in a break or continue it names
    // the target. A jump still pending after the list is left for the code around it.
    case loop_label_stmt: return Interpret_stmts(stmt->jump.loop);
    case return_stmt:
      // Pushes no value, unlike an answer; a caller that expects one finds the operand stack no
      // higher than before.
      returning_from = true;
      return;
    case exit_stmt: return OVExit(-1);
    case boolean_answer:
    case char_answer:
    case byte_answer:
    case short_answer:
    case integer_answer:
    case long_answer:
    case scalar_answer:
    case double_answer:
    case complex_answer:
    case vector_answer:
    case array_ptr_answer:
    case struct_ptr_answer:
    case proto_answer:
    case reference_answer: return Exec_answer(stmt);
    case with_stmt: return Interpret_block(stmt->block.decls, stmt->block.stmts);
    case dim_stmt: return Exec_dim(stmt);
    case new_struct_stmt: return Exec_new_struct(stmt);
    case redim_stmt: return Exec_redim(stmt);
    case renew_struct_stmt: return Exec_renew_struct(stmt);
    // The implicit frees may be reached with a jump pending, from the second loop of
    // Interpret_stmts, so they must not depend on the flags being clear.
    case implicit_free_array_stmt: return Exec_implicit_free_array(stmt);
    case implicit_free_struct_stmt: return Exec_implicit_free_struct(stmt);
    case implicit_free_reference_stmt: return Exec_implicit_free_reference(stmt);
    case implicit_free_params_stmt: return Free_method_params(stmt->free_params.decl);
    case built_in_stmt: return Exec_instruct(stmt->built_in.instruct);
    case static_method_stmt:
    case dynamic_method_stmt:
    case interface_method_stmt:
    case proto_method_stmt: return Exec_call_stmt(stmt);
    // These kinds have no execution here and fall out to Bad_case. Naming them instead of using a
    // default lets a compiler warn when a new kind is left out of the switch.
    case subarray_assign:
    case subarray_expr_assign:
    case struct_expr_assign:
    case struct_expr_ptr_assign: break;
  }
  Bad_case(__FILE__, __LINE__);
}
