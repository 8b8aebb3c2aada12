// The loops: while, for, for-each over arrays and over linked lists, with their break and continue
// handling.
//
// A pass ends the loop whenever a break, continue or return is still pending after the loop's own continue
// handling: a continue that names an enclosing loop thus ends the inner loops at once, so that the
// enclosing loop resumes, instead of leaving them to run through their remaining passes.
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/exec_internal.h"
#include "interpreter/expressions.h"
#include "interpreter/loop_jumps.h"
#include "interpreter/loop_kernels.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "program/arrays.h"
#include "program/decls.h"
#include "program/stmts.h"

namespace {

// The address of a loop's variable, popped.
addr_type Counter_addr(const decl_type* decl) {
  Require_operand(decl);
  return Variable_addr(decl->data.var_expr);
}

// The iterator takes next_expr after every pass, also one that leaves a jump pending; the jump is held
// meanwhile, so that a call there runs its body and gives its answer, and does not take a pending return.
void Advance_iterator(expr_type* iterator, expr_type* next_expr) {
  if (!Jump_pending()) return Exec_struct_ptr_assign(iterator, next_expr);
  bool breaking = breaking_out;
  bool continuing = continuing_on;
  bool returning = returning_from;
  breaking_out = continuing_on = returning_from = false;
  Exec_struct_ptr_assign(iterator, next_expr);
  breaking_out = breaking;
  continuing_on = continuing;
  returning_from = returning;
}

}  // namespace

void Exec_while_loop(stmt_type* stmt) {
  if (Run_loop_kernel(stmt)) return;
  // A pass that leaves a jump pending ends the loop before the condition: a call there would run with the
  // jump pending, which skips the called code's answer.
  while (!Jump_pending() && Value_boolean(stmt->block.condition)) {
    Count_empty_pass(stmt->block.stmts);
    Interpret_block(stmt->block.decls, stmt->block.stmts);
    Handle_continue(stmt);
  }
  Handle_break(stmt);
}

// The counter runs from the first value to the last, both evaluated once; it is written at the start of
// each pass, so a complete run leaves it at the last value and an empty range leaves it unwritten.
void Exec_for_loop(stmt_type* stmt) {
  if (Run_loop_kernel(stmt)) return;
  addr_type counter = Counter_addr(stmt->for_range.counter_decl);
  int64_t first = Value_integer(stmt->for_range.first_expr);
  int64_t last = Value_integer(stmt->for_range.last_expr);
  bool direct = direct_evaluation && counter.kind == stack_addr && counter.index != 0;
  for (int64_t v = first; v <= last && !Jump_pending(); v++) {
    if (direct) {
      Store_stack_record(counter.index, Integer_to_data(int32_t(v)));
    } else {
      Set_addr_integer(counter, int32_t(v));
    }
    Count_empty_pass(stmt->for_range.stmts);
    Interpret_block(stmt->for_range.decls, stmt->for_range.stmts);
    Handle_continue(stmt);
  }
  Handle_break(stmt);
  Free_addr(&counter);
}

// One element's body: the reference variable takes the element's address, and with it the reference that
// the address owns, releasing the one it held; it keeps it until it is bound or assigned again or freed.
void Exec_for_each_stmt(stmt_type* stmt) {
  addr_type variable = Counter_addr(stmt->for_each.counter_decl);
  Eval_addr(stmt->for_each.element_expr);
  Replace_addr_addr(variable, Pop_addr_operand());
  Interpret_block(stmt->for_each.decls, stmt->for_each.stmts);
  Free_addr(&variable);
}

// The subrange's nodes hold this activation's array, bounds and index while it runs; a body that recurses into
// the loop runs an activation of its own, which puts this one's back as it ends.
void Exec_for_each_loop(stmt_type* stmt) {
  array_subrange_type* subrange = stmt->each_loop.subrange;
  Require_operand(subrange);
  array_bounds_type* bounds = subrange->bounds;
  Require_operand(bounds);
  subrange_state_type enclosing = Subrange_state(subrange);
  Eval_array_subrange(subrange);
  int64_t last = bounds->max;
  for (int64_t i = bounds->min; i <= last && !Jump_pending(); i++) {
    if (bounds->index) bounds->index->value = int32_t(i);
    Interpret_stmts(stmt->each_loop.inner_stmt);
    Handle_continue(stmt);
  }
  Handle_break(stmt);
  Free_array_subrange_handle(subrange);
  Restore_subrange_state(subrange, enclosing);
}

// The iterator starts nil, takes the first element and moves on through next_expr while it is not nil.
void Exec_for_each_list(stmt_type* stmt) {
  addr_type variable = Counter_addr(stmt->each_list.counter_decl);
  expr_type* iterator = stmt->each_list.counter_decl->data.var_expr;
  Set_addr_memref(variable, 0);
  Exec_struct_ptr_assign(iterator, stmt->each_list.first_expr);
  while (Get_addr_memref(variable) != 0 && !Jump_pending()) {
    Count_empty_pass(stmt->each_list.stmts);
    Interpret_block(stmt->each_list.decls, stmt->each_list.stmts);
    Handle_continue(stmt);
    Advance_iterator(iterator, stmt->each_list.next_expr);
  }
  Handle_break(stmt);
  Free_addr(&variable);
}
