// Projections: the perspective mapping, its rays, the screen and display conversions, the field of view
// rule and the pixel conversion of points near the eye plane.
#include <cmath>
#include <limits>

#include "render/visibility.h"
#include "viewing_checks.h"

namespace {

using viewing_test::Ends_as_bad_case;
using viewing_test::Ends_with;
using viewing_test::Printed;

// Checks how points in the eye's frame (x right, y depth, z up) become window positions (h right,
// v down) and how positions become rays again. Most tests set up a current projection with
// Use_projection first, because the mapping functions read that shared record instead of taking it
// as an argument. Results are compared with hand-worked values or sent back through the opposite
// mapping. Unusual input is covered too: some of it is absorbed into a finite result, some ends
// the run.
class ProjectionTest : public viewing_test::ViewingTest {};

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The eye distance of a 400 × 300 box at 60 degrees: 250 / tan 30°.
const float kD = 250.0f / std::tan(30.0f * degrees_to_radians);

// The mapping is h = 200 + D·x/y and v = 150 - D·z/y with D about 433; the minus is there because
// rows count downwards. The point (0, 2, 1) therefore gets v = 150 - 216.5 = -66.5, outside the
// box, since nothing is clipped at this stage. A depth of 0 is divided as 1 but returned as 0, and
// a negative depth flips both offsets.
TEST_F(ProjectionTest, A400By300BoxAt60DegreesMapsAroundItsCentre) {
  projection_type* projection = Use_projection(400, 300);
  EXPECT_NEAR(projection->eye_distance[0], 433.01f, 0.01f);
  EXPECT_EQ(projection->eye_distance[1], projection->eye_distance[0]);
  EXPECT_EQ(projection->width, 400);
  EXPECT_EQ(projection->height, 300);
  struct Case {
    const char* name;
    vector_type eye_point;
    vector_type expected;  // (h, v, depth)
  } cases[] = {
      {"straight ahead is the centre", {0, 1, 0}, {200, 150, 1}},
      {"one to the right", {1, 1, 0}, {200 + kD, 150, 1}},
      {"up is towards row 0", {0, 2, 1}, {200, 150 - kD / 2, 2}},
      {"depth 0 maps as depth 1", {1, 0, 0}, {200 + kD, 150, 0}},
      {"behind the eye mirrors", {1, -1, 1}, {200 - kD, 150 + kD, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Project_point_to_point(&c.eye_point), c.expected, 0.01f)) << c.name;
    // The two-component variant returns no depth, so the expected one is filled in and Near
    // compares just h and v.
    vector2_type flat = Project_point_to_point2(c.eye_point);
    EXPECT_TRUE(Near({flat.x, flat.y, c.expected.z}, c.expected, 0.01f)) << c.name;
  }
  // The direction is not normalised: it is (h - 200, D, 150 - v), with the eye distance as its y.
  EXPECT_TRUE(Near(Project_pixel_to_ray({200, 150}).direction, {0, projection->eye_distance[0], 0}, 0.0f));
  EXPECT_TRUE(Near(Project_pixel_to_ray({0, 0}).direction, {-200, kD, 150}, 0.01f));
  // Takes offsets from the centre with v upwards, so (-200, 150) names the same spot as pixel (0,
  // 0) above.
  EXPECT_TRUE(Near(Project_point2_to_ray({-200, 150}).direction, {-200, kD, 150}, 0.01f));
  // Screen coordinates run from 0 to 1 with v upwards, display coordinates in pixels with v
  // downwards; depth passes through unchanged.
  EXPECT_TRUE(Near(Screen_to_display({0, 0, 7}), {0, 300, 7}, 0.0f)) << "bottom left";
  EXPECT_TRUE(Near(Screen_to_display({1, 1, 7}), {400, 0, 7}, 0.0f)) << "top right";
  EXPECT_TRUE(Near(Display_to_screen({100, 75, 7}), {0.25f, 0.75f, 7}, 1e-6f));
}

TEST_F(ProjectionTest, TheBoxAspectRatioAndKindFillTheRecord) {
  projection_type* projection = New_projection(orthographic, 45.0f, {10, 20, 410, 320}, 2.0f);
  EXPECT_EQ(projection->kind, perspective) << "every projection maps in perspective";
  EXPECT_EQ(projection->requested_kind, orthographic);
  EXPECT_EQ(projection->field_of_view, 45.0f);
  EXPECT_EQ(projection->h_center, 210.0f);
  EXPECT_EQ(projection->v_center, 170.0f);
  // The width of 400 counts as 400 / 2 = 200, so half the diagonal is 180.3 and the distance 180.3
  // / tan 22.5°, about 435.2.
  float expected = std::sqrt(200.0f * 200.0f + 300.0f * 300.0f) * 0.5f / std::tan(22.5f * degrees_to_radians);
  EXPECT_NEAR(projection->eye_distance[0], expected, 1e-3f) << "horizontal pixels count divided by the aspect";
  current_projection_ptr = projection;
  vector_type p{1, 2, 0};
  // The aspect divided out of the distance is multiplied back in for h: 0.5 · 2 · 435.2 + 210 =
  // 645.2.
  EXPECT_NEAR(Project_point_to_point(&p).x, 0.5f * 2.0f * expected + 210.0f, 1e-3f);
  Free_projection(&current_projection_ptr);
  EXPECT_EQ(current_projection_ptr, nullptr);
}

// The reverse projection takes offsets from the centre and, as third component, -1 / depth rather
// than the depth: 2 units away is -0.5. The tolerance grows with p.y because recovering x and z
// multiplies rounding errors by the depth.
TEST_F(ProjectionTest, PointsAndTheirReverseProjectionsRoundTrip) {
  Use_projection(640, 480, 50.0f, 1.5f);
  float distance = current_projection_ptr->eye_distance[0];
  RandomGeometry random(110);
  for (int n = 0; n < 200; ++n) {
    vector_type p{random.Value(-10, 10), random.Value(0.5f, 50), random.Value(-10, 10)};
    vector_type q{p.x / p.y * 1.5f * distance, p.z / p.y * distance, -1.0f / p.y};
    EXPECT_TRUE(Near(Reverse_project_point_to_point(q), p, 1e-4f * p.y)) << p;
  }
}

// A ray's direction ends on the image plane, at a depth equal to the eye distance. Projecting that
// end as a point must therefore give the pixel's own h and v back, without a half-pixel shift to
// its centre.
TEST_F(ProjectionTest, APixelsRayMeetsTheImagePlaneAtThatPixel) {
  RandomGeometry random(111);
  for (int n = 0; n < 200; ++n) {
    int32_t width = int32_t(random.Value(1, 2000)), height = int32_t(random.Value(1, 2000));
    Use_projection(width, height, random.Value(5, 170), random.Value(0.25f, 4));
    pixel_type pixel{int32_t(random.Value(0, float(width))), int32_t(random.Value(0, float(height)))};
    ray_type ray = Project_pixel_to_ray(pixel);
    EXPECT_TRUE(Near(ray.origin, zero_vector, 0.0f));
    EXPECT_EQ(ray.direction.y, current_projection_ptr->eye_distance[0]);
    vector_type back = Project_point_to_point(&ray.direction);
    EXPECT_NEAR(back.x, float(pixel.h), 2e-3f) << width << " x " << height;
    EXPECT_NEAR(back.y, float(pixel.v), 2e-3f) << width << " x " << height;
  }
}

// A point of the window, odd sizes and pixel aspects included: its ray is projected back onto the same point.
TEST_F(ProjectionTest, AWindowPointsRayIsProjectedBackOntoThatPoint) {
  RandomGeometry random(112);
  for (int n = 0; n < 200; ++n) {
    int32_t width = int32_t(random.Value(1, 2000)), height = int32_t(random.Value(1, 2000));
    Use_projection(width, height, random.Value(5, 170), random.Value(0.25f, 4));
    // The point keeps its fraction, so places between whole pixel coordinates are covered here
    // too.
    vector2_type point{random.Value(0, float(width)), random.Value(0, float(height))};
    ray_type ray = Project_window_point_to_ray(point);
    EXPECT_TRUE(Near(ray.origin, zero_vector, 0.0f));
    vector_type back = Project_point_to_point(&ray.direction);
    EXPECT_NEAR(back.x, point.x, 2e-3f) << width << " x " << height;
    EXPECT_NEAR(back.y, point.y, 2e-3f) << width << " x " << height;
  }
}

// Converting an out-of-range float to an integer is undefined in C++, so the mapping has to limit
// the value first. Dividing by 1e-30 gives about 4.3e32, far beyond int32_t, and ends at the limit
// of its sign. An offset of -200.5 gives h = -0.5 and so pixel 0, where rounding down would give
// -1.
TEST_F(ProjectionTest, PixelsTruncateTowardsZeroAndSaturate) {
  Use_projection(400, 300);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    vector_type eye_point;
    pixel_type expected;
  } cases[] = {
      {"centre", {0, 1, 0}, {200, 150}},
      {"fractions truncate", {0.7f / kD, 1, -0.7f / kD}, {200, 150}},
      {"negative fractions truncate up", {-200.5f / kD, 1, 150.5f / kD}, {0, 0}},
      {"near the eye plane to the right and down", {1, 1e-30f, -1}, {kMax, kMax}},
      {"near the eye plane to the left and up", {-1, 1e-30f, 1}, {kMin, kMin}},
      {"infinite", {kInfinity, 1, kInfinity}, {kMax, kMin}},
      {"not a number", {kNaN, 1, kNaN}, {0, 0}},
      {"infinite depth", {1, kInfinity, 1}, {200, 150}},
  };
  for (const Case& c : cases) EXPECT_EQ(Project_point_to_pixel(c.eye_point), c.expected) << c.name;
}

