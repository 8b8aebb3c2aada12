/*
 * Finds where a ray meets a unit quadric by putting the ray into the surface's equation, which
 * gives a quadratic in the ray distance t. The coefficients are formed and solved in double; the
 * roots are then narrowed to float and tested against the span and the sweeps. The sphere does its
 * own selection, while the other shapes share one path that also cuts them to their height. Sweep
 * tests that are not whole read a shared arctangent table, so Init_quadric_tracer must run before
 * them.
 */
#include "raytrace/quadric_tracer.h"

#include <cmath>

#include "foundation/errors.h"

namespace {

// The extra entry serves a ratio of exactly 1, whose index is kTangentSteps itself.
constexpr int kTangentSteps = 512;
float tangent_table[kTangentSteps + 1];

constexpr const char* kSource = "renderer/quadric_tracer";

void Bad_case() { OVError(kErrBadCase, 0, kSource, 0, nullptr); }

// The roots of a t² + b t + c, smaller first, by the form that loses no digits to cancellation (the
// coefficients of a quadric far from the ray's origin are large and nearly cancel): their number, 2 for a
// crossing, 1 where a is 0 (a ray along a paraboloid's axis or parallel to a line of a cone meets it once), 0
// for a miss (a ray along a cylinder's axis or a cone's line, where b is 0 too, included).
int Quadratic_roots(double a, double b, double c, double* t1, double* t2) {
  if (a == 0.0) {
    if (b == 0.0) return 0;
    *t1 = *t2 = -c / b;
    return 1;
  }
  const double disc = b * b - 4.0 * a * c;
  // Written as a negation so that a NaN discriminant also counts as a miss.
  if (!(disc >= 0.0)) return 0;
  // Giving the square root the sign of b makes the two add in magnitude. For a = 1, b = -4, c = 3:
  // disc = 4, q = 3, and the roots are q / a = 3 and c / q = 1, returned as 1 and 3.
  const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  // q is 0 when b and c are both 0; the double root 0 then comes from q / a, avoiding 0 / 0.
  const double one = q / a, other = q != 0.0 ? c / q : one;
  const bool ordered = one < other;
  *t1 = ordered ? one : other;
  *t2 = ordered ? other : one;
  return 2;
}

vector_type Point_at(const ray_type& ray, float t) { return ray.origin + ray.direction * t; }

bool Full_sweep(float start, float end) { return start == 0.0f && end == 360.0f; }

// A sphere root inside the span and the sweeps.
bool Sphere_root_ok(float t, const ray_type& ray, float t_min, float t_max, const float sweep[4]) {
  if (!(t >= t_min && t <= t_max)) return false;
  const vector_type p = Point_at(ray, t);
  return Longitude_ok(p.x, p.y, sweep[0], sweep[1]) && Lattitude_ok(p.x, p.y, p.z, sweep[2], sweep[3]);
}

// A cut quadric's root inside the span, the height -1..1 and the longitude sweep.
bool Cylindrical_root_ok(float t, const ray_type& ray, float t_min, float t_max, float start, float end) {
  if (!(t >= t_min && t <= t_max)) return false;
  const vector_type p = Point_at(ray, t);
  if (p.z < -1.0f || p.z > 1.0f) return false;
  return Full_sweep(start, end) || Longitude_ok(p.x, p.y, start, end);
}

// Solves a cut quadric's quadratic and selects the root. A ray that starts on the surface and meets it only
// once has no far side.
float Cylindrical(double a, double b, double c, ray_type ray, float t_min, float t_max, intersection_type which,
                  float start, float end) {
  double t1, t2;
  const int roots = Quadratic_roots(a, b, c, &t1, &t2);
  // With no roots t1 and t2 are still unset, so this return must come before they are read.
  if (roots == 0 || (roots == 1 && which == second_closest_hit)) return kMissDistance;
  return Select_cylindrical(static_cast<float>(t1), static_cast<float>(t2), ray, t_min, t_max, which, start, end);
}

// The ray's origin and direction in double, for the coefficients.
struct wide_ray {
  double ox, oy, oz, dx, dy, dz;
  explicit wide_ray(const ray_type& ray)
      : ox(ray.origin.x), oy(ray.origin.y), oz(ray.origin.z), dx(ray.direction.x), dy(ray.direction.y),
        dz(ray.direction.z) {}
};

// A value computed in double and rounded to float.
float Narrow(double value) { return static_cast<float>(value); }

}  // namespace

