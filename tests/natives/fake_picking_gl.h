// The OpenGL calls of picking, faked: a window that draws through OpenGL or not, and one depth for every pixel
// read, with the pixels read recorded.
#pragma once

#include <vector>

#include "natives/exec_native_picking.h"

class FakePickingGL : public CPickingGL {
 public:
  bool Ready() override { return ready; }
  float Read_depth(int32_t x, int32_t y) override {
    reads.push_back({x, y});
    return depth;
  }
  bool ready = true;
  float depth = 1.0f;
  std::vector<pixel_type> reads;
};
