// The boolean evaluator: logic, comparisons of every comparable type, identity and class queries.
#include <complex>
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/direct_values.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/loads_stores.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "program/types.h"

namespace {

// Evaluates both operands with one evaluator, pops them with one reader and pushes the comparison the
// kind makes (its distance from the family's equal kind).
template <class T>
void Push_comparison(expr_type* e, expr_kind_type equal_kind, void (*eval)(expr_type*), T (*pop)()) {
  // The left operand is evaluated first and so lies beneath the right one, which is why the pops
  // run in reverse. Swapping them would turn 3 < 5 into 5 < 3.
  eval(e->binary.left);
  eval(e->binary.right);
  T right = pop();
  T left = pop();
  // The subtraction works only while each family lists its kinds in the order of comparison_type,
  // beginning with equal at distance 0.
  Push_boolean_operand(Compare(comparison_type(e->kind - equal_kind), left, right));
}

// and_op and or_op: the right operand is evaluated only when the left one does not decide.
void Push_short_circuit(expr_type* e, bool deciding) {
  // With deciding false this is "and": a false left operand gives false at once and the right
  // operand never runs, so its calls have no effect. With deciding true it is "or", settled by a
  // true left operand.
  Eval_boolean(e->binary.left);
  if (Pop_boolean_operand() == deciding) return Push_boolean_operand(deciding);
  // The left operand did not decide, so the right one's value is the result and simply stays on
  // the operand stack.
  Eval_boolean(e->binary.right);
}

// and_if_op and or_if_op: both operands are always evaluated.
void Push_full_logic(expr_type* e, bool is_and) {
  Eval_boolean(e->binary.left);
  Eval_boolean(e->binary.right);
  // Both operands are popped into variables before they are combined. Popping inside && or ||
  // could skip the second pop and leave a stray operand on the stack.
  bool right = Pop_boolean_operand();
  bool left = Pop_boolean_operand();
  Push_boolean_operand(is_and ? left && right : left || right);
}

// The identity of two arrays; each handle operand's reference is released.
void Push_array_identity(expr_type* e, bool want_equal) {
  // Compares handles, not contents, so two separate arrays with equal elements differ, while two
  // nil arrays are the same.
  Eval_array(e->binary.left);
  Eval_array(e->binary.right);
  int32_t right = Pop_handle_operand();
  int32_t left = Pop_handle_operand();
  // Comparing with want_equal serves both kinds: for handles 4 and 4 the inner test is true, which
  // gives true for array_ptr_equal and false for array_ptr_not_equal.
  Push_boolean_operand((left == right) == want_equal);
  // Handle 0 is the nil array and holds no reference to release. When both sides name the same
  // array, each evaluation pushed its own reference, so both releases are needed.
  if (left != 0) Free_handle(&left);
  if (right != 0) Free_handle(&right);
}

// Works as Push_array_identity does, on objects: equal memrefs mean the same object, whatever its
// fields hold, and nil equals nil. Each memref other than 0 is released after the comparison.
void Push_struct_identity(expr_type* e, bool want_equal) {
  Eval_struct(e->binary.left);
  Eval_struct(e->binary.right);
  int32_t right = Pop_memref_operand();
  int32_t left = Pop_memref_operand();
  Push_boolean_operand((left == right) == want_equal);
  if (left != 0) Free_memref(&left);
  if (right != 0) Free_memref(&right);
}

// Procedure values compare their codes; the static links are ignored.
void Push_proto_identity(expr_type* e, bool want_equal) {
  Eval_proto(e->binary.left);
  Eval_proto(e->binary.right);
  // The static link lies above the code of each value, so it must be popped to reach the code,
  // even though it is dropped. Two values with the same code but different frames therefore
  // compare equal.
  Pop_stack_index_operand();
  code_type* right = Pop_code_operand();
  Pop_stack_index_operand();
  code_type* left = Pop_code_operand();
  Push_boolean_operand((left == right) == want_equal);
}

void Push_reference_identity(expr_type* e, bool want_equal) {
  Eval_reference(e->binary.left);
  Eval_reference(e->binary.right);
  addr_type right = Pop_addr_operand();
  addr_type left = Pop_addr_operand();
  // The comparison has to come before the releases, as it still reads both addresses.
  Push_boolean_operand(Equal_addrs(left, right) == want_equal);
  Free_addr(&left);
  Free_addr(&right);
}

// Complex numbers and vectors: equal when every component is.
template <class T>
void Push_equality(expr_type* e, bool want_equal, void (*eval)(expr_type*), T (*pop)()) {
  // These types have no order, only equality, so the caller passes the wanted outcome as a flag
  // instead of a distance from an equal kind.
  eval(e->binary.left);
  eval(e->binary.right);
  T right = pop();
  T left = pop();
  Push_boolean_operand((left == right) == want_equal);
}

// Whether an object is of a class (or derives from it, or implements it); a nil object is.
void Push_type_query(expr_type* e) {
  Eval_struct(e->type_op.operand);
  int32_t m = Pop_memref_operand();
  // The test for 0 comes first so that the class of a nil object is never looked up.
  Push_boolean_operand(m == 0 || Member_class(Get_memref_type(m, 1), e->type_op.type));
}

// What Eval_shared_kinds needs to handle booleans: the evaluator to call again for an
// element_expr, the load that replaces an address on the stack with its value, and the two array
// kinds that are read through their address.
const value_kinds_type kBooleanKinds = {Eval_boolean, Load_boolean_operand, boolean_array_deref,
                                        boolean_array_subrange};

}  // namespace

