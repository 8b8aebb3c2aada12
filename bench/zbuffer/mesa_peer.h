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

// A benchmark's "peer" side: draws the triangles, prints "ms cpu-ms covered" and answers the exit status.
int Mesa_peer_main(const std::vector<bench_triangle>& triangles, int width, int height, int frames);

// Runs the program self as the peer ("self peer") with llvmpipe (one thread) and with softpipe, each in a process
// of its own, and prints one table row each, the name column name_width wide. False, after saying so, when a
// driver failed or its coverage differs from covered by more than 1 %.
bool Report_mesa_peers(const char* self, int name_width, long covered);
