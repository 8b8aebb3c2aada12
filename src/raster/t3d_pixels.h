// The software rasteriser's pixel formats, one record per pixel depth. Every conversion truncates.
//
// Each format gives its element type, the pixel value of a colour whose channels are taken as given (each
// channel's low byte after scaling, as spans use them), the pixel value of a colour given as three bytes
// (as textured fillers make them) and the 0x00RRGGBB colour a pixel value shows.
#pragma once

#include <cstdint>

// The low byte of trunc(c * scale); 0 for a product that no 32-bit integer holds.
inline uint32_t Channel_byte(float c, float scale) {
  float product = c * scale;
  if (!(product > -2147483648.0f && product < 2147483648.0f)) return 0;
  return uint32_t(int32_t(product)) & 0xffu;
}

// The channel clamped to 0..1.
inline float Clamp_channel(float c) { return c < 0 ? 0 : (c > 1 ? 1 : c); }

// The colour packed as 0x00RRGGBB from channels in 0..1.
inline uint32_t Packed_color(float r, float g, float b) {
  return Channel_byte(r, 255) << 16 | Channel_byte(g, 255) << 8 | Channel_byte(b, 255);
}

// Depth 8: palette indexes 1..216 of the 6x6x6 colour cube.
struct t3d_pixel8 {
  using element = uint8_t;
  static constexpr int depth = 8;
  static element Value(float r, float g, float b) {
    return Bytes(Channel_byte(r, 255), Channel_byte(g, 255), Channel_byte(b, 255));
  }
  static element Bytes(uint32_t r, uint32_t g, uint32_t b) {
    return element(1 + 36 * (r / 51) + 6 * (g / 51) + b / 51);
  }
  static uint32_t Rgb(element index) {
    uint32_t cube = index == 0 ? 0 : uint32_t(index - 1) % 216u;
    return (cube / 36) * 0x33u << 16 | (cube / 6 % 6) * 0x33u << 8 | (cube % 6) * 0x33u;
  }
};

// Depth 16: RGB565.
struct t3d_pixel16 {
  using element = uint16_t;
  static constexpr int depth = 16;
  static element Value(float r, float g, float b) {
    return element(Channel_byte(r, 31) << 11 | Channel_byte(g, 63) << 5 | Channel_byte(b, 31));
  }
  // In double precision: trunc(byte / 255 * 31) and so on.
  static element Bytes(uint32_t r, uint32_t g, uint32_t b) {
    auto scaled = [](uint32_t byte, double top) { return uint32_t(double(byte) / 255 * top); };
    return element(scaled(r, 31) << 11 | (scaled(g, 63) & 0xffu) << 5 | (scaled(b, 31) & 0xffu));
  }
  static uint32_t Rgb(element pixel) {
    uint32_t r = pixel >> 11 & 31u, g = pixel >> 5 & 63u, b = pixel & 31u;
    return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
  }
};

// Depths 24 and 32: 0x00RRGGBB in four bytes.
struct t3d_pixel32 {
  using element = uint32_t;
  static constexpr int depth = 32;
  static element Value(float r, float g, float b) { return Packed_color(r, g, b); }
  static element Bytes(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
  static uint32_t Rgb(element pixel) { return pixel & 0xffffffu; }
};

// Bytes of one frame-buffer element at a pixel depth.
inline int T3d_element_size(int depth) { return depth == 8 ? 1 : (depth == 16 ? 2 : 4); }