// Leaves the value of the expression as one boolean on the operand stack. Operands are evaluated
// by the evaluator of their own type, and nested logic comes back here.
void Eval_boolean(expr_type* e) {
  Require_operand(e);
  // The shortcut is tried before the switch and bypasses it for expressions that Is_direct_boolean
  // accepts. With direct_evaluation off, those expressions go through the switch like any other.
  if (direct_evaluation && Is_direct_boolean(e)) return Push_boolean_operand(Value_boolean(e));
  switch (e->kind) {
    case not_op:
      Eval_boolean(e->unary.operand);
      return Push_boolean_operand(!Pop_boolean_operand());
    // The flag is the left value that settles the result: false for "and", true for "or".
    case and_op: return Push_short_circuit(e, false);
    case or_op: return Push_short_circuit(e, true);
    case and_if_op: return Push_full_logic(e, true);
    case or_if_op: return Push_full_logic(e, false);
    // Booleans and chars have just the equal and not-equal kinds; the numeric families below add
    // the four orderings.
    case boolean_equal:
    case boolean_not_equal: return Push_comparison(e, boolean_equal, Eval_boolean, Pop_boolean_operand);
    case char_equal:
    case char_not_equal: return Push_comparison(e, char_equal, Eval_char, Pop_char_operand);
    // All six kinds share one call, and Push_comparison recovers the operator from the kind's
    // distance to byte_equal.
    case byte_equal:
    case byte_not_equal:
    case byte_less_than:
    case byte_greater_than:
    case byte_less_equal:
    case byte_greater_equal: return Push_comparison(e, byte_equal, Eval_byte, Pop_byte_operand);
    case short_equal:
    case short_not_equal:
    case short_less_than:
    case short_greater_than:
    case short_less_equal:
    case short_greater_equal: return Push_comparison(e, short_equal, Eval_short, Pop_short_operand);
    case integer_equal:
    case integer_not_equal:
    case integer_less_than:
    case integer_greater_than:
    case integer_less_equal:
    case integer_greater_equal: return Push_comparison(e, integer_equal, Eval_integer, Pop_integer_operand);
    case long_equal:
    case long_not_equal:
    case long_less_than:
    case long_greater_than:
    case long_less_equal:
    case long_greater_equal: return Push_comparison(e, long_equal, Eval_long, Pop_long_operand);
    case scalar_equal:
    case scalar_not_equal:
    case scalar_less_than:
    case scalar_greater_than:
    case scalar_less_equal:
    case scalar_greater_equal: return Push_comparison(e, scalar_equal, Eval_scalar, Pop_scalar_operand);
    case double_equal:
    case double_not_equal:
    case double_less_than:
    case double_greater_than:
    case double_less_equal:
    case double_greater_equal: return Push_comparison(e, double_equal, Eval_double, Pop_double_operand);
    case complex_equal: return Push_equality(e, true, Eval_complex, Pop_complex_operand);
    case complex_not_equal: return Push_equality(e, false, Eval_complex, Pop_complex_operand);
    case vector_equal: return Push_equality(e, true, Eval_vector, Pop_vector_operand);
    case vector_not_equal: return Push_equality(e, false, Eval_vector, Pop_vector_operand);
    case array_ptr_equal: return Push_array_identity(e, true);
    case array_ptr_not_equal: return Push_array_identity(e, false);
    case struct_ptr_equal: return Push_struct_identity(e, true);
    case struct_ptr_not_equal: return Push_struct_identity(e, false);
    case proto_equal: return Push_proto_identity(e, true);
    case proto_not_equal: return Push_proto_identity(e, false);
    case reference_equal: return Push_reference_identity(e, true);
    case reference_not_equal: return Push_reference_identity(e, false);
    case type_query: return Push_type_query(e);
    case true_val: return Push_boolean_operand(true);
    case false_val: return Push_boolean_operand(false);
    // Variables, boolean array elements, calls and dereferences are handled there; a kind that it
    // does not know either ends in Bad_case.
    default: return Eval_shared_kinds(e, kBooleanKinds);
  }
}
