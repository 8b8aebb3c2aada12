// The scalar, double and complex evaluators: floating-point arithmetic, exponents, conversions, literals.
#include <cmath>
#include <complex>
#include <cstdint>

#include "foundation/vector.h"
#include "interpreter/direct_values.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/loads_stores.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"

namespace {

using complex_type = std::complex<float>;

// A negative base has a real power only for a whole exponent; any other exponent stops the run.
float Scalar_power(float base, float exponent) {
  // Written as a negated equality so that a NaN exponent also stops the run: NaN equals nothing,
  // its own floor included. A base of -8 with exponent 0.5 stops, while -2 with exponent 3 goes on
  // and gives -8.
  if (base < 0.0f && !(std::floor(exponent) == exponent)) {
    Runtime_error("Cannot take roots of negative numbers.");
  }
  // The power is taken in double and rounded to float once, at the end.
  return float(std::pow(double(base), double(exponent)));
}

// The left operand is evaluated first, so the right one lies on top of the stack and must be
// popped first; swapping the pops would reverse subtraction, division and powers.
void Push_scalar_binary(expr_type* e) {
  Eval_scalar(e->binary.left);
  Eval_scalar(e->binary.right);
  float right = Pop_scalar_operand();
  float left = Pop_scalar_operand();
  // Exponents leave here because Real_arithmetic has no case for them. The other kinds become an
  // operation by their distance from scalar_add, so the expression kinds must keep the order of
  // real_arithmetic_type.
  if (e->kind == scalar_exponent) return Push_scalar_operand(Scalar_power(left, right));
  Push_scalar_operand(Real_arithmetic(real_arithmetic_type(e->kind - scalar_add), left, right));
}

// Works as Push_scalar_binary does, but the power goes straight to std::pow: a negative base with
// a fractional exponent yields NaN and the run continues.
void Push_double_binary(expr_type* e) {
  Eval_double(e->binary.left);
  Eval_double(e->binary.right);
  double right = Pop_double_operand();
  double left = Pop_double_operand();
  if (e->kind == double_exponent) return Push_double_operand(std::pow(left, right));
  Push_double_operand(Real_arithmetic(real_arithmetic_type(e->kind - double_add), left, right));
}

// The usual complex arithmetic in single precision; a zero divisor is not tested.
complex_type Complex_arithmetic(real_arithmetic_type op, complex_type l, complex_type r) {
  float a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
  switch (op) {
    case real_add: return {a + c, b + d};
    case real_subtract: return {a - c, b - d};
    case real_multiply: return {a * c - b * d, a * d + b * c};
    // Multiplies by the conjugate of the divisor and divides by its squared length: (1+2i)/(3+4i)
    // has norm 25 and gives 11/25 and 2/25, that is 0.44+0.08i.
    case real_divide: {
      float norm = c * c + d * d;
      return {(a * c + b * d) / norm, (b * c - a * d) / norm};
    }
  }
  return {};
}

// Eval_complex sends only the four kinds from complex_add to complex_divide, so the difference of
// kinds is always a case of Complex_arithmetic.
void Push_complex_binary(expr_type* e) {
  Eval_complex(e->binary.left);
  Eval_complex(e->binary.right);
  complex_type right = Pop_complex_operand();
  complex_type left = Pop_complex_operand();
  Push_complex_operand(Complex_arithmetic(real_arithmetic_type(e->kind - complex_add), left, right));
}

// Takes two vectors off the stack and leaves a single scalar, which is why Eval_scalar handles
// this kind and not Eval_vector.
void Push_dot_product(expr_type* e) {
  Eval_vector(e->binary.left);
  Eval_vector(e->binary.right);
  vector_type right = Pop_vector_operand();
  vector_type left = Pop_vector_operand();
  Push_scalar_operand(Dot_product(left, right));
}

// The last two entries have the same type, so the compiler does not notice if the element kind and
// the subrange kind are swapped.
const value_kinds_type kScalarKinds = {Eval_scalar, Load_scalar_operand, scalar_array_deref,
                                       scalar_array_subrange};
const value_kinds_type kDoubleKinds = {Eval_double, Load_double_operand, double_array_deref,
                                       double_array_subrange};
const value_kinds_type kComplexKinds = {Eval_complex, Load_complex_operand, complex_array_deref,
                                        complex_array_subrange};

}  // namespace

// Leaves exactly one scalar on the operand stack; the callers that pop it, and complex_pair and
// vector_triplet, which leave it there, rely on this.
void Eval_scalar(expr_type* e) {
  Require_operand(e);
  // Expressions that Is_direct_scalar accepts are computed by Value_scalar without walking the
  // switch; the result is still pushed, so callers see no difference.
  if (direct_evaluation && Is_direct_scalar(e)) return Push_scalar_operand(Value_scalar(e));
  switch (e->kind) {
    case scalar_negate:
      Eval_scalar(e->unary.operand);
      return Push_scalar_operand(-Pop_scalar_operand());
    // A float holds whole numbers exactly only up to 2^24, so 16777217 becomes 16777216.
    case integer_to_scalar:
      Eval_integer(e->unary.operand);
      return Push_scalar_operand(float(Pop_integer_operand()));
    case long_to_scalar:
      Eval_long(e->unary.operand);
      return Push_scalar_operand(float(Pop_long_operand()));
    case vector_x:
    case vector_y:
    case vector_z:  // through the vector's address
      // Eval_addr leaves the component's address on the stack, and the load then replaces it by
      // the float stored there.
      Eval_addr(e);
      return Load_scalar_operand();
    case scalar_add:
    case scalar_subtract:
    case scalar_multiply:
    case scalar_divide:
    case scalar_exponent: return Push_scalar_binary(e);
    case dot_product: return Push_dot_product(e);
    case scalar_lit: return Push_scalar_operand(e->scalar_value);
    default: return Eval_shared_kinds(e, kScalarKinds);
  }
}

void Eval_double(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case double_negate:
      Eval_double(e->unary.operand);
      return Push_double_operand(-Pop_double_operand());
    // Exact up to 2^53 in magnitude; larger values may be rounded.
    case long_to_double:
      Eval_long(e->unary.operand);
      return Push_double_operand(double(Pop_long_operand()));
    // Widening is exact but restores no digits: a scalar 0.1 becomes about 0.10000000149.
    case scalar_to_double:
      Eval_scalar(e->unary.operand);
      return Push_double_operand(double(Pop_scalar_operand()));
    case double_add:
    case double_subtract:
    case double_multiply:
    case double_divide:
    case double_exponent: return Push_double_binary(e);
    case double_lit: return Push_double_operand(e->double_value);
    default: return Eval_shared_kinds(e, kDoubleKinds);
  }
}

void Eval_complex(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case complex_negate: {
      Eval_complex(e->unary.operand);
      complex_type value = Pop_complex_operand();
      return Push_complex_operand({-value.real(), -value.imag()});
    }
    case scalar_to_complex:
      Eval_scalar(e->unary.operand);
      return Push_complex_operand({Pop_scalar_operand(), 0.0f});
    case complex_add:
    case complex_subtract:
    case complex_multiply:
    case complex_divide: return Push_complex_binary(e);
    // The order matters: the first part must lie below the second, as in a complex value pushed
    // whole.
    case complex_pair:
      Eval_scalar(e->tuple.first);  // the two parts stay on the operand stack as the complex value
      return Eval_scalar(e->tuple.second);
    case complex_lit: return Push_complex_operand({e->complex_value.real, e->complex_value.imaginary});
    default: return Eval_shared_kinds(e, kComplexKinds);
  }
}
