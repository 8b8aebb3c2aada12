// The char and integer evaluators: byte, short, integer and long arithmetic, conversions and literals.
//
// Arithmetic is done in 64 bits on the widened operands and wrapped to the type's width (bytes 8 bits
// unsigned, shorts 16 bits, integers and longs 32 bits), so no operation overflows: the most negative
// value divided by -1 gives itself, and modulo -1 gives 0. Division truncates toward zero and the
// remainder takes the sign of the left operand.
#include <cstdint>

#include "interpreter/arrays.h"
#include "interpreter/direct_values.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/loads_stores.h"
#include "interpreter/operand_stack.h"

namespace {

// Evaluates both operands of an arithmetic kind of a family and returns the unwrapped result.
int64_t Family_arithmetic(expr_type* e, expr_kind_type add_kind, void (*eval)(expr_type*), int64_t (*pop)()) {
  eval(e->binary.left);
  eval(e->binary.right);
  int64_t right = pop();
  int64_t left = pop();
  return Arithmetic(arithmetic_type(e->kind - add_kind), left, right);
}

int64_t Pop_byte() { return Pop_byte_operand(); }
int64_t Pop_short() { return Pop_short_operand(); }
int64_t Pop_integer() { return Pop_integer_operand(); }
int64_t Pop_long() { return Pop_long_operand(); }

// Results wrapped to each type's width.
void Push_byte(int64_t v) { Push_byte_operand(uint8_t(v)); }
void Push_short(int64_t v) { Push_short_operand(int16_t(v)); }
void Push_integer(int64_t v) { Push_integer_operand(int32_t(v)); }
void Push_long(int64_t v) { Push_long_operand(int32_t(v)); }

// The lower bound, upper bound or element count of the first dimension of an array expression.
int32_t Array_fn_value(expr_type* e) {
  if (e->kind == min_fn) return Eval_array_min(e->unary.operand, 0);
  if (e->kind == max_fn) return Eval_array_max(e->unary.operand, 0);
  return Eval_array_num(e->unary.operand, 0);
}

// The negation of the operand, evaluated with eval and popped with pop, wrapped by push.
void Push_negation(expr_type* e, void (*eval)(expr_type*), int64_t (*pop)(), void (*push)(int64_t)) {
  eval(e->unary.operand);
  push(-pop());
}

// A value of a narrower type pushed as the wider one.
void Push_widened(expr_type* e, void (*eval)(expr_type*), int64_t (*pop)(), void (*push)(int64_t)) {
  eval(e->unary.operand);
  push(pop());
}

const value_kinds_type kCharKinds = {Eval_char, Load_char_operand, char_array_deref, char_array_subrange};
const value_kinds_type kByteKinds = {Eval_byte, Load_byte_operand, byte_array_deref, byte_array_subrange};
const value_kinds_type kShortKinds = {Eval_short, Load_short_operand, short_array_deref, short_array_subrange};
const value_kinds_type kIntegerKinds = {Eval_integer, Load_integer_operand, integer_array_deref,
                                        integer_array_subrange};
const value_kinds_type kLongKinds = {Eval_long, Load_long_operand, long_array_deref, long_array_subrange};

}  // namespace

void Eval_char(expr_type* e) {
  Require_operand(e);
  if (direct_evaluation && Is_direct_char(e)) return Push_char_operand(Value_char(e));
  if (e->kind == char_lit) return Push_char_operand(e->char_value);
  Eval_shared_kinds(e, kCharKinds);
}

void Eval_byte(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case byte_negate: return Push_negation(e, Eval_byte, Pop_byte, Push_byte);
    case byte_add:
    case byte_subtract:
    case byte_multiply:
    case byte_divide:
    case byte_mod: return Push_byte(Family_arithmetic(e, byte_add, Eval_byte, Pop_byte));
    case byte_lit: return Push_byte_operand(e->byte_value);
    default: return Eval_shared_kinds(e, kByteKinds);
  }
}

void Eval_short(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case short_negate: return Push_negation(e, Eval_short, Pop_short, Push_short);
    case byte_to_short: return Push_widened(e, Eval_byte, Pop_byte, Push_short);
    case short_add:
    case short_subtract:
    case short_multiply:
    case short_divide:
    case short_mod: return Push_short(Family_arithmetic(e, short_add, Eval_short, Pop_short));
    case short_lit: return Push_short_operand(e->short_value);
    default: return Eval_shared_kinds(e, kShortKinds);
  }
}

void Eval_integer(expr_type* e) {
  Require_operand(e);
  if (direct_evaluation && Is_direct_integer(e)) return Push_integer_operand(Value_integer(e));
  switch (e->kind) {
    case integer_negate: return Push_negation(e, Eval_integer, Pop_integer, Push_integer);
    case short_to_integer: return Push_widened(e, Eval_short, Pop_short, Push_integer);
    case integer_add:
    case integer_subtract:
    case integer_multiply:
    case integer_divide:
    case integer_mod: return Push_integer(Family_arithmetic(e, integer_add, Eval_integer, Pop_integer));
    case min_fn:
    case max_fn:
    case num_fn: return Push_integer_operand(Array_fn_value(e));
    case integer_lit: return Push_integer_operand(e->integer_value);
    case enum_lit: return Push_integer_operand(e->enum_value);
    default: return Eval_shared_kinds(e, kIntegerKinds);
  }
}

void Eval_long(expr_type* e) {
  Require_operand(e);
  if (direct_evaluation && Is_direct_long(e)) return Push_long_operand(Value_long(e));
  switch (e->kind) {
    case long_negate: return Push_negation(e, Eval_long, Pop_long, Push_long);
    case integer_to_long: return Push_widened(e, Eval_integer, Pop_integer, Push_long);
    case long_add:
    case long_subtract:
    case long_multiply:
    case long_divide:
    case long_mod: return Push_long(Family_arithmetic(e, long_add, Eval_long, Pop_long));
    case min_fn:
    case max_fn:
    case num_fn: return Push_long_operand(Array_fn_value(e));
    case long_lit: return Push_long_operand(e->long_value);
    default: return Eval_shared_kinds(e, kLongKinds);
  }
}