void Init_quadric_tracer() {
  // Entry i holds atan(i / kTangentSteps) in degrees, so the table runs from 0 to 45; Fast_arctan
  // gets steeper angles from the complement.
  for (int i = 0; i <= kTangentSteps; ++i) {
    tangent_table[i] = static_cast<float>(std::atan(static_cast<double>(i) / kTangentSteps)) * radians_to_degrees;
  }
}

float Fast_arctan(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const bool agree = (x > 0.0f) == (y > 0.0f);
  const bool shallow = ax > ay;
  // Dividing the smaller by the larger keeps the ratio within the table. For y = 2, x = 1 the
  // ratio is 0.5, entry 256 is about 26.57, and the result is 90 - 26.57 = 63.43.
  const float r = shallow ? ay / ax : ax / ay;
  // Catches the NaN of 0 / 0 before it is converted to an index.
  if (!(r >= 0.0f && r <= 1.0f)) return 0.0f;
  const float entry = tangent_table[static_cast<int>(r * kTangentSteps)];
  const float angle = shallow ? entry : 90.0f - entry;
  return agree ? angle : -angle;
}

float Longitude(float x, float y) {
  // A point on the z axis has no longitude of its own; it gets 90.
  if (x == 0.0f) return y >= 0.0f ? 90.0f : 270.0f;
  float f = Fast_arctan(y, x);
  // The arctangent cannot tell opposite directions apart, so the left half is turned by 180: (-1,
  // 1) goes from -45 to 135, while (1, -1) goes from -45 to 315 by the next step.
  if (x <= 0.0f) f += 180.0f;
  if (f < 0.0f) f += 360.0f;
  return f;
}

bool Longitude_ok(float x, float y, float start, float end) {
  if (Full_sweep(start, end)) return true;
  const float f = Longitude(x, y);
  if (start < end) return start <= f && f <= end;
  // The sweep runs through 0: 300..60 takes 330 and 30 but not 180. Equal bounds take every
  // longitude.
  return f >= start || f <= end;
}

bool Lattitude_ok(float x, float y, float z, float start, float end) {
  if (start == -90.0f && end == 90.0f) return true;
  const float r = std::sqrt(x * x + y * y);
  // r is not negative, so the angle takes the sign of z and stays within -90..90. Unlike
  // longitudes, latitudes do not wrap: start > end accepts nothing.
  const float g = r != 0.0f ? Fast_arctan(z, r) : (z > 0.0f ? 90.0f : -90.0f);
  return start <= g && g <= end;
}

float Select_cylindrical(float t1, float t2, ray_type ray, float t_min, float t_max, intersection_type which,
                         float start, float end) {
  switch (which) {
    case closest_hit: {
      // Each root is tested by itself, so when the nearer one falls in a cut-away part, the ray
      // goes on to the far wall.
      const float a = Cylindrical_root_ok(t1, ray, t_min, t_max, start, end) ? t1 : kMissDistance;
      const float b = Cylindrical_root_ok(t2, ray, t_min, t_max, start, end) ? t2 : kMissDistance;
      return std::fmin(a, b);
    }
    case second_closest_hit: {
      // For a ray that starts on the surface, one root is its own start, near 0, so the larger
      // magnitude is the other crossing: -0.0001 and 1.5 give 1.5. If that root fails its test,
      // the near one is not tried instead.
      const float t = std::fabs(t2) >= std::fabs(t1) ? t2 : t1;
      return Cylindrical_root_ok(t, ray, t_min, t_max, start, end) ? t : kMissDistance;
    }
  }
  Bad_case();
  return kMissDistance;
}

