// Test helpers for the geometry tests: printing, near-equality, frames and seeded random vectors and
// transformations.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>

#include "foundation/coord_axes.h"

inline std::ostream& operator<<(std::ostream& out, const vector_type& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& out, const trans_type& t) {
  return out << "{origin " << t.origin << " x " << t.x_axis << " y " << t.y_axis << " z " << t.z_axis << "}";
}

inline testing::AssertionResult Near(const vector_type& actual, const vector_type& expected, float tolerance) {
  vector_type d = actual - expected;
  if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline testing::AssertionResult Near(const trans_type& actual, const trans_type& expected, float tolerance) {
  for (auto part : {&trans_type::origin, &trans_type::x_axis, &trans_type::y_axis, &trans_type::z_axis})
    if (!Near(actual.*part, expected.*part, tolerance))
      return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
  return testing::AssertionSuccess();
}

// The frame of t, as Trans_to_axes builds it.
inline coord_axes_type Frame_of(const trans_type& t) {
  coord_axes_type axes;
  Trans_to_axes(&axes, &t);
  return axes;
}

// Seeded random geometry, so that a failing case can be repeated.
class RandomGeometry {
 public:
  explicit RandomGeometry(unsigned seed) : engine_(seed) {}

  float Value(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine_); }

  vector_type Vector(float range) { return {Value(-range, range), Value(-range, range), Value(-range, range)}; }

  // A transformation whose axes are far from singular: |determinant| of at least 0.1.
  trans_type Invertible_trans() {
    for (;;) {
      trans_type t{Vector(10), Vector(2), Vector(2), Vector(2)};
      if (std::fabs(Determinant(t.x_axis, t.y_axis, t.z_axis)) >= 0.1f) return t;
    }
  }

  // A transformation that scales and permutes the coordinate axes, so that every axis has a non-general code.
  trans_type Aligned_trans() {
    static const vector_type kUnits[3] = {x_vector, y_vector, z_vector};
    int order[3] = {0, 1, 2};
    std::shuffle(order, order + 3, engine_);
    auto scale = [this] { return Value(0.5f, 3.0f) * (Value(0, 1) < 0.5f ? -1.0f : 1.0f); };
    return {Vector(10), kUnits[order[0]] * scale(), kUnits[order[1]] * scale(), kUnits[order[2]] * scale()};
  }

 private:
  std::mt19937 engine_;
};
