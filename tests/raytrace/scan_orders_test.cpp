// The smallest block of a scan for feature sizes far beyond the window: the search for it ends, and one block
// covers the window.
#include "raytrace/scan_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"

namespace {

TEST(ScanBlocks, AFeatureSizeBeyondTheWindowGivesOneBlockOverIt) {
  Init_state_vars();
  window_size = {160, 120};
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float feature;
    bool whole;  // one block covers the window
  } rows[] = {{1e9f, true}, {3e38f, true}, {inf, true}, {std::nanf(""), false}, {-1e9f, false}};
  for (const auto& row : rows) {
    min_feature_size = row.feature;
    Set_scanning(nullptr);
    EXPECT_GE(min_pixel_size, 1) << row.feature;
    EXPECT_EQ(min_pixel_size & (min_pixel_size - 1), 0) << row.feature << ": a power of two";
    if (row.whole) EXPECT_GE(min_pixel_size, 160) << row.feature;
    else EXPECT_EQ(min_pixel_size, 1) << row.feature;
  }
  Init_state_vars();
}

}  // namespace
