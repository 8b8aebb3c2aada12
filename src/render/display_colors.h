// The display layer's colours: the named float colours, clamping and printing (the pixel colours come with
// them).
#pragma once

#include "foundation/pixel_colors.h"
#include "foundation/vector.h"
#include "render/kind_colors.h"

// The named colours (black_color and white_color come with the kind colours).
inline constexpr color_type grey_color{0.5f, 0.5f, 0.5f};
inline constexpr color_type red_color{1, 0, 0};
inline constexpr color_type green_color{0, 1, 0};
inline constexpr color_type blue_color{0, 0, 1};

// Clamps each channel into 0..1.
void ClipColorInPlace(color_type* color);

// A copy of the colour with each channel clamped into 0..1.
color_type Clip_color(const color_type* color);

// Prints the three channels.
void Write_color(color_type color);

// The named and pixel colours are compile-time constants; both are kept as steps of the start-up order.
void Init_colors();
void Init_pixel_colors();

// Antialiased lines keep no buffer; kept as a step of the start-up order.
void Init_antialias();
