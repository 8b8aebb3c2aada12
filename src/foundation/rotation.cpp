// Rotations about the coordinate axes: the angle's cosine and sine come from double precision, rounded to
// float, and the products are single precision.
#include "foundation/rotation.h"

#include <cmath>

namespace {

// π as the rotations have always converted degrees with it.
constexpr double kRotationPi = 3.14159265358;

// The cosine and sine of an angle in degrees, each rounded to float.
struct Turn {
  float c;  // cosine
  float s;  // sine
};

Turn Turn_of(float degrees) {
  double radians = degrees * kRotationPi / 180.0;
  return {float(std::cos(radians)), float(std::sin(radians))};
}

// Turns the plane (a, b) by the angle: a' = c·a - s·b, b' = c·b + s·a.
void Turn_plane(float* a, float* b, float degrees) {
  Turn turn = Turn_of(degrees);
  float old_a = *a, old_b = *b;
  *a = turn.c * old_a - turn.s * old_b;
  *b = turn.c * old_b + turn.s * old_a;
}

}  // namespace

void X_rotate_point(vector_type* p, float degrees) { Turn_plane(&p->y, &p->z, degrees); }

void Y_rotate_point(vector_type* p, float degrees) { Turn_plane(&p->z, &p->x, degrees); }

void Z_rotate_point(vector_type* p, float degrees) { Turn_plane(&p->x, &p->y, degrees); }

void Rotate_point(vector_type* p, const vector_type* degrees) {
  X_rotate_point(p, degrees->x);
  Y_rotate_point(p, degrees->y);
  Z_rotate_point(p, degrees->z);
}
