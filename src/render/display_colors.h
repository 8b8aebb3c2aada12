// The display layer's colours: the named float colours, the byte pixel colours, the byte-to-float table,
// clamping and printing.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/vector.h"
#include "render/kind_colors.h"

// A colour as three bytes.
struct pixel_color_type {
  uint8_t red;    // 0..255
  uint8_t green;  // 0..255
  uint8_t blue;   // 0..255

  friend bool operator==(const pixel_color_type&, const pixel_color_type&) = default;
};

// The named colours (black_color and white_color come with the kind colours).
inline constexpr color_type grey_color{0.5f, 0.5f, 0.5f};
inline constexpr color_type red_color{1, 0, 0};
inline constexpr color_type green_color{0, 1, 0};
inline constexpr color_type blue_color{0, 0, 1};

// The named pixel colours.
inline constexpr pixel_color_type black_pixel{0, 0, 0};
inline constexpr pixel_color_type yellow_pixel{255, 255, 0};
inline constexpr pixel_color_type magenta_pixel{255, 0, 255};
inline constexpr pixel_color_type cyan_pixel{0, 255, 255};
inline constexpr pixel_color_type blue_pixel{0, 0, 255};
inline constexpr pixel_color_type green_pixel{0, 255, 0};
inline constexpr pixel_color_type red_pixel{255, 0, 0};
inline constexpr pixel_color_type grey_pixel{127, 127, 127};
inline constexpr pixel_color_type white_pixel{255, 255, 255};

// Byte b as a float channel: b / 255.
inline constexpr std::array<float, 256> pixel_color_to_color_array = [] {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; i++) table[i] = float(i) / 255.0f;
  return table;
}();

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
