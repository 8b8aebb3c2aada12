// Vector functions with contracts of their own: projections, snapping, normalising and binormals.
#include "foundation/vector.h"

#include <algorithm>

namespace {

// Projections onto a vector whose squared length is at most this are skipped.
constexpr float kParallelLimit = 1e-6f;

// Normal_to_binormal's threshold on the normal's components.
constexpr float kBinormalLimit = 1e-6f;

// The upper limit is applied last and wins when the limits are crossed: value 3 with low 5 and
// high 2 becomes 5, then 2.
double Clamp(double value, double low, double high) { return std::min(high, std::max(low, value)); }

}  // namespace

void Init_vectors() {}

vector_type Reverse_vector(vector_type v) { return -v; }

vector_type Vector_away(vector_type v, vector_type w) { return Dot_product(v, w) > 0.0f ? -v : v; }

vector_type Vector_towards(vector_type v, vector_type w) { return Dot_product(v, w) < 0.0f ? -v : v; }

double Snap(double value, double step) {
  if (step == 0.0) return value;
  // Rounds to the nearest multiple, with halves going up for negative values too: with step 2, 5
  // gives floor(3.0) and so 6, while -5 gives floor(-2.0) and so -4.
  return step * std::floor(value / step + 0.5);
}

vector_type Vector_snap(vector_type v, vector_type step) {
  return {float(Snap(v.x, step.x)), float(Snap(v.y, step.y)), float(Snap(v.z, step.z))};
}

vector_type Vector_clamp(vector_type v, vector_type low, vector_type high) {
  return {float(Clamp(v.x, low.x, high.x)), float(Clamp(v.y, low.y, high.y)), float(Clamp(v.z, low.z, high.z))};
}

vector_type Parallel(vector_type v, vector_type w) {
  float length_squared = Dot_product(w, w);
  // The negated test also catches a not-a-number length, which would pass a plain <= check and
  // reach the division.
  if (!(length_squared > kParallelLimit)) return v;
  // Dividing by the squared length means w need not be unit length: v = (3, 4, 0) and w = (2, 0,
  // 0) give 6 / 4 = 1.5, hence (3, 0, 0).
  return w * (Dot_product(v, w) / length_squared);
}

vector_type Perpendicular(vector_type v, vector_type w) { return v - Parallel(v, w); }

float Determinant(vector_type a, vector_type b, vector_type c) { return Dot_product(a, Cross_product(b, c)); }

vector2_type Difference2(vector2_type a, vector2_type b) { return {a.x - b.x, a.y - b.y}; }

vector2_type Scale2(vector2_type v, float s) { return {v.x * s, v.y * s}; }

float Dot_product2(vector2_type a, vector2_type b) { return a.x * b.x + a.y * b.y; }

float Cross_product2(vector2_type a, vector2_type b) { return a.x * b.y - a.y * b.x; }

float Vector_length2(vector2_type v) { return std::sqrt(v.x * v.x + v.y * v.y); }

vector2_type Normalize2(vector2_type v) {
  float length = Vector_length2(v);
  if (length == 0.0f) return v;
  return {v.x / length, v.y / length};
}

vector_type Normalize(vector_type v) {
  float length_squared = Dot_product(v, v);
  // Squaring overflows a float once a component passes about 1.8e19, although the vector is still
  // finite. Dividing by the longest component brings the squared length to between about 1 and 3.
  if (std::isinf(length_squared)) {  // too long to square: shorten it first
    float longest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (std::isfinite(longest)) {
      v = v * (1.0f / longest);
      length_squared = Dot_product(v, v);
    }
  }
  if (length_squared > 0.0f) return v * (1.0f / std::sqrt(length_squared));
  return z_vector;
}

ray_type To_ray(const vector_type* origin, const vector_type* direction) { return {*origin, *direction}; }

binormal_type Normal_to_binormal(vector_type n) {
  vector_type u = x_vector;
  // The starting axis must not be parallel to n, or nothing would be left of it: x serves unless n
  // lies along x, then y does. For n = (0, 0, 2), u is (1, 0, 0) and v is (0, -2, 0).
  if (std::fabs(n.y) > kBinormalLimit || std::fabs(n.z) > kBinormalLimit)
    u = Perpendicular(x_vector, n);
  else if (std::fabs(n.x) > kBinormalLimit)
    u = Perpendicular(y_vector, n);
  return {u, Cross_product(u, n)};
}

vector_type Binormal_to_normal(binormal_type b) {
  vector_type n = Cross_product(b.u, b.v);
  NormalizeInPlace(&n);
  return n;
}
