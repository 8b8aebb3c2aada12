// Dirty rectangles: inclusive pixel boxes that only grow until they are emptied.
#pragma once

#include "render/backend_window.h"

// The empty box: min 0x7fff, max -0x8000.
void Init_ov_screen_box(OV_screen_box_type* box);

// Whether the box is empty.
bool Is_empty_ov_screen_box(const OV_screen_box_type& box);

// False for an empty box; otherwise clamps it to the current window (0..width - 1, 0..height - 1), true.
bool Check_ov_screen_box(OV_screen_box_type* box);

// Grows a to cover b.
void Union_ov_screen_boxes(OV_screen_box_type* a, const OV_screen_box_type& b);

// Grows the box to contain the pixel (an empty box becomes that pixel).
void Grow_ov_screen_box(OV_screen_box_type* box, int32_t x, int32_t y);

// Grows a box of the current window to include the pixel and marks its record changed: with own, the
// window's pending box (its own overlays), else the active record's current box.
void Update_ov_screen_box(int32_t x, int32_t y, bool own);
