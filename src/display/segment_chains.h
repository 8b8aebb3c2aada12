// Line segments that meet end to end, turned to run one way along the chains they make, so that OpenGL draws
// them as it draws a line strip: it leaves out the pixel a line ends in but draws the one it starts in, and
// where two segments shorter than a pixel both ended in one pixel, that pixel was drawn by neither.
#pragma once

#include <cstdint>

// Turns segments (two points of x, y, z each; points counts the points) in place, keeping their order: where
// segments meet at a point (equal coordinates), at most one of the chains through it ends there, and every
// other segment there continues a chain that runs through it.
void Orient_segment_chains(float* segments, int32_t points);
