// Rotations about the coordinate axes, in degrees, with single-precision products.
#include "foundation/rotation.h"

#include <gtest/gtest.h>

#include "geometry_checks.h"

namespace {

TEST(Rotation, QuarterTurns) {
  struct Case {
    const char* name;
    void (*rotate)(vector_type*, float);
    float degrees;
    vector_type from, to;
  } cases[] = {
      {"x", X_rotate_point, 90, {0, 1, 0}, {0, 0, 1}},
      {"y", Y_rotate_point, 90, {0, 0, 1}, {1, 0, 0}},
      {"z", Z_rotate_point, 90, {1, 0, 0}, {0, 1, 0}},
      {"z backwards", Z_rotate_point, -90, {0, 1, 0}, {1, 0, 0}},
      {"x half turn", X_rotate_point, 180, {1, 2, 3}, {1, -2, -3}},
  };
  for (const Case& c : cases) {
    vector_type p = c.from;
    c.rotate(&p, c.degrees);
    EXPECT_TRUE(Near(p, c.to, 1e-6f)) << c.name;
  }
}

// Expected values: cosine and sine of degrees·3.14159265358/180 in double, rounded to float, then each
// product and sum rounded to float.
TEST(Rotation, ThirtyDegreesExactly) {
  const vector_type p{2, 3, 5};
  struct Case {
    void (*rotate)(vector_type*, float);
    vector_type expected;
  } cases[] = {
      {X_rotate_point, {2.0f, 0.09807610511779785f, 5.830126762390137f}},
      {Y_rotate_point, {4.232050895690918f, 3.0f, 3.3301267623901367f}},
      {Z_rotate_point, {0.23205077648162842f, 3.598076105117798f, 5.0f}},
  };
  for (const Case& c : cases) {
    vector_type q = p;
    c.rotate(&q, 30.0f);
    EXPECT_EQ(q, c.expected);
  }
}

TEST(Rotation, RotatePointTurnsAboutXThenYThenZ) {
  const vector_type degrees{0, 0, 90};
  vector_type p{1, 0, 0};
  Rotate_point(&p, &degrees);
  EXPECT_TRUE(Near(p, {0, 1, 0}, 1e-6f));
  // x first takes (0, 0, 1) to (0, -1, 0), which y then leaves alone; y first would give (1, 0, 0).
  const vector_type both{90, 90, 0};
  vector_type q{0, 0, 1};
  Rotate_point(&q, &both);
  EXPECT_TRUE(Near(q, {0, -1, 0}, 1e-6f));
}

}  // namespace
