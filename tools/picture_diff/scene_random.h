// The generator's random numbers: a seeded Mersenne twister read through fixed formulas, so that a seed gives
// the same scene with every standard library.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "foundation/vector.h"

namespace picture_diff {

class random_type {
 public:
  explicit random_type(uint32_t seed) : engine_(seed) {}

  // A number in [low, high).
  double Uniform(double low, double high) { return low + (high - low) * (engine_() >> 8) * (1.0 / 16777216.0); }

  // An integer in [low, high].
  int Integer(int low, int high) { return low + int(Uniform(0, 1) * (high - low + 1)); }

  // True with probability p.
  bool Chance(double p) { return Uniform(0, 1) < p; }

  // A unit vector in a uniformly random direction.
  vector_type Direction() {
    double z = Uniform(-1, 1), angle = Uniform(0, 2 * M_PI), r = std::sqrt(1 - z * z);
    return {float(r * std::cos(angle)), float(r * std::sin(angle)), float(z)};
  }

  // A point uniformly inside the ball of that radius around the origin.
  vector_type In_ball(double radius) { return Direction() * float(radius * std::cbrt(Uniform(0, 1))); }

  // One of the n entries of a table of weights, chosen in proportion to its weight.
  template <size_t N>
  int Weighted(const double (&weights)[N]) {
    double total = 0;
    for (double w : weights) total += w;
    double pick = Uniform(0, total);
    for (size_t i = 0; i < N; i++) {
      if (pick < weights[i]) return int(i);
      pick -= weights[i];
    }
    return int(N - 1);
  }

 private:
  std::mt19937 engine_;
};

}  // namespace picture_diff
