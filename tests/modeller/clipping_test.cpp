// Clipping: planes and the user plane stack, line clipping against planes, regions, frustums and their
// outside, pyramids.
#include <gtest/gtest.h>

#include "modeller/clipping.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::ModellerTest;
using modeller_test::Printed;

using Clipping = ModellerTest;

// Each test sets up planes, a region or a frustum by hand, runs one clipping routine on a line,
// and compares the clipped line and its flags with coordinates worked out beforehand. The clipping
// routines edit the line in place and report through pointers, so a fresh copy of the line goes
// into each call and the case table stays intact. Clip wraps the single-plane routine and returns
// its outputs together in a clip_result, while View_frustum supplies the frustum used by the
// frustum tests. The plane stack test works on a pointer declared outside the tests, and its pops
// bring that pointer back to null.
struct clip_result {
  line_type line;
  bool start_clipped;
  bool end_clipped;
  float t;
};

// The line is taken by value, so the in-place edit reaches only the copy in the result.
clip_result Clip(line_type line, plane_type plane) {
  // No case expects -7 as a cut parameter, so finding it afterwards shows that t was left
  // unwritten. That happens when neither end is clipped and when both are, since neither has a
  // single cut point.
  clip_result result{line, false, false, -7.0f};
  Clip_line_to_plane(&result.line, &result.start_clipped, &result.end_clipped, &result.t, &plane);
  return result;
}

// A cut end lands on the plane itself, not 1e-6 above it. For "start below", z runs from 0 to 2
// and meets z = 1 halfway, so t is 0.5 and the start becomes (0, 2, 1). For "end below", z runs
// from 3 to -1, and (3 - 1) / 4 again gives 0.5.
TEST_F(Clipping, ALineAgainstOnePlane) {
  const plane_type floor = To_plane({0, 0, 1}, z_vector);  // keeps z ≥ 1 + 1e-6
  struct plane_case {
    const char* name;
    line_type line;
    bool start_clipped, end_clipped;
    line_type clipped;
    // Measured from the start of the line whichever end is cut.
    float t;
  } cases[] = {
      {"above", {{0, 0, 2}, {1, 0, 3}}, false, false, {{0, 0, 2}, {1, 0, 3}}, -7.0f},
      {"start below", {{0, 0, 0}, {0, 4, 2}}, true, false, {{0, 2, 1}, {0, 4, 2}}, 0.5f},
      {"end below", {{2, 0, 3}, {2, 0, -1}}, false, true, {{2, 0, 3}, {2, 0, 1}}, 0.5f},
      {"wholly below stays as it is", {{0, 0, 0}, {1, 1, -1}}, true, true, {{0, 0, 0}, {1, 1, -1}}, -7.0f},
      {"both ends on the plane are clipped", {{0, 0, 1}, {5, 0, 1}}, true, true, {{0, 0, 1}, {5, 0, 1}}, -7.0f},
  };
  for (const plane_case& c : cases) {
    clip_result result = Clip(c.line, floor);
    EXPECT_EQ(result.start_clipped, c.start_clipped) << c.name;
    EXPECT_EQ(result.end_clipped, c.end_clipped) << c.name;
    EXPECT_EQ(result.line.start, c.clipped.start) << c.name;
    EXPECT_EQ(result.line.end, c.clipped.end) << c.name;
    EXPECT_EQ(result.t, c.t) << c.name;
  }
  // The origin variant takes just a normal, the plane passing through (0, 0, 0). Here z runs from
  // -1 to 3, so the start is the clipped end and moves up to the origin.
  line_type line = To_line({0, 0, -1}, {0, 0, 3});
  bool start = false, end = false;
  float t = 0;
  Clip_line_to_origin_plane(&line, &start, &end, &t, &z_vector);
  EXPECT_TRUE(start);
  EXPECT_EQ(line.start, zero_vector);
  // Reversing a plane flips its normal and leaves its point, so the same plane keeps the other
  // side.
  EXPECT_EQ(Reverse_plane(floor).normal, neg_z_vector);
  EXPECT_EQ(Reverse_plane(floor).point, floor.point);
}

// Pushing stores the plane with its normal negated, so what survives is the side the given normal
// points away from. The first push, z_vector at the origin, therefore keeps z < 0.
TEST_F(Clipping, ThePlaneStackKeepsTheOppositeHalfSpace) {
  Push_clipping_plane(&clipping_planes_ptr, zero_vector, z_vector);
  Push_clipping_plane(&clipping_planes_ptr, {0, 0, -5}, neg_z_vector);
  ASSERT_NE(clipping_planes_ptr, nullptr);
  EXPECT_EQ(clipping_planes_ptr->plane.normal, z_vector) << "top first, normal reversed";
  // The plane pushed first lies beneath the newer one, reached through next.
  EXPECT_EQ(clipping_planes_ptr->next->plane.normal, neg_z_vector);
  const plane_type kept_below = clipping_planes_ptr->next->plane;
  EXPECT_FALSE(Clip({{0, 0, -1}, {0, 0, -2}}, kept_below).start_clipped) << "z < 0 is kept";
  // At z = -1e-7 the start is on the kept side but nearer than the 1e-6 margin, so it counts as
  // clipped.
  EXPECT_TRUE(Clip({{0, 0, -1e-7f}, {0, 0, -2}}, kept_below).start_clipped) << "within 1e-6 of the plane is not";
  Pop_clipping_plane(&clipping_planes_ptr);
  Pop_clipping_plane(&clipping_planes_ptr);
  EXPECT_EQ(clipping_planes_ptr, nullptr);
  Pop_clipping_plane(&clipping_planes_ptr);  // an empty stack stays empty
  EXPECT_EQ(clipping_planes_ptr, nullptr);
}

