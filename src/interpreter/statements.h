// Statement execution: the walk of statement lists, the execution of one statement by its kind, and the
// control-flow state that carries a break, continue or return outward through the lists.
//
// A break, continue or return sets its flag; every statement list then skips its remaining statements
// (implicit frees excepted) until the loop named by the flag, or the method call, clears it.
#pragma once

#include <cstdint>

#include "program/forward.h"
#include "program/stmts.h"

// A return or an answer has run: the rest of the current method body is skipped.
extern bool returning_from;

// A break has run: statements are skipped up to the end of loop_break_ptr.
extern bool breaking_out;

// A continue has run: statements are skipped up to the next pass of continue_break_ptr.
extern bool continuing_on;

// The loop statement that the pending break leaves.
extern stmt_type* loop_break_ptr;

// The loop statement that the pending continue resumes.
extern stmt_type* continue_break_ptr;

// Statements entered, for the periodic event check; 1 at start and never reset by a run.
extern int32_t event_counter;

// Clears the current statement, the break and continue flags and the loops they name.
// The function kernels made so far are forgotten too: they may name a freed tree.
void Init_exec_stmts();

// The periodic event check of the statement walk: Check_events_and_stop, unless a test counts the checks
// instead.
extern void (*event_check)();

// CheckEvents, then the check for a stop of the host that method calls make: a stop ends a run here too, so
// that a loop without method calls ends within a few statements of it.
void Check_events_and_stop();

// Events are checked whenever the statement count reaches a multiple of this.
constexpr uint32_t kEventCheckInterval = 512;

// Counts a statement (wrapping at 32 bits) and checks events when the count is a multiple of the interval.
inline void Count_statement() {
  event_counter = int32_t(uint32_t(event_counter) + 1);
  if (uint32_t(event_counter) % kEventCheckInterval == 0) event_check();
}

// A loop's pass over a body that holds no statement counts as one statement entered, so that a loop of no
// statements reaches the event check, and with it a stop, as any other loop does.
inline void Count_empty_pass(const void* body) {
  if (!body) Count_statement();
}

// Puts the event counter back to its initial value 1 and the event check back to Check_events_and_stop.
void Init_event_counter();

// Runs a statement list.
void Interpret_stmts(stmt_type* list);

// Runs one statement: counts it for the event check (event_check at the 511th statement, then every
// 512th), makes it the current statement when it has a source position, and executes it by its kind. A call
// leaves the operand stack as it found it: the answer of a question called as a statement is dropped.
void Interpret_stmt(stmt_type* stmt);

// Runs the call of a method used as a value (user_fn), counted and made current as a statement is, and leaves
// its answer on the operand stack. A call that answers nothing (a question that ends without an answer) ends
// the run at once as a pop of the empty stack does, whatever else the stack holds.
void Interpret_call_value(stmt_type* call);

// Interpret_stmts for a list that is often empty or of one statement, run then without the list walk.
inline void Run_stmt_list(stmt_type* list) {
  if (!list) return;
  if (!list->next && !(continuing_on || breaking_out || returning_from)) return Interpret_stmt(list);
  Interpret_stmts(list);
}

// Runs a list with returning_from cleared, then puts returning_from back as it was.
void Interpret_return_stmts(stmt_type* list);

// Walks a for-each loop's dimension, running its inner statements once per index.
void Exec_for_each_loop(stmt_type* stmt);

// The simple assignments: the target's address, then the value, then the store of the value's type.
void Exec_boolean_assign(expr_type* target, expr_type* value);
void Exec_char_assign(expr_type* target, expr_type* value);
void Exec_byte_assign(expr_type* target, expr_type* value);
void Exec_short_assign(expr_type* target, expr_type* value);
void Exec_integer_assign(expr_type* target, expr_type* value);
void Exec_long_assign(expr_type* target, expr_type* value);
void Exec_scalar_assign(expr_type* target, expr_type* value);
void Exec_double_assign(expr_type* target, expr_type* value);
void Exec_complex_assign(expr_type* target, expr_type* value);
void Exec_vector_assign(expr_type* target, expr_type* value);
void Exec_array_ptr_assign(expr_type* target, expr_type* value);
void Exec_struct_ptr_assign(expr_type* target, expr_type* value);
void Exec_reference_assign(expr_type* target, expr_type* value);

// Stores a procedure value: its code, and its static link in the entry after it. A code nested deeper than
// the target's scope level stops the run.
void Exec_proto_assign(expr_type* target, expr_type* value, int32_t scope_level);
