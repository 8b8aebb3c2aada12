// Screen boxes: inclusive pixel rectangles of the display windows, and 2-D clipping of lines and blocks
// against them.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/screen_box.h"

// The reset (empty) box.
inline constexpr screen_box_type kEmptyScreenBox{0x7fff, 0x7fff, -1, -1};

// The box from min to max.
screen_box_type To_screen_box(pixel_type min, pixel_type max);

// Sets the box to (0, 0) .. max.
void Init_screen_box(screen_box_type* box, pixel_type max);

// Raises the minima to at least 0 and lowers the maxima to at most max.
void Clip_screen_box(screen_box_type* box, pixel_type max);

// Empties the box.
void Reset_screen_box(screen_box_type* box);

// Grows the box to include the pixel.
void Update_screen_box(screen_box_type* box, pixel_type pixel);

// When the box has min < max on both axes it grows to cover other, unless other has min >= max on an axis;
// otherwise the box becomes other.
void Extend_screen_box(screen_box_type* box, const screen_box_type& other);

// Whether the pixel lies in the box, borders included.
bool Pixel_in_screen_box(pixel_type pixel, const screen_box_type& box);

// The box of the 8 x 8 sectors the box touches.
screen_box_type Sector_screen_box(const screen_box_type& box);

// Prints the box.
void Write_screen_box(const screen_box_type& box);

// Clamps both corners into the box; visible is false when the block collapsed onto a border.
void Clip_block_to_screen_box(pixel_type* a, pixel_type* b, bool* visible, screen_box_type box);

// Clips the line a-b to the box with its maxima lowered by 1; visible when both ends end up inside.
void Clip_line_to_screen_box(pixel_type* a, pixel_type* b, bool* visible, screen_box_type box);