// The planes are applied in list order, each to what the one before left. The line from -5 to 15
// first becomes 0 to 15 and then 0 to 10, so each flag can come from a different plane. A rejected
// line reports both ends clipped, is not visible and keeps its coordinates.
TEST_F(Clipping, ARegionReportsRejectionAndEachEndSeparately) {
  // The slab 0 < x < 10: x ≥ 0 kept by the first plane, x ≤ 10 by the second.
  clipping_plane_type second{To_plane({10, 0, 0}, neg_x_vector), nullptr};
  // The list is linked by hand rather than pushed, so these normals are used as given and point
  // into the slab. The second plane has to exist first because its address is taken here.
  clipping_plane_type first{To_plane(zero_vector, x_vector), &second};
  struct region_case {
    const char* name;
    line_type line;
    bool visible, start_clipped, end_clipped;
    line_type clipped;
  } cases[] = {
      {"inside", {{1, 0, 0}, {9, 0, 0}}, true, false, false, {{1, 0, 0}, {9, 0, 0}}},
      {"start moved by the first plane, end by the second", {{-5, 0, 0}, {15, 0, 0}}, true, true, true,
       {{0, 0, 0}, {10, 0, 0}}},
      {"start moved by the first plane only", {{-5, 0, 0}, {5, 0, 0}}, true, true, false, {{0, 0, 0}, {5, 0, 0}}},
      {"end moved by the second plane only", {{5, 0, 0}, {15, 0, 0}}, true, false, true, {{5, 0, 0}, {10, 0, 0}}},
      {"rejected by the second plane after the first kept it", {{11, 0, 0}, {12, 0, 0}}, false, true, true,
       {{11, 0, 0}, {12, 0, 0}}},
      {"rejected by the first plane", {{-1, 0, 0}, {-2, 0, 0}}, false, true, true, {{-1, 0, 0}, {-2, 0, 0}}},
  };
  for (const region_case& c : cases) {
    line_type line = c.line;
    bool visible = false, start = false, end = false;
    float t = 0;
    Clip_line_to_region(&line, &visible, &start, &end, &t, &first);
    EXPECT_EQ(visible, c.visible) << c.name;
    EXPECT_EQ(start, c.start_clipped) << c.name;
    EXPECT_EQ(end, c.end_clipped) << c.name;
    EXPECT_EQ(line.start, c.clipped.start) << c.name;
    EXPECT_EQ(line.end, c.clipped.end) << c.name;
  }
}

// The frustum of the pyramid from the origin through the square -1..1 at z = -1 (looking down -z).
frustum_type View_frustum() {
  // The corners go row by row, not round the square: bottom left, bottom right, top left, top
  // right. At depth d below the origin the cross-section reaches from -d to d in x and y.
  return To_pyramid(zero_vector, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}).frustum;
}

TEST_F(Clipping, PyramidsAndFrustums) {
  pyramid_type pyramid = To_pyramid({0, 0, 1}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1});
  // Edges are stored relative to the apex: corner (1, 1, -1) minus apex (0, 0, 1) gives (1, 1,
  // -2).
  EXPECT_EQ(pyramid.edge[3], (vector_type{1, 1, -2}));
  frustum_type frustum = View_frustum();
  // The square only sets the slope of the sides; it is no far limit, so a point at z = -5 is still
  // inside.
  EXPECT_TRUE(Point_in_frustum({0, 0, -5}, &frustum));
  EXPECT_TRUE(Point_in_frustum({0.9f, -0.9f, -1}, &frustum));
  EXPECT_TRUE(Point_in_frustum({1, 1, -1}, &frustum)) << "on the sides counts as inside";
  EXPECT_FALSE(Point_in_frustum({0, 0, 5}, &frustum));
  EXPECT_FALSE(Point_in_frustum({2, 0, -1}, &frustum));
  // The two calls differ in the second vector alone, so that argument is what switches the flag.
  EXPECT_EQ(To_frustum(x_vector, x_vector, y_vector, y_vector).flag, 1);
  EXPECT_EQ(To_frustum(x_vector, y_vector, y_vector, y_vector).flag, 0);
  ortho_region_type region = To_ortho_region(To_plane(zero_vector, x_vector), To_plane(zero_vector, y_vector),
                                             To_plane(zero_vector, z_vector), To_plane(x_vector, x_vector),
                                             To_plane(y_vector, y_vector));
  // The fifth argument is the one plane whose point is y_vector, so the point is enough to show
  // that it landed in the last slot.
  EXPECT_EQ(region.plane[4].point, y_vector);
}

