// Visibility: bounds against the view pyramid, the ray tests that decide it, apparent sizes and centring.
#include "render/visibility.h"

#include <cmath>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "viewing_checks.h"

namespace {

using viewing_test::Ends_as_bad_case;
using viewing_test::Printed;

// Culling asks the current window how its backend last projected: a window record stands in, perspective
// unless a test says otherwise.
class VisibilityTest : public viewing_test::ViewingTest {
 protected:
  // Starts every test from a 400 by 300 perspective view of 60 degrees, with the fixture's own
  // window record as the current window.
  void SetUp() override {
    ViewingTest::SetUp();
    Use_projection(400, 300);
    window_.projection.orthographic = 0;
    current_window_ptr = &window_;
  }
  // The global pointer aims at a member of this fixture, which dies with the test, so it is
  // cleared before the next test could follow it.
  void TearDown() override {
    current_window_ptr = nullptr;
    ViewingTest::TearDown();
  }
  backend_window window_{};
};

// Makes the bounds from the transformation but does not keep the two together. Callers hand the
// same transformation to the visibility function again, because bounds and placement are separate
// arguments there.
bounding_type Bounds_of(bounding_kind_type kind, const trans_type& t) {
  bounding_type bounds;
  Make_bounds(&bounds, kind, &t);
  return bounds;
}

// The table is indexed by the enumeration's value, so its order must stay visible, invisible,
// partial. A value past 2 would read beyond the array.
const char* Name(visibility_type visibility) {
  static const char* const kNames[] = {"completely visible", "completely invisible", "partially visible"};
  return kNames[visibility];
}

// Shapes reach from their origin by plus and minus each axis. With a 60 degree view, half the
// width at depth y is y * tan 30. The box at x = 4.6 spans x 3.6 to 5.6 and depths 9 to 11: its
// near right corner lies outside the half width 5.2 at depth 9, while its left side is inside, so
// it is partial. The shapes 100 wide have no corner in view and still must not be reported
// invisible.
TEST_F(VisibilityTest, BoundsAgainstTheViewPyramid) {
  // One transformation serves twice, to make the bounds and to place them.
  struct Case {
    const char* name;
    bounding_kind_type kind;
    trans_type t;
    visibility_type expected;
  } cases[] = {
      {"box containing the eye", box_bounds, unit_trans, partially_visible},
      {"large box around the eye", box_bounds, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}}, partially_visible},
      {"box wholly behind the eye", box_bounds, {{0, -10, 0}, x_vector, y_vector, z_vector}, completely_invisible},
      {"small box ahead", box_bounds, {{0, 10, 0}, x_vector, y_vector, z_vector}, completely_visible},
      {"box across the right side", box_bounds, {{4.6f, 10, 0}, x_vector, y_vector, z_vector}, partially_visible},
      {"box beside the view", box_bounds, {{20, 10, 0}, x_vector, y_vector, z_vector}, completely_invisible},
      {"wall across the whole view", box_bounds, {{0, 10, 0}, {100, 0, 0}, y_vector, {0, 0, 100}},
       partially_visible},
      {"facing square ahead", square_bounds, {{0, 10, 0}, x_vector, z_vector, y_vector}, completely_visible},
      {"facing square covering the view", square_bounds, {{0, 10, 0}, {100, 0, 0}, {0, 0, 100}, y_vector},
       partially_visible},
      {"facing square behind the eye", square_bounds, {{0, -10, 0}, x_vector, z_vector, y_vector},
       completely_invisible},
      {"edge-on square ahead", square_bounds, {{0, 5, 0}, x_vector, y_vector, z_vector}, completely_visible},
      {"edge-on square wider than the view", square_bounds, {{0, 5, 0}, {10, 0, 0}, y_vector, z_vector},
       partially_visible},
      {"edge-on square beside the view", square_bounds, {{20, 5, 0}, x_vector, y_vector, z_vector},
       completely_invisible},
      {"edge-on square through the eye", square_bounds, {{0, 0, 0}, x_vector, {0, 5, 0}, z_vector},
       partially_visible},
      {"no bounds", no_bounds, unit_trans, completely_visible},
      {"unbounded plane", unbounded_plane, unit_trans, partially_visible},
      {"unbounded solid", unbounded_solid, unit_trans, partially_visible},
  };
  for (const Case& c : cases) {
    bounding_type bounds = Bounds_of(c.kind, c.t);
    visibility_type got = Bounds_visibility(bounds, &c.t, current_viewport_ptr);
    EXPECT_EQ(got, c.expected) << c.name << ": " << Name(got);
    // With false as the last argument the pyramid has no say: even the box behind the eye,
    // invisible above, must come back completely visible.
    EXPECT_EQ(Viewport_visibility(bounds, &c.t, current_viewport_ptr, false), completely_visible)
        << c.name << " under an orthographic backend projection";
  }
}

