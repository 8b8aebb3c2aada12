// Depth-tested 3-D lines at every pixel depth: the walk, the depth one step behind, the colours.
#include <gtest/gtest.h>

#include "raster/t3d_3d.h"
#include "z_feed.h"

namespace {

using t3dtest::list_form;

class T3dLine3dTest : public t3dtest::T3d3dTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(GetParam(), 32, 24);
  }

  // Pends the line and draws it at once without clearing the window, so successive calls in one
  // test accumulate pixels and depths.
  static void Draw(std::initializer_list<t3dtest::screen_vertex> ends, const list_form& form = {}) {
    t3dtest::Pend_line(ends, form);
    backend.Draw_3d_line();
  }

  static list_form Per_vertex() {
    list_form form;
    form.per_vertex = true;
    return form;
  }
};

INSTANTIATE_TEST_SUITE_P(Depths, T3dLine3dTest, testing::Values(8, 16, 32));

TEST_P(T3dLine3dTest, TheDepthLagsOneStepBehindThePosition) {
  Draw({{0, 0, 2}, {4, 0, 4}});
  // 1/z runs from 0.5 to 0.25 in four steps of -0.0625. Columns 0 and 1 both hold 0.5, and column
  // 4 ends at 0.3125 (depth 3.2), short of the vertex depth 4.
  const float depths[] = {2, 2, 1 / 0.4375f, 1 / 0.375f, 1 / 0.3125f};
  for (int x = 0; x < 5; x++) {
    EXPECT_EQ(Depth_at(x, 0), Mapped(depths[x])) << x;
    EXPECT_EQ(Pixel(x, 0), Value(1, 1, 1)) << x;
  }
  EXPECT_EQ(Pixel(5, 0), Value(0, 0, 0));
  EXPECT_EQ(z_line_list, nullptr);
}

TEST_P(T3dLine3dTest, ASteepLineReachesItsEndColourAtItsEnd) {
  Draw({{0, 0, 2, {0, 0, 0}}, {2, 10, 2, {1, 1, 1}}}, Per_vertex());
  EXPECT_EQ(Pixel(2, 10), Value(1, 1, 1));
  // The whole row is searched, so the check does not depend on which column the line rounds to
  // there.
  for (int x = 0; x < 32; x++) EXPECT_NE(Pixel(x, 9), Value(1, 1, 1)) << x;
}

TEST_P(T3dLine3dTest, ALineStartsAtTheEndWithTheSmallerWalkCoordinate) {
  Draw({{10, 5, 3, {1, 0, 0}}, {2, 5, 6, {0, 1, 0}}}, Per_vertex());
  EXPECT_EQ(Pixel(2, 5), Value(0, 1, 0));
  EXPECT_EQ(Depth_at(2, 5), Mapped(6));
  // The walk begins at x = 2 although that end was added second. The lag therefore repeats depth 6
  // at column 3; starting from x = 10 would repeat depth 3 at column 9 instead.
  EXPECT_EQ(Depth_at(3, 5), Mapped(6));
  EXPECT_EQ(Pixel(10, 5), Value(1, 0, 0));
}

TEST_P(T3dLine3dTest, CoincidentEndsDrawOnePixelRoundedUp) {
  list_form form;
  form.color = {0, 0, 1};
  Draw({{5.5f, 3.2f, 7}, {5.5f, 3.2f, 7}}, form);
  EXPECT_EQ(Drawn(Value(0, 0, 0)), (t3dtest::pixel_set{{6, 4}}));
  EXPECT_EQ(Depth_at(6, 4), Mapped(7));
}

TEST_P(T3dLine3dTest, LinesBeyondFarOrPastTheWindowWriteNothingOutside) {
  Draw({{0, 3, 200}, {20, 9, 300}});
  EXPECT_TRUE(Drawn(Value(0, 0, 0)).empty());
  EXPECT_EQ(Depth_at(10, 6), 0xFFFFFFFFu);
  // Clipped ends reach width + 0.25 and height + 0.25; broken ends draw nothing.
  Draw({{0, 5, 2}, {32.25f, 5, 2}});
  Draw({{5, 0, 2}, {5, 24.25f, 2}});
  Draw({{-0.25f, -0.25f, 2}, {32.25f, 24.25f, 2}});
  Draw({{NAN, 0, 2}, {10, 10, 2}});
  Draw({{-1e30f, 3, 2}, {1e30f, 3, 2}});
  // Each pixel here is reached by just one of the draws: (0, 3) by the line with huge ends, the
  // others by the row, the column and the diagonal.
  EXPECT_EQ(Pixel(0, 3), Value(1, 1, 1));
  EXPECT_EQ(Pixel(31, 5), Value(1, 1, 1));
  EXPECT_EQ(Pixel(5, 23), Value(1, 1, 1));
  EXPECT_EQ(Pixel(31, 23), Value(1, 1, 1));
}

}  // namespace
