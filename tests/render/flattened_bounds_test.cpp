// Culling of square bounds whose placing flattened the z axis to nothing: the square keeps the plane of its
// x and y axes, and is culled as the same square with a proper normal.
#include <gtest/gtest.h>

#include "render/visibility.h"
#include "viewing_checks.h"

namespace {

class FlattenedBounds : public viewing_test::ViewingTest {
 protected:
  void SetUp() override {
    ViewingTest::SetUp();
    Use_projection(64, 48);
  }
};

visibility_type Culled(const trans_type& t) {
  bounding_type bounds;
  Make_bounds(&bounds, square_bounds, &t);
  return Bounds_in_pyramid(bounds, &t, &current_viewport_ptr->pyramid);
}

TEST_F(FlattenedBounds, ASquareWithoutAZAxisIsCulledInItsOwnPlane) {
  struct Case {
    const char* name;
    vector_type origin, x, y;
    visibility_type expected;
  } cases[] = {
      {"wall that fills the view", {0, 5, 0}, {50, 0, 0}, {0, 0, 50}, partially_visible},
      {"huge wall that fills the view", {0, 5, 0}, {1e4f, 0, 0}, {0, 0, 1e4f}, partially_visible},
      {"tilted wall that fills the view", {0, 5, 0}, {50, 0, 0}, {0, 20, 50}, partially_visible},
      {"small square ahead", {0, 5, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}, completely_visible},
      {"square beside the view", {100, 5, 0}, {10, 0, 0}, {0, 0, 10}, completely_invisible},
      {"wall behind the eye", {0, -5, 0}, {50, 0, 0}, {0, 0, 50}, completely_invisible},
  };
  for (const Case& c : cases) {
    const trans_type with_normal{c.origin, c.x, c.y, Cross_product(c.x, c.y)};
    const trans_type flattened{c.origin, c.x, c.y, zero_vector};
    EXPECT_EQ(Culled(with_normal), c.expected) << c.name << ", with a normal";
    EXPECT_EQ(Culled(flattened), c.expected) << c.name << ", flattened";
  }
}

}  // namespace
