// The camera: world-to-eye transformations of both coordinate kinds, the stereo eyes and the kind names.
#include <cmath>

#include "viewing_checks.h"

namespace {

using viewing_test::Ends_as_bad_case;
using viewing_test::Printed;

// Checks Find_eye_trans against hand-worked points and random views, then the three
// transformations that Set_eye stores for the centre, left and right eyes. The view is described
// by globals: Set_camera writes the eye, the look-at point and the coordinate kind, while the
// tests set roll, deltas and stereo themselves. They must be set before Find_eye_trans or Set_eye
// is called. In eye space the view runs along +y with z up; x grows to the right for right_handed
// and is mirrored for left_handed.
class CameraTest : public viewing_test::ViewingTest {};

// The eye-space image of a world point through t.
vector_type Apply(const trans_type& t, vector_type p) {
  // p is the function's own copy, so the caller's point stays unchanged.
  Transform_point(&p, &t);
  return p;
}

// Where an eye transformation puts the eye, in world coordinates.
vector_type Eye_position(const trans_type& t) {
  trans_type inverse;
  // The eye is the origin of eye space, so mapping that origin back gives its place in the world.
  Inverse_trans(&inverse, &t);
  return inverse.origin;
}

void Set_camera(vector_type eye, vector_type lookat, eye_coords_kind_type kind) {
  eye_point = eye;
  lookat_point = lookat;
  eye_coords_kind = kind;
}

TEST_F(CameraTest, EyeTransformationsOfBothKindsPutTheViewStraightAhead) {
  // With the view along +y, turning right by 10 degrees points it at (s10, c10, 0), and looking up
  // by 10 at (0, c10, s10). Both points must therefore land on (0, 1, 0).
  const float c10 = std::cos(10.0f * degrees_to_radians), s10 = std::sin(10.0f * degrees_to_radians);
  struct Case {
    const char* name;
    vector_type eye, lookat;
    float roll, delta_yaw, delta_pitch;
    vector_type world;     // a world point
    // The moved eye shows the working: (4, 6, 3) - (1, 2, 3) is (3, 4, 0), of length 5, so the
    // look-at point lands on (0, 5, 0). Where eye and look-at point coincide there is no
    // direction, and the expected image is just the offset from the eye, turned by any roll.
    vector_type expected;  // its right-handed eye-space image
  } cases[] = {
      {"identity", {0, 0, 0}, {0, 1, 0}, 0, 0, 0, {1, 2, 3}, {1, 2, 3}},
      {"look along +x: yaw 90", {0, 0, 0}, {1, 0, 0}, 0, 0, 0, {1, 0, 0}, {0, 1, 0}},
      {"look along +x: +y is on the left", {0, 0, 0}, {1, 0, 0}, 0, 0, 0, {0, 1, 0}, {-1, 0, 0}},
      {"look back along -y: yaw 180", {0, 0, 0}, {0, -2, 0}, 0, 0, 0, {1, -2, 0}, {-1, 2, 0}},
      {"look along (-1, -1): yaw 225", {0, 0, 0}, {-1, -1, 0}, 0, 0, 0, {-1, -1, 0}, {0, std::sqrt(2.0f), 0}},
      {"eye below the look-at point", {0, 0, 0}, {0, 0, 5}, 0, 0, 0, {0, 0, 5}, {0, 5, 0}},
      {"eye below: world forward is down", {0, 0, 0}, {0, 0, 5}, 0, 0, 0, {0, 1, 0}, {0, 0, -1}},
      {"eye above: pitch 90", {0, 0, 4}, {0, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 4, 0}},
      {"eye equal to the look-at point", {1, 2, 3}, {1, 2, 3}, 0, 0, 0, {2, 2, 4}, {1, 0, 1}},
      {"eye equal to the look-at point, rolled", {1, 2, 3}, {1, 2, 3}, 90, 0, 0, {2, 2, 3}, {0, 0, -1}},
      {"moved eye", {1, 2, 3}, {4, 6, 3}, 0, 0, 0, {4, 6, 3}, {0, 5, 0}},
      {"roll 90", {0, 0, 0}, {0, 1, 0}, 90, 0, 0, {1, 0, 0}, {0, 0, -1}},
      {"delta yaw 10 turns to the right", {0, 0, 0}, {0, 1, 0}, 0, 10, 0, {s10, c10, 0}, {0, 1, 0}},
      {"delta pitch 10 looks up", {0, 0, 0}, {0, 1, 0}, 0, 0, 10, {0, c10, s10}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    for (eye_coords_kind_type kind : {right_handed, left_handed}) {
      Set_camera(c.eye, c.lookat, kind);
      // The three angles are written for each case, so none carries over from the row before.
      roll = c.roll;
      delta_yaw = c.delta_yaw;
      delta_pitch = c.delta_pitch;
      vector_type expected = c.expected;
      // The kinds differ only in the sign of x: (1, 2, 3) becomes (-1, 2, 3).
      if (kind == left_handed) expected.x = -expected.x;
      EXPECT_TRUE(Near(Apply(Find_eye_trans(center_eye), c.world), expected, 1e-5f))
          << c.name << (kind == left_handed ? ", left-handed" : ", right-handed");
    }
  }
  Set_camera({0, 0, 0}, {0, 1, 0}, right_handed);
  // Clears the last row's pitch of 10, which would keep the plain view along +y from being the
  // identity.
  roll = delta_yaw = delta_pitch = 0.0f;
  trans_type identity = Find_eye_trans(center_eye);
  EXPECT_TRUE(Equal_trans(&identity, &unit_trans));
}

TEST_F(CameraTest, RandomViewsLookAtTheirPointWithWorldXOnTheSideOfTheirKind) {
  RandomGeometry random(20);
  for (int n = 0; n < 500; ++n) {
    vector_type eye = random.Vector(50), lookat = random.Vector(50);
    vector_type d = lookat - eye;
    float distance = Vector_length(d);
    // Skips views whose horizontal part is under a tenth of their length, for there the cross
    // product with z nearly vanishes.
    if (std::hypot(d.x, d.y) < 0.1f * distance) continue;  // no side to speak of for a vertical view
    // For a view along +y this is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), the viewer's right.
    vector_type right = Cross_product(d, z_vector);
    NormalizeInPlace(&right);
    for (eye_coords_kind_type kind : {right_handed, left_handed}) {
      Set_camera(eye, lookat, kind);
      trans_type t = Find_eye_trans(center_eye);
      // The transformation keeps lengths, so the look-at point lies straight ahead at its full
      // distance. The tolerance grows with that distance, as float rounding does.
      EXPECT_TRUE(Near(Apply(t, lookat), {0, distance, 0}, 1e-4f * distance)) << eye << " to " << lookat;
      float side = Apply(t, lookat + right * (0.1f * distance)).x;
      EXPECT_GT(kind == right_handed ? side : -side, 0.0f) << eye << " to " << lookat << ", kind " << kind;
    }
  }
}

TEST_F(CameraTest, StereoEyesTurnAboutTheVerticalThroughTheLookAtPoint) {
  const vector_type eye{3, -4, 1}, lookat{-2, 6, 1};
  const float r = Vector_length(lookat - eye);
  g_bUseStereo = true;
  g_StereoEyeSeparation = 2.0f;
  for (eye_coords_kind_type kind : {right_handed, left_handed}) {
    Set_camera(eye, lookat, kind);
    Set_eye();
    // No tolerance is given, because stereo must leave the centre eye exactly as it is.
    EXPECT_TRUE(Near(eye_trans, Find_eye_trans(center_eye), 0.0f));
    vector_type left = Eye_position(left_eye_trans), right = Eye_position(right_eye_trans);
    for (const trans_type* t : {&eye_trans, &left_eye_trans, &right_eye_trans})
      EXPECT_TRUE(Near(Apply(*t, lookat), {0, r, 0}, 1e-4f)) << "kind " << kind;
    for (vector_type position : {left, right}) {
      EXPECT_NEAR(Vector_length(position - lookat), r, 1e-4f);
      EXPECT_NEAR(position.z, eye.z, 1e-4f) << "the eyes stay level";
      // Rounding can lift the cosine just above 1, where acos gives NaN, hence the min below. Near
      // 1 degree an error in the cosine grows about 57 times in the angle, so the tolerance is
      // loose.
      float cosine = Dot_product(position - lookat, eye - lookat) / (r * r);
      EXPECT_NEAR(std::acos(std::min(cosine, 1.0f)) * radians_to_degrees, 1.0f, 0.02f);
    }
    // Both eyes are seen from the centre eye, and the expected signs are the same for both kinds.
    // As left_handed mirrors x, the left eye then stands on the opposite side in the world.
    vector_type seen_left = Apply(eye_trans, left), seen_right = Apply(eye_trans, right);
    EXPECT_LT(seen_left.x, 0.0f) << "the left eye sits on the viewer's left, kind " << kind;
    EXPECT_GT(seen_right.x, 0.0f) << "the right eye sits on the viewer's right, kind " << kind;
  }
}

TEST_F(CameraTest, WithoutStereoEveryEyeIsTheCentreEye) {
  Set_camera({1, 2, 3}, {4, -5, 6}, left_handed);
  roll = 20.0f;
  // A separation without stereo turned on must have no effect.
  g_StereoEyeSeparation = 5.0f;
  Set_eye();
  trans_type centre = Find_eye_trans(center_eye);
  for (const trans_type* t : {&eye_trans, &left_eye_trans, &right_eye_trans})
    EXPECT_TRUE(Equal_trans(t, &centre));
}

TEST_F(CameraTest, KindsOutsideTheirEnumerationAreImpossibleCases) {
  EXPECT_TRUE(Ends_as_bad_case([] { Find_eye_trans(eye_kind_type(3)); }));
  EXPECT_TRUE(Ends_as_bad_case([] {
    // The eye passed below is a valid one, so the coordinate kind alone causes the bad case.
    eye_coords_kind = eye_coords_kind_type(2);
    Find_eye_trans(center_eye);
  }));
  EXPECT_TRUE(Ends_as_bad_case([] {
    char buffer[16];
    Eye_coords_kind_to_str(buffer, eye_coords_kind_type(-1));
  }));
}

TEST_F(CameraTest, CoordinateKindsPrintTheirNames) {
  // The longer name, right_handed, takes 13 characters with its terminator.
  char buffer[16];
  EXPECT_STREQ(Eye_coords_kind_to_str(buffer, left_handed), "left_handed");
  EXPECT_STREQ(Eye_coords_kind_to_str(buffer, right_handed), "right_handed");
  EXPECT_EQ(Printed([] { Write_eye_coords_kind(right_handed); }), "right_handed");
}

}  // namespace
