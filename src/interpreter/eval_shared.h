// What the typed evaluators share; used by the evaluator modules only.
#pragma once

#include <cstdint>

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

// The stack index of local l of the current frame; a local outside the frame is internal error 10.
int32_t Local_stack_index(int32_t l);

// The stack index of a nested identifier's variable in another frame: dynamic links first, then static links.
int32_t Nested_stack_index(const expr_type* e);

// The five arithmetic kinds of every integer family, in order from its add kind.
enum arithmetic_type { add = 0, subtract, multiply, divide, modulo };

// Integer arithmetic on operands widened to 64 bits, so that nothing overflows; the caller wraps the result
// to its type's width. Division truncates toward zero and the remainder takes the sign of the left operand.
[[gnu::always_inline]] inline int64_t Arithmetic(arithmetic_type op, int64_t left, int64_t right) {
  switch (op) {
    case add: return left + right;
    case subtract: return left - right;
    case multiply: return left * right;
    case divide:
      Check_divisor(right == 0);
      return left / right;
    case modulo:
      Check_divisor(right == 0);
      return left % right;
  }
  return 0;
}

// 32-bit arithmetic wrapped as Arithmetic wraps it. A quotient or remainder whose divisor is neither 0 nor -1
// cannot overflow, so it is taken in 32 bits, which is faster; the others go through Arithmetic, which
// reports the zero divisor.
[[gnu::always_inline]] inline int32_t Word_arithmetic(arithmetic_type op, int32_t left, int32_t right) {
  if (op == divide && right != 0 && right != -1) return left / right;
  if (op == modulo && right != 0 && right != -1) return left % right;
  return int32_t(Arithmetic(op, left, right));
}

// The arithmetic kinds shared by the floating-point families, in order from each family's add kind.
enum real_arithmetic_type { real_add = 0, real_subtract, real_multiply, real_divide };

template <class T>
T Real_arithmetic(real_arithmetic_type op, T left, T right) {
  switch (op) {
    case real_add: return left + right;
    case real_subtract: return left - right;
    case real_multiply: return left * right;
    case real_divide:
      Check_divisor(right == T(0));
      return left / right;
  }
  return T(0);
}

// The six comparisons, in the order of every typed comparison family from its equal kind on.
enum comparison_type { equal = 0, not_equal, less_than, greater_than, less_equal, greater_equal };

template <class T>
[[gnu::always_inline]] inline bool Compare(comparison_type c, T left, T right) {
  switch (c) {
    case equal: return left == right;
    case not_equal: return left != right;
    case less_than: return left < right;
    case greater_than: return left > right;
    case less_equal: return left <= right;
    case greater_equal: return left >= right;
  }
  return false;
}
