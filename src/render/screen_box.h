// The screen box: a rectangle of pixels that pictures and buffers are measured by.
#pragma once

#include <cstdint>

// A rectangle of pixels, h to the right and v downwards; both bounds are inclusive.
struct screen_box_type {
  int32_t h_min;  // leftmost column
  int32_t v_min;  // top row
  int32_t h_max;  // rightmost column
  int32_t v_max;  // bottom row
};

static_assert(sizeof(screen_box_type) == 16);
