// The bicubic patch native: a bicubic Hermite patch (a 4 × 4 geometry array of corner points, tangents and
// twists) sampled on a regular grid into a mesh of quads.
//
// Sample grids hold nw + 1 rows of nu + 1 vectors: entry a (nu + 1) + b samples s = a / nw along the
// geometry's second index and t = b / nu along its first, for step counts nu and nw.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// What one sample of a patch costs: its vertex, two edges and a face in the model, and what the renderers
// keep for them while they draw the patch. A patch may have as many samples as the memory budget pays for.
constexpr int64_t kPatchSampleBytes = 2560;

// The most samples a patch may have.
int64_t Max_patch_samples();

// A vector cubic c0 + c1 x + c2 x² + c3 x³.
struct vcubic_type {
  vector_type c[4];
};

// The Hermite cubic from p0 with tangent t0 to p1 with tangent t1.
vcubic_type get_hermite_vcubic(vector_type p0, vector_type t0, vector_type p1, vector_type t1);

// Its value at x, and its derivative (a quadratic: c3 zero).
vector_type vpolynomial_get_value(const vcubic_type& cubic, float x);
vcubic_type vpolynomial_get_derivative(const vcubic_type& cubic);

// The values at x = i / n for i = 0..n, stored at out[i × stride]; nothing when n ≤ 0.
void vpolynomial_get_values(const vcubic_type& cubic, int32_t n, vector_type* out, int64_t stride);

// "bicubic_patch": u step count, w step count (0: 8 each; negative stops the run), geometry (16 vectors),
// smooth, closed, texture mapping, texture start, texture end.
void Exec_bicubic_patch();