// All the lines but the last lie at z = -2, where the sides stand at x = -2 and x = 2.
TEST_F(Clipping, LinesAgainstAFrustum) {
  frustum_type frustum = View_frustum();
  struct frustum_case {
    const char* name;
    line_type line;
    bool visible, start_clipped, end_clipped;
  } cases[] = {
      {"inside", {{0, 0, -2}, {0.5f, 0, -3}}, true, false, false},
      {"across", {{-10, 0, -2}, {10, 0, -2}}, true, true, true},
      {"entering", {{-10, 0, -2}, {0, 0, -2}}, true, true, false},
      {"behind the eye", {{0, 0, 2}, {1, 0, 3}}, false, true, true},
  };
  for (const frustum_case& c : cases) {
    line_type line = c.line;
    bool visible = false, start = false, end = false;
    Clip_line_to_frustum(&line, &visible, &start, &end, &frustum);
    EXPECT_EQ(visible, c.visible) << c.name;
    EXPECT_EQ(start, c.start_clipped) << c.name;
    EXPECT_EQ(end, c.end_clipped) << c.name;
    // Frustum_clips_line is true only if part of the line survives and an end was cut. "behind the
    // eye" sets both clip flags yet expects false, because nothing is visible. It gets the
    // untouched c.line, since the local copy has already been clipped.
    EXPECT_EQ(Frustum_clips_line(&frustum, &c.line), c.visible && (c.start_clipped || c.end_clipped)) << c.name;
  }
  line_type across = To_line({-10, 0, -2}, {10, 0, -2});
  bool visible = false, start = false, end = false;
  Clip_line_to_frustum(&across, &visible, &start, &end, &frustum);
  EXPECT_EQ(across.start, (vector_type{-2, 0, -2}));
  EXPECT_EQ(across.end, (vector_type{2, 0, -2}));
}

// Here an end counts as clipped when it lies inside the frustum, the reverse of ordinary frustum
// clipping. A line passing right through keeps both its own ends, so neither flag is set although
// its middle is removed. The piece from the start stays in line and the far piece goes to second.
TEST_F(Clipping, TheOutsideOfAFrustum) {
  frustum_type frustum = View_frustum();
  struct outside_case {
    const char* name;
    line_type line;
    // When the line lies wholly inside, visible is false, both flags are set and the coordinates
    // are left as they were.
    bool visible, second_visible, start_clipped, end_clipped;
    line_type first, second;
  } cases[] = {
      {"passing through: two pieces", {{-10, 0, -2}, {10, 0, -2}}, true, true, false, false,
       {{-10, 0, -2}, {-2, 0, -2}}, {{2, 0, -2}, {10, 0, -2}}},
      {"wholly outside", {{0, 0, 2}, {1, 0, 3}}, true, false, false, false, {{0, 0, 2}, {1, 0, 3}}, {}},
      {"wholly inside", {{0, 0, -2}, {0.5f, 0, -3}}, false, false, true, true, {{0, 0, -2}, {0.5f, 0, -3}}, {}},
      {"leaving", {{0, 0, -2}, {10, 0, -2}}, true, false, true, false, {{2, 0, -2}, {10, 0, -2}}, {}},
      {"entering", {{-10, 0, -2}, {0, 0, -2}}, true, false, false, true, {{-10, 0, -2}, {-2, 0, -2}}, {}},
  };
  for (const outside_case& c : cases) {
    line_type line = c.line;
    line_type second{};
    bool visible = false, second_visible = false, start = false, end = false;
    Clip_line_to_anti_frustum(&line, &second, &visible, &second_visible, &start, &end, &frustum);
    EXPECT_EQ(visible, c.visible) << c.name;
    EXPECT_EQ(second_visible, c.second_visible) << c.name;
    EXPECT_EQ(start, c.start_clipped) << c.name;
    EXPECT_EQ(end, c.end_clipped) << c.name;
    EXPECT_EQ(line.start, c.first.start) << c.name;
    EXPECT_EQ(line.end, c.first.end) << c.name;
    // The second piece means something only when second_visible is set; the other cases leave it
    // as {} in the table and it is not compared.
    if (c.second_visible) {
      EXPECT_EQ(second.start, c.second.start) << c.name;
      EXPECT_EQ(second.end, c.second.end) << c.name;
    }
  }
}

// Each number takes a field of 12 characters with five decimals. A positive value leaves one
// leading blank, while -2.00000E+00 fills its field and so runs straight on from the number before
// it.
TEST_F(Clipping, WriteLine) {
  line_type line = To_line({1, -2, 0.5f}, {0, 0, 1e6f});
  EXPECT_EQ(Printed([&line] { Write_line(&line); }),
            "point1 =  1.00000E+00-2.00000E+00 5.00000E-01\npoint2 =  0.00000E+00 0.00000E+00 1.00000E+06\n");
}

}  // namespace
