// Expression evaluation: each evaluator pushes the value of an expression on the operand stack, where the
// caller pops it.
//
// Binary operators evaluate the left operand, then the right; side effects of method calls inside an
// expression therefore happen left to right. Every typed evaluator also takes a method call used as a
// value (user_fn), an element wrapper (element_expr), a dereferenced reference (deref_op), and the
// variables whose value a load reads: its type's own array element access and subrange, the struct and
// field accesses, the identifiers and itself. A kind an evaluator does not take is an impossible case.
#pragma once

#include "program/forward.h"

// Stops the run as an impossible case (error type 17): a node lacks an operand that its kind must have,
// which only a damaged applet file gives it.
void Report_missing_operand();

// Reports a missing operand when operand is null; inline, since every evaluation checks its node.
inline void Require_operand(const void* operand) {
  if (!operand) Report_missing_operand();
}

// Pushes the address of an assignable expression: one operand, or two for an array element or a field.
void Eval_addr(expr_type* expr);

// Push a value of their type: one operand; two scalars for a complex value (real part below), three
// for a vector (x lowest). Integer arithmetic wraps at the type's width.
void Eval_boolean(expr_type* expr);
void Eval_char(expr_type* expr);
void Eval_byte(expr_type* expr);
void Eval_short(expr_type* expr);
void Eval_integer(expr_type* expr);
void Eval_long(expr_type* expr);
void Eval_scalar(expr_type* expr);
void Eval_double(expr_type* expr);
void Eval_complex(expr_type* expr);
void Eval_vector(expr_type* expr);

// Pushes an address: the value of a reference.
void Eval_reference(expr_type* expr);

// Pushes a procedure value: its code, then its static link on top.
void Eval_proto(expr_type* expr);
