// The math and bit natives. Every result is computed in single precision except the arc functions, which
// work in double; none of them fails on its own (NaN and infinities are pushed as they come).
#include "natives/exec_native_math.h"

#include <cmath>
#include <complex>
#include <limits>

#include "foundation/noise.h"
#include "foundation/vector.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"

namespace {

float Scalar_param() {
  // The counter names the frame slot to read, starting at 1, and the read moves it on; a caller
  // with one parameter has no further use for it.
  long counter = 1;
  return Get_scalar_param(&counter);
}

// The two scalars of a question of two scalars.
void Two_scalar_params(float* s, float* t) {
  // Both reads share one counter, so their order decides which parameter lands in s. They stay
  // separate statements because C++ does not fix the order in which the arguments of one call are
  // evaluated.
  long counter = 1;
  *s = Get_scalar_param(&counter);
  *t = Get_scalar_param(&counter);
}

vector_type Vector_param() {
  long counter = 1;
  return Get_vector_param(&counter);
}

int32_t Integer_param() {
  long counter = 1;
  return Get_integer_param(&counter);
}

void Two_integer_params(int32_t* a, int32_t* b) {
  long counter = 1;
  *a = Get_integer_param(&counter);
  *b = Get_integer_param(&counter);
}

std::complex<float> Complex_param() {
  long counter = 1;
  return Get_complex_param(&counter);
}

// The 32-bit pattern of an integer, and back; a shift count keeps its low five bits.
uint32_t Bits(int32_t a) { return static_cast<uint32_t>(a); }
int32_t From_bits(uint32_t bits) { return static_cast<int32_t>(bits); }
// Shifting a 32-bit value by 32 or more is undefined in C++, hence the mask: a count of 33 shifts
// by 1, and -1 shifts by 31.
uint32_t Shift_count(int32_t n) { return Bits(n) & 31u; }

float Arc_degrees(double radians) { return static_cast<float>(radians * radians_to_degrees); }

}  // namespace

int32_t Trunc_to_integer(float value) {
  // Exactly the floats in [-2^31, 2^31) convert; everything else is the most negative integer.
  constexpr float kLimit = 2147483648.0f;
  // The test is written as a negated range so that NaN, which fails both comparisons, is caught
  // too. The upper bound is exclusive because 2^31 itself has no int32_t value and casting it
  // would be undefined.
  if (!(value >= -kLimit && value < kLimit)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t Round_to_integer(float value) {
  // 2.5 becomes 3.0 and gives 3; -2.5 becomes -3.0 and gives -3. Zero and NaN pass both tests by
  // and reach the plain truncation, where NaN gives the most negative integer.
  if (value > 0.0f) return Trunc_to_integer(value + 0.5f);
  if (value < 0.0f) return Trunc_to_integer(value - 0.5f);
  return Trunc_to_integer(value);
}

void Native_sin() { Push_scalar_operand(std::sin(Scalar_param() * degrees_to_radians)); }
void Native_cos() { Push_scalar_operand(std::cos(Scalar_param() * degrees_to_radians)); }
void Native_tan() { Push_scalar_operand(std::tan(Scalar_param() * degrees_to_radians)); }
// An argument outside [-1, 1] gives NaN, here and in Native_acos.
void Native_asin() { Push_scalar_operand(Arc_degrees(std::asin(double(Scalar_param())))); }
void Native_acos() { Push_scalar_operand(Arc_degrees(std::acos(double(Scalar_param())))); }
void Native_atan() { Push_scalar_operand(Arc_degrees(std::atan(double(Scalar_param())))); }
// Zero gives minus infinity and a negative argument NaN.
void Native_ln() { Push_scalar_operand(std::log(Scalar_param())); }
void Native_exp() { Push_scalar_operand(std::exp(Scalar_param())); }
void Native_noise1() { Push_scalar_operand(Noise1(Scalar_param())); }

void Native_noise2() {
  float s = 0, t = 0;
  Two_scalar_params(&s, &t);
  Push_scalar_operand(Noise2(s, t));
}

void Native_noise() { Push_scalar_operand(Noise3(Vector_param())); }
void Native_vnoise1() { Push_vector_operand(Noise_vector1(Scalar_param())); }

void Native_vnoise2() {
  float s = 0, t = 0;
  Two_scalar_params(&s, &t);
  Push_vector_operand(Noise_vector2(s, t));
}

void Native_vnoise() { Push_vector_operand(Noise_vector3(Vector_param())); }
void Native_trunc() { Push_integer_operand(Trunc_to_integer(Scalar_param())); }
void Native_round() { Push_integer_operand(Round_to_integer(Scalar_param())); }
// Keeps the low eight bits, so 321 gives the character 65 and -1 gives the byte 255.
void Native_chr() { Push_char_operand(static_cast<char>(static_cast<uint8_t>(Bits(Integer_param()) & 0xFFu))); }

void Native_ord() {
  long counter = 1;
  // The cast fixes the sign whatever the platform's plain char is: byte 0xE9 gives -23, not 233.
  // Native_chr turns -23 back into the same byte.
  Push_integer_operand(static_cast<signed char>(Get_char_param(&counter)));
}

void Native_real() { Push_scalar_operand(Complex_param().real()); }
void Native_imag() { Push_scalar_operand(Complex_param().imag()); }

void Native_bit_and() {
  int32_t a = 0, b = 0;
  Two_integer_params(&a, &b);
  Push_integer_operand(a & b);
}

void Native_bit_or() {
  int32_t a = 0, b = 0;
  Two_integer_params(&a, &b);
  Push_integer_operand(a | b);
}

void Native_bit_not() { Push_integer_operand(From_bits(~Bits(Integer_param()))); }

void Native_bit_xor() {
  int32_t a = 0, b = 0;
  Two_integer_params(&a, &b);
  Push_integer_operand(a ^ b);
}

void Native_bit_shr() {
  int32_t a = 0, n = 0;
  Two_integer_params(&a, &n);
  // Copies of the sign bit come in from the left: -8 by 1 gives -4, where Native_bit_ushr gives
  // 2147483644.
  Push_integer_operand(a >> Shift_count(n));  // arithmetic: C++20 defines it for negative a
}

void Native_bit_shl() {
  int32_t a = 0, n = 0;
  Two_integer_params(&a, &n);
  // Shifting the unsigned pattern drops the bits that leave at the top and may set the sign bit: 1
  // by 31 gives -2147483648, and 1 by 32 gives 1 again.
  Push_integer_operand(From_bits(Bits(a) << Shift_count(n)));
}

void Native_bit_ushr() {
  int32_t a = 0, n = 0;
  Two_integer_params(&a, &n);
  // Zeros come in from the left, so -1 by 28 gives 15; with a count of 0 a negative number stays
  // negative.
  Push_integer_operand(From_bits(Bits(a) >> Shift_count(n)));
}
