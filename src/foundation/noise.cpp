// Value noise: a hash of the integer lattice over a table of primes, interpolated linearly.
//
// Lattice arithmetic is signed 32-bit and wraps on overflow (done in unsigned arithmetic so that it is
// defined); mod is the remainder of truncating division. A negative lattice coordinate n is first
// replaced by primes[(-n) mod 64]. Every lattice value is |f / d| for a remainder f of a division by d,
// so it lies in [0, 1).
#include "foundation/noise.h"

#include <cmath>
#include <limits>

const int32_t primes[kNoisePrimeCount] = {
    93199,  212441, 138403, 96289,  120677, 139921, 163853, 55117,  261439, 15823,  97151,  203207, 192233,
    178877, 142537, 204521, 212411, 200201, 187987, 176089, 163853, 151729, 139921, 139921, 128203, 116471,
    104759, 93199,  81839,  70667,  59377,  48623,  54601,  66923,  79379,  92033,  104743, 117779, 130687,
    143879, 157133, 170689, 184043, 197507, 210961, 224743, 238657, 143879, 43913,  55949,  68219,  80657,
    106243, 132257, 145459, 172169, 198839, 226267, 240139, 253823, 274583, 198437, 96857,  171233,
};

namespace {

int32_t Wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

int32_t Wrap_multiply(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// The table entry at a non-negative value mod 64.
int32_t Prime_at(uint32_t value) { return primes[value % kNoisePrimeCount]; }

// A lattice coordinate as the hash uses it: a negative n is replaced by primes[(-n) mod 64] (-n wraps, so
// INT32_MIN takes entry 0).
int32_t Lattice_coordinate(int32_t n) {
  if (n >= 0) return n;
  return Prime_at(0u - uint32_t(n));
}

// The inputs of one lattice point's hash: remainders of (offset + factor·previous) mod divisor, starting
// from start.
struct LatticeHash {
  int32_t start;    // the lattice coordinate that starts the chain
  int32_t factor;   // multiplies the previous term
  int32_t offset;   // added to each product
  int32_t divisor;  // the modulus, a prime
};

LatticeHash Hash1(int32_t n) {
  int32_t i = Lattice_coordinate(n);
  int32_t b = Prime_at(i);
  int32_t c = Prime_at(b);
  return {i, b, c, Prime_at(c)};
}

LatticeHash Hash2(int32_t n, int32_t m) {
  int32_t i = Lattice_coordinate(n);
  int32_t b = Prime_at(i);
  return {i, b, Prime_at(b), Prime_at(Lattice_coordinate(m))};
}

LatticeHash Hash3(int32_t n, int32_t m, int32_t l) {
  int32_t i = Lattice_coordinate(n);
  return {i, Prime_at(i), Prime_at(Lattice_coordinate(m)), Prime_at(Lattice_coordinate(l))};
}

int32_t Next_term(const LatticeHash& h, int32_t previous) {
  return Wrap_add(h.offset, Wrap_multiply(h.factor, previous)) % h.divisor;
}

float Fraction(int32_t remainder, int32_t divisor) { return float(std::fabs(double(remainder) / double(divisor))); }

float Scalar_value(const LatticeHash& h) { return Fraction(Next_term(h, h.start), h.divisor); }

vector_type Vector_value(const LatticeHash& h) {
  int32_t e1 = Next_term(h, h.start);
  int32_t e2 = Next_term(h, e1);
  int32_t e3 = Next_term(h, e2);
  return {Fraction(e1, h.divisor), Fraction(e2, h.divisor), Fraction(e3, h.divisor)};
}

// float to int32, truncating toward zero; not-a-number and values outside int32 give INT32_MIN, as the
// processor's own conversion does.
int32_t Truncate(float x) {
  if (x >= -2147483648.0f && x < 2147483648.0f) return int32_t(x);
  return std::numeric_limits<int32_t>::min();
}

// The lattice cell around a coordinate and the interpolation weights of its two ends.
struct Cell {
  int32_t low;    // the lower lattice point
  int32_t high;   // the upper lattice point, low + 1 (the same point where the coordinate is out of range)
  float w_low;    // high - x, the weight of the lower point
  float w_high;   // x - low, the weight of the upper point
};

// For x ≥ 0 the cell is [trunc(x), trunc(x) + 1], for x < 0 [trunc(x) - 1, trunc(x)]. The upper end is
// counted from the lower in integers, and the weights come from the fraction of x, which a float holds
// exactly: taking an end from x ± 1 in float would make a cell two wide where that sum rounds to another
// integer (next to an integer, and beyond 2^24 where not every integer is a float), and the noise could
// leave [0, 1) there. Where the ends are floats, these are the weights high - x and x - low.
Cell Cell_of(float x) {
  constexpr int32_t kOut = std::numeric_limits<int32_t>::min();
  const float whole = std::trunc(x);
  if (x >= 0.0f) {
    int32_t low = Truncate(x);
    float w_high = x - whole;
    return {low, low == kOut ? low : low + 1, 1.0f - w_high, w_high};
  }
  int32_t high = Truncate(x);
  float w_low = whole - x;
  return {high == kOut ? high : high - 1, high, w_low, 1.0f - w_low};
}

template <typename Value>
Value Lerp(const Cell& cell, Value at_low, Value at_high) {
  return at_low * cell.w_low + at_high * cell.w_high;
}

// Interpolation over a cell of up to three coordinates, along x first, then y, then z. at(i, j, k) is the
// lattice value of a corner.
template <typename Value, typename At>
Value Along_x(const Cell& cx, int32_t j, int32_t k, const At& at) {
  return Lerp<Value>(cx, at(cx.low, j, k), at(cx.high, j, k));
}

template <typename Value, typename At>
Value Along_y(const Cell& cx, const Cell& cy, int32_t k, const At& at) {
  return Lerp<Value>(cy, Along_x<Value>(cx, cy.low, k, at), Along_x<Value>(cx, cy.high, k, at));
}

template <typename Value, typename At>
Value Along_z(const Cell& cx, const Cell& cy, const Cell& cz, const At& at) {
  return Lerp<Value>(cz, Along_y<Value>(cx, cy, cz.low, at), Along_y<Value>(cx, cy, cz.high, at));
}

// Noise of one, two or three coordinates whose lattice values come from Value_of.
template <typename Value, Value (*Value_of)(const LatticeHash&)>
Value Noise_of_one(float x) {
  auto at = [](int32_t i, int32_t, int32_t) { return Value_of(Hash1(i)); };
  return Along_x<Value>(Cell_of(x), 0, 0, at);
}

template <typename Value, Value (*Value_of)(const LatticeHash&)>
Value Noise_of_two(float x, float y) {
  auto at = [](int32_t i, int32_t j, int32_t) { return Value_of(Hash2(i, j)); };
  return Along_y<Value>(Cell_of(x), Cell_of(y), 0, at);
}

template <typename Value, Value (*Value_of)(const LatticeHash&)>
Value Noise_of_three(vector_type p) {
  auto at = [](int32_t i, int32_t j, int32_t k) { return Value_of(Hash3(i, j, k)); };
  return Along_z<Value>(Cell_of(p.x), Cell_of(p.y), Cell_of(p.z), at);
}

}  // namespace

float Integer_to_random1(int32_t n) { return Scalar_value(Hash1(n)); }

vector_type Integer_to_random_vector1(int32_t n) { return Vector_value(Hash1(n)); }

float Noise1(float x) { return Noise_of_one<float, Scalar_value>(x); }

float Noise2(float x, float y) { return Noise_of_two<float, Scalar_value>(x, y); }

float Noise3(vector_type p) { return Noise_of_three<float, Scalar_value>(p); }

vector_type Noise_vector1(float x) { return Noise_of_one<vector_type, Vector_value>(x); }

vector_type Noise_vector2(float x, float y) { return Noise_of_two<vector_type, Vector_value>(x, y); }

vector_type Noise_vector3(vector_type p) { return Noise_of_three<vector_type, Vector_value>(p); }