float Sphere_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                          float long_end, float lat_start, float lat_end) {
  const wide_ray r(ray);
  double w1, w2;
  // The coefficient of t² is 0 only for a zero direction, which makes b 0 too and so a miss; the
  // single-root case needs no handling here. From (0, 0, 5) along (0, 0, -1) the coefficients 1,
  // -10, 24 give 4 and 6.
  if (!Quadratic_roots(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz, 2.0 * (r.ox * r.dx + r.oy * r.dy + r.oz * r.dz),
                       r.ox * r.ox + r.oy * r.oy + r.oz * r.oz - 1.0, &w1, &w2)) {
    return kMissDistance;
  }
  const float t1 = static_cast<float>(w1), t2 = static_cast<float>(w2);
  const float sweep[4] = {long_start, long_end, lat_start, lat_end};
  switch (which) {
    case closest_hit: {
      const float a = Sphere_root_ok(t1, ray, t_min, t_max, sweep) ? t1 : kMissDistance;
      const float b = Sphere_root_ok(t2, ray, t_min, t_max, sweep) ? t2 : kMissDistance;
      return std::fmin(a, b);
    }
    case second_closest_hit: {
      const float t = std::fabs(t2) >= std::fabs(t1) ? t2 : t1;
      return Sphere_root_ok(t, ray, t_min, t_max, sweep) ? t : kMissDistance;
    }
  }
  Bad_case();
  return kMissDistance;
}

float Cylinder_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                            float long_end) {
  const wide_ray r(ray);
  // The surface is x² + y² = 1; z enters only through the height test.
  return Cylindrical(r.dx * r.dx + r.dy * r.dy, 2.0 * (r.ox * r.dx + r.oy * r.dy), r.ox * r.ox + r.oy * r.oy - 1.0,
                     ray, t_min, t_max, which, long_start, long_end);
}

float Cone_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                        float long_start, float long_end) {
  const wide_ray r(ray);
  // s is the change of radius per unit of z: the radius is s (z + 1) + 1, which is 1 at z = -1 and
  // k at z = 1. For k = 0.5, s is -0.25.
  const double s = Narrow((static_cast<double>(k) - 1.0) / 2.0);
  const double w = r.oz + 1.0;
  const double radius = s * w + 1.0;
  return Cylindrical(r.dx * r.dx + r.dy * r.dy - s * s * r.dz * r.dz,
                     2.0 * (r.ox * r.dx + r.oy * r.dy - s * s * w * r.dz - s * r.dz),
                     r.ox * r.ox + r.oy * r.oy - radius * radius, ray, t_min, t_max, which, long_start, long_end);
}

float Paraboloid_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                              float long_end) {
  const wide_ray r(ray);
  // The surface is x² + y² = (1 - z) / 2, with radius 1 at z = -1 and its tip at z = 1.
  return Cylindrical(r.dx * r.dx + r.dy * r.dy, 2.0 * (r.ox * r.dx + r.oy * r.dy) + r.dz / 2.0,
                     r.ox * r.ox + r.oy * r.oy + (r.oz - 1.0) / 2.0, ray, t_min, t_max, which, long_start, long_end);
}

float Hyperboloid1_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                                float long_start, float long_end) {
  const wide_ray r(ray);
  // The surface is x² + y² = k² - q (1 - z)², with radius 1 at z = -1 and k at z = 1. For k = 2, q
  // is 0.75 and the squared radius at z = -1 is 4 - 0.75 · 4 = 1.
  const double q = Narrow((static_cast<double>(k) * k - 1.0) / 4.0);
  const double w = 1.0 - r.oz;
  return Cylindrical(r.dx * r.dx + r.dy * r.dy + q * r.dz * r.dz, 2.0 * (r.ox * r.dx + r.oy * r.dy - q * w * r.dz),
                     r.ox * r.ox + r.oy * r.oy + q * w * w - static_cast<double>(k) * k, ray, t_min, t_max, which,
                     long_start, long_end);
}

float Hyperboloid2_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float e,
                                float long_start, float long_end) {
  const wide_ray r(ray);
  // With w = 1 - z the surface is x² + y² = w² / (4m) + e w / m: its tip is at z = 1, and this m
  // makes the radius 1 at z = -1, where w = 2 gives (1 + 2e) / m. The divisions below need m
  // nonzero, so e must not be -0.5.
  const double m = Narrow(2.0 * e + 1.0);
  const double w = 1.0 - r.oz;
  const double m4 = 4.0 * m;
  return Cylindrical(r.dx * r.dx + r.dy * r.dy - r.dz * r.dz / m4,
                     2.0 * (r.ox * r.dx + r.oy * r.dy + w * r.dz / m4) + e * r.dz / m,
                     r.ox * r.ox + r.oy * r.oy - w * w / m4 - e * w / m, ray, t_min, t_max, which, long_start,
                     long_end);
}
