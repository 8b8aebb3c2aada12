// The vector evaluator: vector arithmetic, products, projections, triplets and literals.
#include "foundation/vector.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/loads_stores.h"
#include "interpreter/operand_stack.h"

namespace {

// Multiplication and division work component by component, and division does not test for zero: a
// zero component in b gives an infinity or NaN in that component alone.
vector_type Vector_vector_operation(expr_kind_type kind, vector_type a, vector_type b) {
  switch (kind) {
    case vector_add: return a + b;
    case vector_subtract: return a - b;
    case vector_vector_multiply: return {a.x * b.x, a.y * b.y, a.z * b.z};
    case vector_vector_divide: return {a.x / b.x, a.y / b.y, a.z / b.z};
    case cross_product: return Cross_product(a, b);
    case vector_parallel: return Parallel(a, b);
    case vector_perpendicular: return Perpendicular(a, b);
    default: break;
  }
  // Not reached from Eval_vector, which passes on only the seven kinds listed above.
  return a;
}

// The right vector is on top and is popped first; the order counts for subtraction, division and
// the cross product, whose sign flips when its operands are exchanged.
void Push_vector_vector(expr_type* e) {
  Eval_vector(e->binary.left);
  Eval_vector(e->binary.right);
  vector_type right = Pop_vector_operand();
  vector_type left = Pop_vector_operand();
  Push_vector_operand(Vector_vector_operation(e->kind, left, right));
}

// A vector times, or divided by, a scalar; division multiplies by the reciprocal of a nonzero divisor.
void Push_vector_scalar(expr_type* e) {
  // The vector is always the left operand and the scalar the right, so the scalar is popped first.
  Eval_vector(e->binary.left);
  Eval_scalar(e->binary.right);
  float s = Pop_scalar_operand();
  vector_type v = Pop_vector_operand();
  if (e->kind == vector_scalar_divide) {
    Check_divisor(s == 0.0f);
    // Dividing (6, 3, 0) by 2 makes s 0.5 and the result (3, 1.5, 0). The reciprocal is itself
    // rounded, so a component may differ in its last bit from a direct division.
    s = 1.0f / s;
  }
  Push_vector_operand(v * s);
}

const value_kinds_type kVectorKinds = {Eval_vector, Load_vector_operand, vector_array_deref,
                                       vector_array_subrange};

}  // namespace

// Leaves one whole vector on the operand stack, whichever case runs.
void Eval_vector(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case vector_negate:
      Eval_vector(e->unary.operand);
      return Push_vector_operand(-Pop_vector_operand());
    case vector_add:
    case vector_subtract:
    case vector_vector_multiply:
    case vector_vector_divide:
    case cross_product:
    case vector_parallel:
    case vector_perpendicular: return Push_vector_vector(e);
    case vector_scalar_multiply:
    case vector_scalar_divide: return Push_vector_scalar(e);
    case vector_triplet:  // the three components stay on the operand stack as the vector
      // Evaluated in component order, x lowest on the stack, so that Pop_vector_operand can take
      // the three scalars as one vector.
      Eval_scalar(e->tuple.first);
      Eval_scalar(e->tuple.second);
      return Eval_scalar(e->tuple.third);
    case vector_lit: return Push_vector_operand({e->vector_value.x, e->vector_value.y, e->vector_value.z});
    default: return Eval_shared_kinds(e, kVectorKinds);
  }
}
