// Debian's povray as the ray tracer's peer: a scene written as a .pov file and traced on one thread without
// anti-aliasing, timed by the trace times povray reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "foundation/vector.h"

// A point or direction in povray's left-handed, y-up frame: ours (x, y, z) is its <x, z, y>.
std::string Pov_vector(vector_type v);

// povray's camera for the current projection seen through eye_to_world (the eye's x to the right, y ahead, z
// up): the image plane lies at the eye distance in pixels, so each pixel of the window is one of povray's.
std::string Pov_camera(const trans_type& eye_to_world, pixel_type size);

// Pins this process, and the peers it starts, to the core it runs on now.
void Pin_to_one_core();

// The best trace time in seconds of runs traces of the scene text at size (+WT1 -A -D, no output file), or a
// negative number when povray is missing or fails.
double Povray_trace_seconds(const std::string& scene, pixel_type size, int runs);

// The times of povray's trace, in seconds: on the wall clock and on its render thread's CPU.
struct povray_times {
  double wall = -1, cpu = -1;
};

// The least times of runs traces of the scene text at size (+WT1 -A -D), each writing its picture at picture
// as a PPM file of linear colours; negative times when povray is missing or fails.
povray_times Povray_trace_times(const std::string& scene, pixel_type size, int runs, const std::string& picture);

// Reads such a picture: its size and its 0x00RRGGBB pixels, rows from the top; false when it cannot.
bool Read_povray_picture(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels);
