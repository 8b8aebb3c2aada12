// Triangle meshes for the fill-rule tests: vertices on a lattice of whole, half or eighth pixels, so that many
// lie exactly on sample positions and many edges run through them.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/vector.h"

namespace lattice {

// A columns x rows grid over the rectangle (h0, v0)-(h1, v1) snapped to the step, its inner points moved at
// random by whole steps (less than a quarter cell, so that every cell stays convex and no triangle folds over
// another), each cell cut along a random diagonal; depth 1.
inline std::vector<std::vector<vector_type>> Mesh(std::mt19937& rng, float step, float h0, float v0, float h1, float v1,
                                                  int columns, int rows) {
  auto snap = [step](float x) { return std::round(x / step) * step; };
  float cell = std::min((h1 - h0) / columns, (v1 - v0) / rows);
  int reach = std::max(0, int(std::ceil(cell / 4 / step)) - 1);
  std::uniform_int_distribution<int> nudge(-reach, reach);
  std::vector<std::vector<vector_type>> grid(columns + 1, std::vector<vector_type>(rows + 1));
  for (int i = 0; i <= columns; i++)
    for (int j = 0; j <= rows; j++) {
      bool inner_h = i > 0 && i < columns, inner_v = j > 0 && j < rows;
      float h = snap(h0 + (h1 - h0) * i / columns) + (inner_h ? nudge(rng) * step : 0);
      float v = snap(v0 + (v1 - v0) * j / rows) + (inner_v ? nudge(rng) * step : 0);
      grid[i][j] = {h, v, 1};
    }
  std::vector<std::vector<vector_type>> triangles;
  for (int i = 0; i < columns; i++)
    for (int j = 0; j < rows; j++) {
      vector_type a = grid[i][j], b = grid[i + 1][j], c = grid[i + 1][j + 1], d = grid[i][j + 1];
      if (rng() % 2) triangles.insert(triangles.end(), {{a, b, c}, {a, c, d}});
      else triangles.insert(triangles.end(), {{a, b, d}, {b, c, d}});
    }
  return triangles;
}

// A fan of n triangles from the centre to n points along the rectangle's outline (its corners among them),
// snapped to the step.
inline std::vector<std::vector<vector_type>> Fan(float step, vector_type centre, float h0, float v0, float h1, float v1,
                                                 int n) {
  auto snap = [step](float x) { return std::round(x / step) * step; };
  const float width = h1 - h0, height = v1 - v0, perimeter = 2 * (width + height);
  auto at = [&](float s) -> vector_type {  // the outline's point at arc length s, clockwise from (h0, v0)
    if (s < width) return {snap(h0 + s), v0, 1};
    if ((s -= width) < height) return {h1, snap(v0 + s), 1};
    if ((s -= height) < width) return {snap(h1 - s), v1, 1};
    return {h0, snap(v1 - (s - width)), 1};
  };
  std::vector<float> marks = {0, width, width + height, 2 * width + height};
  for (int k = 0; k < n - 4; k++) marks.push_back(perimeter * (k + 0.5f) / (n - 4));
  std::sort(marks.begin(), marks.end());
  std::vector<vector_type> rim;
  for (float s : marks)
    if (rim.empty() || at(s) != rim.back()) rim.push_back(at(s));
  std::vector<std::vector<vector_type>> triangles;
  for (size_t k = 0; k < rim.size(); k++) triangles.push_back({centre, rim[k], rim[(k + 1) % rim.size()]});
  return triangles;
}

}  // namespace lattice
