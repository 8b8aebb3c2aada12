// Colours as three bytes: the record, the named pixel colours and the byte-to-float table.
#pragma once

#include <array>
#include <cstdint>

// A colour as three bytes.
struct pixel_color_type {
  uint8_t red;    // 0..255
  uint8_t green;  // 0..255
  uint8_t blue;   // 0..255

  friend bool operator==(const pixel_color_type&, const pixel_color_type&) = default;
};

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
