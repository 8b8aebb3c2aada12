// The software rasteriser's dirty boxes: what a clear has to erase and what a show presents.
#pragma once

#include <cstdint>

// Marks the current record changed and grows its current box to contain (x, y).
void Update_t3d_screen_box(int32_t x, int32_t y);

// The area a clear erases, clamped to the window (min above max when there is nothing): what was drawn
// since the last clear when that clear had the current colour, else the whole window. Adds the area to the
// shown box and empties the current and previous boxes.
void Clear_t3d_window_screen_box(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
