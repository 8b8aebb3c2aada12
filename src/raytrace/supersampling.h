// Adaptive supersampling: marks of the pixels whose colour differs noticeably from a neighbour, and the
// jittered places of the extra samples traced there.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// 0: marking on (a mark buffer exists); 1: off.
enum ss_mode_type : int32_t { ss_marking = 0, ss_off = 1 };

// The largest channel difference of two colours that still count as equal.
constexpr float max_delta = 1.0f / 17.0f;

// No mark buffer; mode 1.
void Init_supersampling();

// Mode 0 makes the mark buffer for the current window when there is none; mode 1 frees it. Any other mode is
// error type 17 and kept, the buffer untouched.
void Set_ss_mode(ss_mode_type mode);
ss_mode_type Get_ss_mode();

// Some channel differs by max_delta or more.
bool Colors_different(color_type a, color_type b);

// The pixel's mark; false without a mark buffer or outside it.
bool Supersampling_required(pixel_type pixel);

// Marks the pixels of the current window's picture (never row 0 or column 0) that differ from a neighbour.
void Find_ss_pixels();

// Where extra sample 1 to 16 of a pixel goes, in pixel coordinates: the same in every frame.
vector2_type Subpixel_placement(pixel_type pixel, int sample);
