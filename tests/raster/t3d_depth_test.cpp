// The software depth buffer: the mapping of eye depth, the strict test, clears and the buffer's life.
#include "raster/t3d_depth.h"

#include <cmath>

#include "foundation/memory.h"
#include "t3d_fixture.h"

namespace {

// Each test opens a 6 x 4 window at 32 bits per pixel and looks straight into its depth entries,
// where 0 is nearest and 0xFFFFFFFF is farthest.
class T3dDepthTest : public t3dtest::T3dTest {
 protected:
  void SetUp() override {
    T3dTest::SetUp();
    Open_at_depth(32, 6, 4);
  }

  // Replaces the current window's near and far; the other projection fields are zero, as the tests
  // read only the depth mapping.
  static void Project(float near, float far) {
    backend_projection projection = {};
    projection.near = near;
    projection.far = far;
    backend.Set_3d_projection(projection);
  }

  // z_origin is the entry of pixel (0, 0), inside the border, so negative coordinates down to the
  // border's width are valid. The stride counts entries, and the signed ptrdiff_t lets row -10
  // step backwards.
  static uint32_t* Entry(int x, int y) {
    return current_window_ptr->z_origin + ptrdiff_t(y) * current_window_ptr->z_stride + x;
  }
};

TEST_F(T3dDepthTest, EqualNearAndFarAreWidenedByHalfAUnit) {
  Project(1, 1);
  EXPECT_EQ(current_window_ptr->projection.near, 0.5f);
  EXPECT_EQ(current_window_ptr->projection.far, 1.5f);
  // The widened range is one unit, so the scale is 2^32 / 1. Depth 1 gives (1 - 0.5) * 2^32 =
  // 0x80000000, while 1.5 gives 2^32, one too many for 32 bits, and saturates.
  EXPECT_EQ(current_window_ptr->z_scale, 4294967296.0f);
  EXPECT_EQ(Z_buffer_depth(*current_window_ptr, 1), 0x80000000u);
  EXPECT_EQ(Z_buffer_depth(*current_window_ptr, 1.5f), 0xFFFFFFFFu);
}

// An eye depth and what it maps to with near 1 and far 3.
struct depth_case {
  float z;
  uint32_t depth;
};

TEST_F(T3dDepthTest, DepthsMapLinearlyAndSaturateOutsideNearAndFar) {
  Project(1, 3);
  // The scale is 2^32 / (3 - 1) = 2^31, so depth 2 gives 0x80000000. Not-a-number has to land on
  // 0, since a plain cast of it to an integer is undefined.
  const depth_case cases[] = {
      {1, 0}, {0.5f, 0}, {-100, 0}, {2, 0x80000000u}, {3, 0xFFFFFFFFu}, {1000, 0xFFFFFFFFu},
      {NAN, 0}, {INFINITY, 0xFFFFFFFFu}, {-INFINITY, 0},
  };
  for (const depth_case& c : cases) EXPECT_EQ(Z_buffer_depth(*current_window_ptr, c.z), c.depth) << c.z;
}

TEST_F(T3dDepthTest, BeforeAProjectionEveryDepthIsNearest) {
  EXPECT_EQ(Z_buffer_depth(*current_window_ptr, 1e6f), 0u);
  EXPECT_EQ(*Entry(0, 0), 0xFFFFFFFFu);
}

TEST_F(T3dDepthTest, TheDepthTestIsStrict) {
  uint32_t entry = 0xFFFFFFFFu;
  // A depth at or beyond far equals a cleared entry and so fails the test; a pass also stores the
  // new depth.
  EXPECT_FALSE(Z_buffer_test(&entry, 0xFFFFFFFFu));
  EXPECT_TRUE(Z_buffer_test(&entry, 5));
  EXPECT_EQ(entry, 5u);
  EXPECT_FALSE(Z_buffer_test(&entry, 5));
  EXPECT_TRUE(Z_buffer_test(&entry, 0));
  EXPECT_FALSE(Z_buffer_test(&entry, 0));
  EXPECT_EQ(entry, 0u);
}

TEST_F(T3dDepthTest, ClearsResetThePixelsAndKeepTheBorder) {
  const backend_window& window = *current_window_ptr;
  EXPECT_EQ(window.z_stride, 6 + 2 * kZBufferBorder);
  EXPECT_EQ(window.z_origin, window.z_allocation + kZBufferBorder * window.z_stride + kZBufferBorder);
  // These positions reach ten entries out on every side, to both outer corners, so they need a
  // border of at least ten.
  const std::pair<int, int> border[] = {{-1, 0}, {6, 3}, {0, -10}, {5, 13}, {-10, -10}, {15, 13}};
  for (auto [x, y] : border) *Entry(x, y) = 7;
  for (int y = 0; y < 4; y++) {
    // The values run from 0 to 8, so an entry the clear misses can't pass for a cleared one.
    for (int x = 0; x < 6; x++) *Entry(x, y) = uint32_t(x + y);
  }
  backend.Set_color(0.2f, 0.4f, 0.6f);
  backend.Clear_window();
  for (auto [x, y] : border) EXPECT_EQ(*Entry(x, y), 7u) << x << "," << y;
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 6; x++) EXPECT_EQ(*Entry(x, y), 0xFFFFFFFFu);
  }
}

TEST_F(T3dDepthTest, TheBufferIsMadeAtOpenAndFreedAtClose) {
  int32_t id = Get_video_window();
  backend_window* window = current_window_ptr;
  size_t entries = size_t(window->z_stride) * size_t(window->height + 2 * kZBufferBorder);
  EXPECT_EQ(std::count(window->z_allocation, window->z_allocation + entries, 0xFFFFFFFFu), ptrdiff_t(entries));
  Close_video_window(id);
  EXPECT_EQ(window_ptr_array[id], nullptr);
}

TEST_F(T3dDepthTest, AFailedAllocationEndsTheRunOutOfMemory) {
  // The allocation works on a copy, so that the fixture's window keeps its own buffer pointers for
  // the teardown.
  backend_window window = *current_window_ptr;
  ovtest::Clear_alerts();
  Set_allocation_failures(0, 1);
  int status = ovtest::Exit_status([&] { Allocate_z_buffer(&window); });
  Set_allocation_failures(0, 0);
  EXPECT_NE(status, 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].title.find("Out of Memory"), std::string::npos);
}

}  // namespace