// Here the answer hangs on the window record alone. The same box behind the eye is completely
// invisible when this flag is 0, so the test shows that Bounds_visibility reads the flag from the
// current window.
TEST_F(VisibilityTest, AWindowProjectingOrthographicallySeesEveryBoundsWhole) {
  window_.projection.orthographic = 1;
  trans_type behind = {{0, -10, 0}, x_vector, y_vector, z_vector};
  EXPECT_EQ(Bounds_visibility(Bounds_of(box_bounds, behind), &behind, current_viewport_ptr), completely_visible);
}

// Checks one direction only. A decided answer must hold at every sampled point of the box, while a
// partial answer is always accepted, since it claims nothing that samples could refute.
TEST_F(VisibilityTest, DecidedAnswersAgreeWithSamplesOfRandomBoxes) {
  // The side normals point into the view, so a positive product with all four means inside. The
  // planes pass through the eye, which is why a point can be tested without subtracting a plane
  // point.
  const pyramid_type& pyramid = current_viewport_ptr->pyramid;
  const vector_type* normals[4] = {&pyramid.frustum.first, &pyramid.frustum.second, &pyramid.frustum.third,
                                   &pyramid.frustum.fourth};
  // The least margin of a point inside the four side planes, relative to its distance from the eye.
  auto margin = [&](vector_type p) {
    // Each quotient is the sine of the angle between the point's direction and a side plane, hence
    // within -1 to 1, and any of them replaces this start value. The 1e-6 floor on the length
    // keeps a sample at the eye from dividing by zero.
    float least = 1e30f;
    for (const vector_type* n : normals)
      least = std::min(least, Dot_product(p, *n) / (Vector_length(*n) * std::max(Vector_length(p), 1e-6f)));
    return least;
  };
  RandomGeometry random(113);
  // Indexed by the answer itself, visible 0 and invisible 1. Partial would index past the end, so
  // the loop must skip it before counting.
  int decided[2] = {0, 0};
  for (int n = 0; n < 400; ++n) {
    // Boxes of every size around the view: ahead, beside, behind and around the eye.
    float depth = random.Value(-10, 40), size = random.Value(0.05f, 4);
    // Sideways offsets grow with the distance, so boxes fall inside, across and beside the view at
    // any depth. At depth 20 the centre strays up to 16 sideways, where half the view is about
    // 11.5 wide.
    float spread = std::fabs(depth);
    vector_type origin{random.Value(-0.8f, 0.8f) * spread, depth, random.Value(-0.6f, 0.6f) * spread};
    // The three axes are drawn independently, so the boxes are generally skewed and not
    // rectangular.
    trans_type t{origin, random.Vector(size), random.Vector(size), random.Vector(size)};
    // Calls the pyramid test directly, so neither the window's flag nor the viewport's kind takes
    // part.
    visibility_type answer = Bounds_in_pyramid(Bounds_of(box_bounds, t), &t, &pyramid);
    if (answer == partially_visible) continue;
    ++decided[answer];
    constexpr int kSteps = 10;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; j <= kSteps; ++j)
        for (int k = 0; k <= kSteps; ++k) {
          // Maps steps 0, 5 and 10 to -1, 0 and 1, so the 11 by 11 by 11 samples include the box's
          // corners and faces as well as its centre.
          auto f = [](int step) { return -1.0f + 2.0f * float(step) / kSteps; };
          vector_type p = t.origin + t.x_axis * f(i) + t.y_axis * f(j) + t.z_axis * f(k);
          // A visible box needs every sample inside all four planes, an invisible one needs every
          // sample outside at least one. The 1e-4 allows for rounding at the planes.
          if (answer == completely_visible)
            ASSERT_GT(margin(p), -1e-4f) << t << " is not wholly visible at " << p;
          else
            ASSERT_LT(margin(p), 1e-4f) << t << " is not wholly invisible at " << p;
        }
  }
  // Without these two checks, a function that always answered partially visible would pass the
  // loop untested.
  EXPECT_GT(decided[completely_visible], 0);
  EXPECT_GT(decided[completely_invisible], 0);
}

