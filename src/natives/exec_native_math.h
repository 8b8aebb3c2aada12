// The math and bit natives: trigonometry in degrees, logarithm and exponential, value noise, rounding,
// character codes, complex parts and the bit operations on 32-bit integers. Each is a question: it reads its
// parameters from the call's frame and pushes one result.
#pragma once

#include <cstdint>

// A float as an integer: truncated toward zero, or the most negative integer when it does not fit (NaN
// included), as the processor's conversion gives it.
int32_t Trunc_to_integer(float value);

// Halves away from zero, in single precision: value + 0.5 (or - 0.5 when negative) truncated.
int32_t Round_to_integer(float value);

void Native_sin();
void Native_cos();
void Native_tan();
void Native_asin();
void Native_acos();
void Native_atan();
void Native_ln();
void Native_exp();
void Native_noise1();
void Native_noise2();
void Native_noise();
void Native_vnoise1();
void Native_vnoise2();
void Native_vnoise();
void Native_trunc();
void Native_round();
void Native_chr();
void Native_ord();
void Native_real();
void Native_imag();

// Shifts take the count modulo 32; "bit_ushr" shifts the 32-bit pattern as unsigned.
void Native_bit_and();
void Native_bit_or();
void Native_bit_not();
void Native_bit_xor();
void Native_bit_shr();
void Native_bit_shl();
void Native_bit_ushr();
