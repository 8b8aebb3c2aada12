// Viewports: the view pyramid of a projection, widened by a quarter pixel on every side.
#include "viewing_checks.h"

namespace {

using viewing_test::Ends_as_bad_case;

// Checks the pyramid that New_viewport derives from a perspective projection, both against fixed
// numbers and by projecting its corners back to pixels. Use_projection resets and rebuilds the
// current projection and viewport, and the tests read both through the global pointers.
class ViewportTest : public viewing_test::ViewingTest {};

TEST_F(ViewportTest, A400By300BoxAt60DegreesGivesItsHalfExtents) {
  Use_projection(400, 300);
  const viewport_type* viewport = current_viewport_ptr;
  EXPECT_EQ(viewport->kind, perspective);
  // The 60 degrees span the box's diagonal: half of it is 250 pixels, so one pixel at depth 1 is
  // tan 30° / 250 = 0.0023094. Then h is 200.25 and v is 150.25 of these.
  const float h = 0.46246f, v = 0.34699f;
  const vector_type corners[4] = {{-h, 1, -v}, {h, 1, -v}, {-h, 1, v}, {h, 1, v}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(Near(viewport->pyramid.corner[k], corners[k], 1e-5f)) << k;
    EXPECT_TRUE(Near(viewport->clip_pyramid.corner[k], viewport->pyramid.corner[k], 0.0f)) << k;
  }
  EXPECT_TRUE(Near(viewport->pyramid.apex, zero_vector, 0.0f));
  EXPECT_TRUE(Point_in_frustum({0, 1, 0}, &viewport->pyramid.frustum)) << "the view axis is inside";
  EXPECT_FALSE(Point_in_frustum({0, -1, 0}, &viewport->pyramid.frustum)) << "behind the eye is outside";
}

TEST_F(ViewportTest, PyramidCornersProjectAQuarterPixelOutsideTheBox) {
  RandomGeometry random(112);
  for (int n = 0; n < 200; ++n) {
    int32_t width = int32_t(random.Value(1, 2000)), height = int32_t(random.Value(1, 2000));
    Use_projection(width, height, random.Value(5, 170), random.Value(0.25f, 4));
    const pyramid_type& pyramid = current_viewport_ptr->pyramid;
    // Same corner order as the pyramid's. Pixel rows grow downwards, so the two lower corners land
    // at height + 0.25.
    const vector_type expected[4] = {{-0.25f, height + 0.25f, 1},
                                     {width + 0.25f, height + 0.25f, 1},
                                     {-0.25f, -0.25f, 1},
                                     {width + 0.25f, -0.25f, 1}};
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(Near(Project_point_to_point(&pyramid.corner[k]), expected[k], 2e-3f))
          << width << " x " << height << ", corner " << k;
  }
}

TEST_F(ViewportTest, OnlyPerspectiveProjectionsHaveAViewport) {
  for (projection_kind_type kind : {orthographic, fisheye, panoramic, projection_kind_type(-1)}) {
    Use_projection(400, 300);
    // Overwritten only after Use_projection, which builds a viewport itself and needs a
    // perspective projection for that.
    current_projection_ptr->kind = kind;
    EXPECT_TRUE(Ends_as_bad_case([] { New_viewport(current_projection_ptr); })) << kind;
  }
}

}  // namespace