// Directions are not normalised, so each can be read as a point the ray goes through. {0.2, 1, 0}
// is at x = 1.8 when it reaches the near face at depth 9, past the side at 1. The ray has one end:
// the box straight behind its direction does not count as met.
TEST_F(VisibilityTest, RaysFromTheEyeMeetBoxes) {
  struct Case {
    const char* name;
    trans_type box;
    vector_type direction;
    bool expected;
  } cases[] = {
      {"straight through", {{0, 10, 0}, x_vector, y_vector, z_vector}, {0, 1, 0}, true},
      {"through a far corner", {{0, 10, 0}, x_vector, y_vector, z_vector}, {0.99f, 11, 0.99f}, true},
      {"past its side", {{0, 10, 0}, x_vector, y_vector, z_vector}, {0.2f, 1, 0}, false},
      {"away from it", {{0, 10, 0}, x_vector, y_vector, z_vector}, {0, -1, 0}, false},
      {"from inside", {{0, 0, 0}, x_vector, y_vector, z_vector}, {3, -1, 2}, true},
      {"turned and stretched", {{0, 10, 0}, {2, 2, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}, {1, 11, 0}, true},
      {"beside the turned box", {{0, 10, 0}, {2, 2, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}, {0, 1, 0.2f}, false},
  };
  for (const Case& c : cases) {
    coord_axes_type axes = Frame_of(c.box);
    EXPECT_EQ(Axes_clips_ray(&axes, c.direction), c.expected) << c.name;
  }
}

TEST_F(VisibilityTest, RaysFromTheEyePassThroughSquares) {
  // Makes the tilted square's axes unit vectors at 45 degrees. Its top edge is then at depth 9.29
  // and height 0.71, a slope of 0.076, so the ray of slope 0.09 passes above it, though it would
  // still meet the facing square, whose top has slope 0.1.
  const float k = std::sqrt(0.5f);
  const trans_type facing{{0, 10, 0}, x_vector, z_vector, y_vector};
  const trans_type tilted{{0, 10, 0}, x_vector, {0, -k, k}, {0, k, k}};
  // The frame of a flat shape: its z axis as short as its corners' rounding lets it be.
  const trans_type flat{{0, 10, 0}, x_vector, z_vector, {0, 1e-7f, 0}};
  struct Case {
    const char* name;
    // Points at the squares above, because the call needs the transformation as well as the bounds
    // made from it.
    const trans_type* square;
    vector_type direction;
    bool expected;
  } cases[] = {
      {"through the centre", &facing, {0, 1, 0}, true},
      {"near a corner", &facing, {0.9f, 10, 0.9f}, true},
      {"past a side", &facing, {1.1f, 10, 0}, false},
      {"past a corner", &facing, {1.05f, 10, 1.05f}, false},
      {"along its plane", &facing, {1, 0, 0}, false},
      {"away from it", &facing, {0, -1, 0}, false},
      {"tilted, through the centre", &tilted, {0, 1, 0}, true},
      {"tilted, past the top", &tilted, {0, 1, 0.09f}, false},
      {"flat, through the centre", &flat, {0, 1, 0}, true},
      {"flat, near a corner", &flat, {0.9f, 10, 0.9f}, true},
      {"flat, along its plane", &flat, {1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    bounding_type bounds = Bounds_of(square_bounds, *c.square);
    EXPECT_EQ(Square_clips_ray(bounds.square, c.square, c.direction), c.expected) << c.name;
  }
}

// The size is the angle spanned by the half diagonal to both sides of the centre, divided by the
// field of view.
TEST_F(VisibilityTest, VisualSizeIsTheApparentAngleOverTheFieldOfView) {
  // Chosen so that both half diagonals are 1: three box axes of 1/sqrt(3), or two square axes of
  // sqrt(0.5). Both centres are 10 from the eye, the square's by 6, 8, 10, so one expected value
  // serves both shapes.
  const float box_axis = 1.0f / std::sqrt(3.0f), square_axis = std::sqrt(0.5f);
  const trans_type box{{0, 10, 0}, {box_axis, 0, 0}, {0, box_axis, 0}, {0, 0, box_axis}};
  const trans_type square{{6, 8, 0}, {square_axis, 0, 0}, {0, 0, square_axis}, {0, 1, 0}};
  const float at_60 = 2.0f * std::atan(0.1f) * radians_to_degrees / 60.0f;
  // Checks the expected value itself: 2 * atan(0.1) is 11.42 degrees, and 11.42 / 60 is 0.19.
  EXPECT_NEAR(at_60, 0.19f, 0.001f);
  EXPECT_NEAR(Visual_size(box_bounds, box, current_projection_ptr), at_60, 1e-5f);
  EXPECT_NEAR(Visual_size(square_bounds, square, current_projection_ptr), at_60, 1e-5f);
  // Kinds without a finite extent count as spanning 180 degrees, and 180 / 60 is 3.
  for (bounding_kind_type kind : {no_bounds, unbounded_plane, unbounded_solid})
    EXPECT_EQ(Visual_size(kind, box, current_projection_ptr), 3.0f) << kind;
  EXPECT_NEAR(Visual_size(box_bounds, {zero_vector, x_vector, y_vector, z_vector}, current_projection_ptr), 3.0f,
              1e-5f)
      << "bounds around the eye span 180 degrees";
  // The angle stays and only the divisor changes, so the size falls from 0.190 to 0.127.
  Use_projection(400, 300, 90.0f);
  EXPECT_NEAR(Visual_size(box_bounds, box, current_projection_ptr), at_60 * 60.0f / 90.0f, 1e-5f);
}

// Centring keeps the object's turned axes and moves it along the view direction until its bounds
// span two thirds of the field of view, a third to either side of the centre. For 60 degrees that
// is 40 in all, 20 each way.
TEST_F(VisibilityTest, CentredObjectsFillAThirdOfTheFieldOfView) {
  RandomGeometry random(114);
  for (int n = 0; n < 100; ++n) {
    trans_type t = random.Invertible_trans(), m = random.Invertible_trans();
    float field_of_view = random.Value(10, 170);
    Use_projection(400, 300, field_of_view);
    trans_type centred = Center_object(t, &m, current_projection_ptr);
    trans_type expected = t;
    // The object's own position must not matter, so it is dropped before the second
    // transformation. Only axes are compared with this result, and with zero tolerance.
    expected.origin = zero_vector;
    Transform_trans(&expected, &m);
    EXPECT_TRUE(Near(centred.x_axis, expected.x_axis, 0.0f));
    EXPECT_TRUE(Near(centred.z_axis, expected.z_axis, 0.0f));
    // The y axis is the view direction, so a centred object has exactly zero x and z, and its
    // distance is all in y.
    EXPECT_EQ(centred.origin.x, 0.0f);
    EXPECT_EQ(centred.origin.z, 0.0f);
    EXPECT_NEAR(Visual_size(box_bounds, centred, current_projection_ptr), 2.0f / 3.0f, 1e-4f) << field_of_view;
  }
}

// A square placed by a sheared or unevenly scaled transformation keeps its plane in the span of its x and y axes,
// while its z axis leans off the normal. A wall 5 ahead that covers the view has no edge in it: only the rays
// through the pyramid's corners can find it, and they must meet it in its own plane.
TEST_F(VisibilityTest, ASquareUnderAShearIsFoundInItsOwnPlane) {
  // The walls reach 50 to each side at depth 5, where half the view is only 2.9 wide. With the z
  // axis in the wall's plane the three axes no longer span space, so the plane has to come from
  // the x and y axes alone.
  struct Case {
    const char* name;
    trans_type t;
    visibility_type expected;
  } cases[] = {
      {"wall with its normal as z axis", {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {0, 1, 0}}, partially_visible},
      {"wall with a z axis leaning down", {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {0, 1, -3}}, partially_visible},
      {"wall with a z axis leaning sideways", {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {3, 1, 0}}, partially_visible},
      {"wall with a z axis in its plane", {{0, 5, 0}, {50, 0, 0}, {0, 0, 50}, {1, 0, 0}}, partially_visible},
      {"small leaning square ahead", {{0, 5, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}, {0, 1, -3}}, completely_visible},
      {"leaning square beside the view", {{100, 5, 0}, {10, 0, 0}, {0, 0, 10}, {0, 1, -3}}, completely_invisible},
  };
  for (const Case& c : cases) {
    bounding_type bounds = Bounds_of(square_bounds, c.t);
    // Compares names instead of values so that a failure prints words.
    EXPECT_STREQ(Name(Bounds_in_pyramid(bounds, &c.t, &current_viewport_ptr->pyramid)), Name(c.expected)) << c.name;
  }
}

TEST_F(VisibilityTest, KindsOutsideTheirEnumerationAreImpossibleCases) {
  bounding_type bounds = Bounds_of(box_bounds, unit_trans);
  bounds.kind = bounding_kind_type(5);
  EXPECT_TRUE(Ends_as_bad_case([&] { Bounds_visibility(bounds, &unit_trans, current_viewport_ptr); }));
  // The kind is made valid again so that the next failure can only come from the viewport's kind.
  bounds.kind = box_bounds;
  current_viewport_ptr->kind = fisheye;
  EXPECT_TRUE(Ends_as_bad_case([&] { Bounds_visibility(bounds, &unit_trans, current_viewport_ptr); }));
  // The size and centring functions are given the projection and not the viewport, so it is the
  // projection's kind that has to be wrong here.
  current_projection_ptr->kind = orthographic;
  EXPECT_TRUE(Ends_as_bad_case([] { Visual_size(box_bounds, unit_trans, current_projection_ptr); }));
  EXPECT_TRUE(Ends_as_bad_case([] { Center_object(unit_trans, &unit_trans, current_projection_ptr); }));
  EXPECT_TRUE(Ends_as_bad_case([] { Write_visibility(visibility_type(3)); }));
}

TEST_F(VisibilityTest, VisibilitiesPrintTheirNames) {
  EXPECT_EQ(Printed([] { Write_visibility(completely_visible); }), "completely_visible");
  EXPECT_EQ(Printed([] { Write_visibility(completely_invisible); }), "completely_invisible");
  EXPECT_EQ(Printed([] { Write_visibility(partially_visible); }), "partially_visible");
}

}  // namespace
