// The camera: yaw and pitch from the view direction, the camera's turns, handedness and the stereo eyes.
#include "render/camera.h"

#include <cmath>
#include <iterator>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/rotation.h"
#include "render/kind_names.h"

vector_type eye_point = zero_vector;
vector_type lookat_point = zero_vector;
float roll = 0.0f;
float delta_yaw = 0.0f;
float delta_pitch = 0.0f;
eye_coords_kind_type eye_coords_kind = left_handed;
trans_type eye_trans = null_trans;
trans_type left_eye_trans = null_trans;
trans_type right_eye_trans = null_trans;

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The printed names of the coordinate kinds, in enum order.
constexpr const char* kEyeCoordsKindNames[] = {"left_handed", "right_handed"};
static_assert(std::size(kEyeCoordsKindNames) == right_handed + 1);

void Bad_case() { OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr); }

// The turn about the up axis that brings a view with side component s and forward component f straight ahead.
float Yaw(float s, float f) {
  if (f == 0.0f) return s > 0.0f ? 90.0f : s < 0.0f ? -90.0f : 0.0f;
  float yaw = float(std::atan(double(s) / double(f)) * kDegreesPerRadian);
  return f < 0.0f ? yaw + 180.0f : yaw;
}

// The turn about the right axis that then levels a view with up component u.
float Pitch(float s, float f, float u) {
  if (s == 0.0f && f == 0.0f) return u > 0.0f ? -90.0f : u < 0.0f ? 90.0f : -0.0f;
  double level = std::sqrt(double(s) * s + double(f) * f);
  return float(-std::atan(double(u) / level) * kDegreesPerRadian);
}

// Turns one vector of the eye frame by the view's yaw and pitch and then by the camera's own turns.
void Turn(vector_type* v, float yaw, float pitch) {
  Z_rotate_point(v, yaw);
  X_rotate_point(v, pitch);
  Y_rotate_point(v, roll);
  if (delta_yaw != 0.0f) Z_rotate_point(v, delta_yaw);
  if (delta_pitch != 0.0f) X_rotate_point(v, -delta_pitch);
}

// The world-to-eye transformation of a right-handed world: the look-at point ends straight ahead.
trans_type Right_handed_trans() {
  vector_type d = lookat_point - eye_point;
  float yaw = Yaw(d.x, d.y);
  float pitch = Pitch(d.x, d.y, d.z);
  trans_type t{-eye_point, x_vector, y_vector, z_vector};
  for (vector_type* v : {&t.x_axis, &t.y_axis, &t.z_axis, &t.origin}) Turn(v, yaw, pitch);
  return t;
}

// Brings the right-handed frame into the world's handedness: a left-handed world has its eye-space x
// negated. False for an unknown kind.
bool Apply_handedness(trans_type* t) {
  switch (eye_coords_kind) {
    case right_handed:
      return true;
    case left_handed:
      for (vector_type* v : {&t->origin, &t->x_axis, &t->y_axis, &t->z_axis}) v->x = -v->x;
      return true;
  }
  return false;
}

// Turns the whole eye frame by degrees about the vertical line through the eye-space point (0, r, 0), where
// the look-at point lies at distance r.
void Turn_about_lookat(trans_type* t, float degrees) {
  float r = Vector_length(eye_point - lookat_point);
  t->origin.y -= r;
  for (vector_type* v : {&t->origin, &t->x_axis, &t->y_axis, &t->z_axis}) Z_rotate_point(v, degrees);
  t->origin.y += r;
}

}  // namespace

void Init_camera() {
  eye_point = zero_vector;
  lookat_point = zero_vector;
  roll = 0.0f;
  delta_yaw = 0.0f;
  delta_pitch = 0.0f;
  eye_coords_kind = left_handed;
  eye_trans = null_trans;
  left_eye_trans = null_trans;
  right_eye_trans = null_trans;
}

void Set_eye() {
  eye_trans = Find_eye_trans(center_eye);
  if (!g_bUseStereo) {
    left_eye_trans = right_eye_trans = eye_trans;
    return;
  }
  left_eye_trans = Find_eye_trans(left_eye);
  right_eye_trans = Find_eye_trans(right_eye);
}

trans_type Find_eye_trans(eye_kind_type eye) {
  trans_type t = Right_handed_trans();
  if (!Apply_handedness(&t)) Bad_case();
  switch (eye) {
    case center_eye:
      return t;
    case left_eye:  // turning the world counter-clockwise moves the eye clockwise, to the viewer's left
      Turn_about_lookat(&t, 0.5f * g_StereoEyeSeparation);
      return t;
    case right_eye:
      Turn_about_lookat(&t, -0.5f * g_StereoEyeSeparation);
      return t;
  }
  Bad_case();
  return t;
}

char* Eye_coords_kind_to_str(char* buffer, eye_coords_kind_type kind) {
  return Copy_kind_name(buffer, kEyeCoordsKindNames, kind);
}

void Write_eye_coords_kind(eye_coords_kind_type kind) {
  char buffer[16];
  OVPrintf("%s", Eye_coords_kind_to_str(buffer, kind));
}
