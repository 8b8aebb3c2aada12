// Values an applet can hand the modeller that are finite but extreme: results must stay finite.
#include <gtest/gtest.h>

#include <cmath>

#include "modeller/clipping.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::ModellerTest;

using HostileParameters = ModellerTest;

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Lines and planes whose products overflow single precision: the moved end still lies on the plane.
TEST_F(HostileParameters, ClippingFarLinesAndLongNormalsGivesFiniteEnds) {
  struct far_case {
    const char* name;
    line_type line;
    plane_type plane;
    bool start_clipped;
    vector_type moved;  // where the clipped end goes
  } cases[] = {
      {"long normal, far start kept", {{1e10f, 1, 0}, {-1, 2, 0}}, {{0, 0, 0}, {1e30f, 0, 0}}, false, {0, 2, 0}},
      {"long normal, far start clipped", {{-1e10f, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {1e30f, 0, 0}}, true, {0, 1, 0}},
      {"largest normal", {{1e10f, 0, 0}, {-1e10f, 0, 0}}, {{0, 0, 0}, {3e38f, 0, 0}}, false, {0, 0, 0}},
      {"ends at the largest floats", {{-3e38f, 5, 0}, {3e38f, 5, 0}}, {{0, 0, 0}, {1, 0, 0}}, true, {0, 5, 0}},
  };
  for (const far_case& c : cases) {
    line_type line = c.line;
    bool start = false, end = false;
    float t = -7.0f;
    Clip_line_to_plane(&line, &start, &end, &t, &c.plane);
    EXPECT_EQ(start, c.start_clipped) << c.name;
    EXPECT_EQ(end, !c.start_clipped) << c.name;
    EXPECT_TRUE(Finite(line.start) && Finite(line.end) && std::isfinite(t)) << c.name;
    vector_type moved = c.start_clipped ? line.start : line.end;
    vector_type kept = c.start_clipped ? line.end : line.start;
    EXPECT_NEAR(moved.x, c.moved.x, 1e-3f) << c.name;
    EXPECT_NEAR(moved.y, c.moved.y, 1e-3f) << c.name;
    EXPECT_EQ(kept, c.start_clipped ? c.line.end : c.line.start) << c.name;
  }
  // A user plane of a hugely scaled object: its normal is the cross product of two long axes.
  clipping_plane_type* planes = nullptr;
  Push_clipping_plane(&planes, zero_vector, {-1e30f, 0, 0});
  line_type line{{-5e9f, 1, 0}, {5e9f, 3, 0}};
  bool visible = false, start = false, end = false;
  float t = 0.0f;
  Clip_line_to_region(&line, &visible, &start, &end, &t, planes);
  EXPECT_TRUE(visible && start && !end);
  EXPECT_TRUE(Finite(line.start));
  EXPECT_NEAR(line.start.y, 2.0f, 1e-3f);
  Pop_clipping_plane(&planes);
}

}  // namespace
