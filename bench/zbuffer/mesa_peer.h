// The Mesa peer: the benchmark's triangles drawn through EGL without a surface (a pbuffer) by the Gallium driver
// that GALLIUM_DRIVER names, orthographic, depth-tested and smooth-shaded, with glFinish per frame.
#pragma once

#include <vector>

#include "frame_timer.h"
#include "sphere.h"

// One driver's result.
struct peer_result {
  bool ok;             // the context could be made
  frame_times times;   // medians of a frame (clear, draw, finish)
  long covered;        // pixels whose depth was written
};

// Draws frames of the triangles into a width x height pbuffer.
peer_result Run_mesa_peer(const std::vector<bench_triangle>& triangles, int width, int height, int frames);
