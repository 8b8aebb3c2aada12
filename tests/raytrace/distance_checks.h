// Comparing a traced distance with an expected one: a miss exactly, a hit within 1e-5.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "foundation/vector.h"
#include "raytrace/intersection_kinds.h"

inline void Expect_distance(float t, float expected, const char* name) {
  if (expected == kMissDistance) {
    EXPECT_EQ(t, kMissDistance) << name;
  } else {
    EXPECT_NEAR(t, expected, 1e-5) << name;
  }
}

// One row of a table of traced distances.
struct traced_case {
  const char* name;
  std::function<float(ray_type)> trace;
  ray_type ray;
  float expected;
};
