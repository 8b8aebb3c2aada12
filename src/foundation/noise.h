// Value noise: smooth pseudo-random scalars and vectors over 1, 2 or 3 coordinates.
//
// Applets see these exact values: the lattice hash (signed 32-bit arithmetic that wraps, over the table
// of primes) and the single-precision linear interpolation between lattice points are fixed.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// The number of entries of the primes table.
constexpr int kNoisePrimeCount = 64;

// The lattice hash's table of primes.
extern const int32_t primes[kNoisePrimeCount];

// The 1-D lattice value of n, in [0, 1).
float Integer_to_random1(int32_t n);

// The three 1-D lattice values of n, each in [0, 1).
vector_type Integer_to_random_vector1(int32_t n);

// Scalar noise in [0, 1) of one, two or three coordinates.
float Noise1(float x);
float Noise2(float x, float y);
float Noise3(vector_type p);

// Vector noise, each component in [0, 1), of one, two or three coordinates.
vector_type Noise_vector1(float x);
vector_type Noise_vector2(float x, float y);
vector_type Noise_vector3(vector_type p);
