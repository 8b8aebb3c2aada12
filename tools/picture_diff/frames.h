// Frames as the player writes them: 8-bit RGB PNG files, read and written through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_diff {

// A frame: 0x00RRGGBB pixels, rows from the top.
struct frame_type {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int h, int v) const { return pixels[size_t(v) * size_t(width) + size_t(h)]; }
};

// The pixel of a colour whose channels lie in 0..1, as the window layer makes it (each channel truncated).
uint32_t Pixel_of(const double (&color)[3]);

// Reads a PNG file; false (with the reason) when it cannot.
bool Read_frame(const std::string& path, frame_type* frame, std::string* error);

// Writes a frame as a PNG file; false when it cannot.
bool Write_frame(const std::string& path, const frame_type& frame);

}  // namespace picture_diff
