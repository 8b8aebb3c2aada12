// The bytes a traced colour is stored as: channels held to 0..1, and a channel that is not a number black.
#include "raytrace/scan_buffers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(StoredColors, ChannelsAreHeldToOneByteAndNotANumberIsBlack) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    color_type color;
    stored_color_type stored;
  } rows[] = {
      {{0, 0.5f, 1}, {0, 127, 255}},
      {{-1, 2, 1e30f}, {0, 255, 255}},
      {{nan, -inf, inf}, {0, 0, 255}},
  };
  for (const auto& row : rows) {
    stored_color_type stored = Stored_color(row.color);
    EXPECT_EQ(stored, row.stored) << int(stored.red) << " " << int(stored.green) << " " << int(stored.blue);
  }
}

}  // namespace