TEST_F(ProjectionTest, UnusableFieldsOfViewCountAs60DegreesAndStayFinite) {
  projection_type* sixty = Use_projection(400, 300);
  // Kept as a value, so that the comparison below does not depend on the first record while
  // further projections are set up.
  const float sixty_distance = sixty->eye_distance[0];
  const trans_type box{{0, 10, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    float field_of_view;
    bool counts_as_60;
  } cases[] = {{0, true},   {-10, true},  {kNaN, true},   {kInfinity, true}, {-kInfinity, true},
               {180, true}, {200, true},  {59.9f, false}, {179.9f, false},   {0.001f, false}};
  for (const Case& c : cases) {
    projection_type* projection = Use_projection(400, 300, c.field_of_view);
    // NaN never equals itself, so that case needs its own test.
    EXPECT_TRUE(std::isnan(c.field_of_view) ? std::isnan(projection->field_of_view)
                                            : projection->field_of_view == c.field_of_view)
        << "the applet's value is kept";
    float distance = projection->eye_distance[0];
    EXPECT_TRUE(std::isfinite(distance) && distance > 0) << c.field_of_view;
    // Nearly 60 is still taken as given: 59.9 degrees yields about 433.9 instead of 433.0.
    EXPECT_EQ(distance == sixty_distance, c.counts_as_60) << c.field_of_view;
    for (bounding_kind_type kind : {box_bounds, square_bounds, no_bounds})
      EXPECT_TRUE(std::isfinite(Visual_size(kind, box, projection))) << c.field_of_view;
    trans_type centred = Center_object(box, &unit_trans, projection);
    EXPECT_TRUE(std::isfinite(centred.origin.y) && centred.origin.y > 0) << c.field_of_view;
    EXPECT_TRUE(std::isfinite(Project_point_to_point(&box.origin).x)) << c.field_of_view;
  }
}

// The aspect ratio is a divisor in the eye distance. Negative zero compares equal to zero and has
// to be stopped as well.
TEST_F(ProjectionTest, AZeroAspectRatioEndsTheRun) {
  EXPECT_TRUE(Ends_with([] { New_projection(perspective, 60.0f, {0, 0, 400, 300}, 0.0f); }, "Invalid aspect ratio."));
  EXPECT_TRUE(Ends_with([] { New_projection(perspective, 60.0f, {0, 0, 400, 300}, -0.0f); }, "application error"));
}

TEST_F(ProjectionTest, MappingKindsOtherThanPerspectiveAreImpossibleCases) {
  for (projection_kind_type kind : {orthographic, fisheye, panoramic, projection_kind_type(4)}) {
    Use_projection(400, 300);
    // The kind is forced into the record because New_projection stores perspective whatever kind
    // is requested.
    current_projection_ptr->kind = kind;
    vector_type p{0, 1, 0};
    EXPECT_TRUE(Ends_as_bad_case([&] { Project_point_to_point(&p); })) << kind;
    EXPECT_TRUE(Ends_as_bad_case([] { Project_pixel_to_ray({0, 0}); })) << kind;
    EXPECT_TRUE(Ends_as_bad_case([] { Project_point_to_ray({0, 0, -1}); })) << kind;
  }
}

TEST_F(ProjectionTest, KindsPrintTheirNames) {
  // Indexed by the enum's value, so the names must stay in the enum's order.
  const char* names[] = {"orthographic", "perspective", "fisheye", "panoramic"};
  char buffer[16];
  for (int kind = orthographic; kind <= panoramic; ++kind) {
    EXPECT_STREQ(Projection_kind_to_str(buffer, projection_kind_type(kind)), names[kind]);
    EXPECT_EQ(Printed([&] { Write_projection_kind(projection_kind_type(kind)); }), names[kind]);
  }
  EXPECT_TRUE(Ends_as_bad_case([&] { Projection_kind_to_str(buffer, projection_kind_type(4)); }));
}

}  // namespace
