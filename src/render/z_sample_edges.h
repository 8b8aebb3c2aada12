// Exact crossings of polygon edges with the sample rows, shared by the z scan converter and the software
// rasteriser's fillers, so that both follow one fill rule.
//
// Screen positions are snapped to 1/256 pixel (and held within +-2^20 pixels); from there on an edge's column
// on each sample row, the floor of its x there, is stepped in integers without rounding. Two polygons that
// share an edge or a vertex therefore see the same columns on it, and a sample exactly on a shared edge or
// vertex goes to exactly one of them: each polygon takes the samples with L < x <= R on a row, L and R its edges'
// x there.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Subpixels per pixel of the snapped positions.
constexpr int64_t kSubpixels = 256;

// The largest distance in pixels a snapped position keeps from the origin.
constexpr double kSnapReach = 1048576.0;

// A coordinate in subpixels, to the nearest (not-a-number gives 0).
inline int64_t Subpixel(float coordinate) {
  double c = double(coordinate);
  if (!(c == c)) return 0;
  // Exact in double (a float times 256, plus a half), so this rounds as llround does, without the call.
  double s = std::clamp(c, -kSnapReach, kSnapReach) * double(kSubpixels);
  return static_cast<int64_t>(s < 0.0 ? s - 0.5 : s + 0.5);
}

// floor(n / d) for d > 0.
inline int64_t Floor_div(int64_t n, int64_t d) {
  int64_t q = n / d;
  return q - (n % d < 0 ? 1 : 0);
}

// floor(n / d) for d > 0 and |n / d| < 2^40, with n - floor(n / d) * d in *remainder: estimated in double and
// corrected, which is much faster than a 64-bit integer division.
inline int64_t Floor_quotient(int64_t n, int64_t d, int64_t* remainder) {
  int64_t q = static_cast<int64_t>(double(n) / double(d));
  int64_t r = n - q * d;
  while (r < 0) r += d, q--;
  while (r >= d) r -= d, q++;
  *remainder = r;
  return q;
}

// The first whole pixel at or after a coordinate in subpixels, and the last at or before it.
inline int64_t Ceil_pixel(int64_t subpixels) { return -Floor_div(-subpixels, kSubpixels); }
inline int64_t Floor_pixel(int64_t subpixels) { return Floor_div(subpixels, kSubpixels); }

// An edge's column on the current sample row, and how it moves from one row to the next.
struct sample_edge_type {
  int64_t column;          // floor of the edge's x on the current row
  int64_t remainder;       // (x - column) * denominator, 0 <= remainder < denominator
  int64_t column_step;     // floor of the change of x per row
  int64_t remainder_step;  // the change's remainder over the denominator, 0 <= remainder_step < denominator
  int64_t denominator;     // kSubpixels * the edge's height in subpixels

  // Moves the edge down one row.
  void Step() {
    column += column_step;
    remainder += remainder_step;
    if (remainder >= denominator) {
      remainder -= denominator;
      column++;
    }
  }

  // Moves the edge down by rows rows.
  void Step(int64_t rows) {
    column += column_step * rows;
    remainder += remainder_step * rows;
    column += remainder / denominator;
    remainder %= denominator;
  }
};

// The edge from (ax, ay) to (bx, by) in subpixels, ay < by, placed on the sample row at y = row_y pixels.
// With ay == by (an edge without rows) it stays at column 0.
inline sample_edge_type Sample_edge(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t row_y) {
  sample_edge_type e{0, 0, 0, 0, 1};
  if (by <= ay) return e;
  int64_t dy = by - ay, dx = bx - ax;
  e.denominator = kSubpixels * dy;
  // x(row_y) in pixels = (ax * dy + (row_y * kSubpixels - ay) * dx) / (kSubpixels * dy)
  int64_t numerator = ax * dy + (row_y * kSubpixels - ay) * dx;
  e.column = Floor_quotient(numerator, e.denominator, &e.remainder);
  e.column_step = Floor_quotient(kSubpixels * dx, e.denominator, &e.remainder_step);
  return e;
}
