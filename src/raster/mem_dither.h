// Memory drawing's colours: packed 0x00RRGGBB colours turned into pixel values, with an 8x8 ordered dither
// onto the 216-colour cube at 8 bits.
#pragma once

#include <cstdint>

// The order-8 Bayer matrix, row-major by (y mod 8, x mod 8): values 0..63.
extern int pattern[64];

// The cell (row x 8 + column) of each matrix value.
extern int inversePattern[64];

// Per channel byte k: the cube index part of its level (36, 6 and 1 steps; blue carries the +1), and the
// matrix value from which it rounds up to the next level (64: never).
extern int baseColorRed[256];
extern int baseColorGreen[256];
extern int baseColorBlue[256];
extern int transition[256];

// [t][k]: the channel's index part at matrix value t.
extern int red_component[64][256];
extern int green_component[64][256];
extern int blue_component[64][256];

// The dithered index of dither_color for every cell; dither_color -1 when none was built.
extern uint8_t dither_matrix[64];
extern int dither_color;

// Builds the matrix and every table above, and forgets the dither matrix.
void Init_mem_dither_tables();

// Rebuilds dither_matrix for the colour.
void UpdateDitherMatrix(int color);

// Pixel values of a colour: plain 8-bit index, dithered 8-bit index at matrix value t, RGB565 with the
// lowest green bit 0.
uint8_t Mem_pixel8(int color);
uint8_t Mem_dithered_pixel8(int color, int t);
uint16_t Mem_pixel16(int color);
