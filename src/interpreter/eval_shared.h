// What the typed evaluators share; used by the evaluator modules only.
#pragma once

#include "program/exprs.h"

// How one typed evaluator reads a variable.
struct value_kinds_type {
  void (*eval)(expr_type*);      // the evaluator itself, for element wrappers
  void (*load)();                // replaces the address on top of the operand stack by the value there
  expr_kind_type element_kind;   // the type's own array element access
  expr_kind_type subrange_kind;  // the type's own array subrange
};

// Evaluates a kind that every typed evaluator takes: a method call's answer, an element wrapper, a
// dereferenced reference, or a variable read through its address. Any other kind is an impossible case.
void Eval_shared_kinds(expr_type* e, const value_kinds_type& kinds);

// Stops the run when a divisor is zero.
void Check_divisor(bool is_zero);
