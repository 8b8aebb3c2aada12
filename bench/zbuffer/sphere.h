// The benchmark's picture: a Gouraud-shaded sphere of screen-space triangles (h, v, depth) filling most of a
// window, lit from the upper left.
#pragma once

#include <vector>

#include "foundation/vector.h"

// One triangle: three corners and their colours.
struct bench_triangle {
  vector_type corner[3];  // h, v in pixels; depth, smaller nearer
  color_type color[3];    // per corner
};

// The sphere of about `triangles` triangles centred in a width x height window.
std::vector<bench_triangle> Make_sphere(int triangles, int width, int height);
