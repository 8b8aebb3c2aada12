// Test fixture for the software rasteriser: a current t3d window at a chosen pixel depth, whose frame
// buffer holds exactly width x height pixels, and readers of its pixels.
#pragma once

#include <set>
#include <utility>

#include "../display/video_fixture.h"
#include "raster/t3d_pixels.h"

namespace t3dtest {

using pixel_set = std::set<std::pair<int, int>>;

class T3dTest : public videotest::VideoTest {
 protected:
  // Opens a width x height window drawn at depth and makes it current.
  void Open_at_depth(int depth, int32_t width, int32_t height) {
    dibDepth = depth;
    Open_current(width, height);
  }

  // The pixel value at (x, y) of the current window.
  static uint32_t Pixel(int x, int y) {
    const backend_window& window = *current_window_ptr;
    size_t index = size_t(y) * size_t(window.frame_stride) + size_t(x);
    switch (dibDepth) {
      case 8: return static_cast<const uint8_t*>(window.frame_buffer)[index];
      case 16: return static_cast<const uint16_t*>(window.frame_buffer)[index];
      default: return static_cast<const uint32_t*>(window.frame_buffer)[index];
    }
  }

  // Sets the pixel value at (x, y) behind the rasteriser's back.
  static void Poke(int x, int y, uint32_t value) {
    const backend_window& window = *current_window_ptr;
    size_t index = size_t(y) * size_t(window.frame_stride) + size_t(x);
    switch (dibDepth) {
      case 8: static_cast<uint8_t*>(window.frame_buffer)[index] = uint8_t(value); break;
      case 16: static_cast<uint16_t*>(window.frame_buffer)[index] = uint16_t(value); break;
      default: static_cast<uint32_t*>(window.frame_buffer)[index] = value; break;
    }
  }

  // The pixels of the current window whose value differs from background.
  static pixel_set Drawn(uint32_t background) {
    pixel_set drawn;
    for (int y = 0; y < current_window_ptr->height; y++) {
      for (int x = 0; x < current_window_ptr->width; x++) {
        if (Pixel(x, y) != background) drawn.insert({x, y});
      }
    }
    return drawn;
  }

  // The pixel value of a colour at the current depth.
  static uint32_t Value(float r, float g, float b) {
    switch (dibDepth) {
      case 8: return t3d_pixel8::Value(r, g, b);
      case 16: return t3d_pixel16::Value(r, g, b);
      default: return t3d_pixel32::Value(r, g, b);
    }
  }

  // Clears the window to black, which every depth stores as its own value.
  static void Clear_black() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }
};

}  // namespace t3dtest
