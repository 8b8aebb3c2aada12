#include "raytrace/quadric_tracer.h"

#include <cmath>

#include "foundation/errors.h"

namespace {

constexpr int kTangentSteps = 512;
float tangent_table[kTangentSteps + 1];

constexpr const char* kSource = "renderer/quadric_tracer";

void Bad_case() { OVError(kErrBadCase, 0, kSource, 0, nullptr); }

// The two roots of a t² + b t + c (smaller first when a > 0); false for a miss, a parallel ray included.
bool Quadratic_roots(float a, float b, float c, float* t1, float* t2) {
  if (a == 0.0f) return false;
  const float disc = static_cast<float>(static_cast<double>(b) * b - 4.0 * static_cast<double>(a) * c);
  if (!(disc >= 0.0f)) return false;
  const float sq = std::sqrt(disc);
  *t1 = (-b - sq) / (2.0f * a);
  *t2 = (sq - b) / (2.0f * a);
  return true;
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

// Solves a cut quadric's quadratic and selects the root.
float Cylindrical(float a, float b, float c, ray_type ray, float t_min, float t_max, intersection_type which,
                  float start, float end) {
  float t1, t2;
  if (!Quadratic_roots(a, b, c, &t1, &t2)) return kMissDistance;
  return Select_cylindrical(t1, t2, ray, t_min, t_max, which, start, end);
}

// A value computed in double and rounded to float.
float Narrow(double value) { return static_cast<float>(value); }

}  // namespace

void Init_quadric_tracer() {
  for (int i = 0; i <= kTangentSteps; ++i) {
    tangent_table[i] = static_cast<float>(std::atan(static_cast<double>(i) / kTangentSteps)) * radians_to_degrees;
  }
}

float Fast_arctan(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const bool agree = (x > 0.0f) == (y > 0.0f);
  const bool shallow = ax > ay;
  const float r = shallow ? ay / ax : ax / ay;
  if (!(r >= 0.0f && r <= 1.0f)) return 0.0f;
  const float entry = tangent_table[static_cast<int>(r * kTangentSteps)];
  const float angle = shallow ? entry : 90.0f - entry;
  return agree ? angle : -angle;
}

bool Longitude_ok(float x, float y, float start, float end) {
  if (Full_sweep(start, end)) return true;
  float f;
  if (x != 0.0f) {
    f = Fast_arctan(y, x);
    if (x <= 0.0f) f += 180.0f;
    if (f < 0.0f) f += 360.0f;
  } else {
    f = y >= 0.0f ? 90.0f : 270.0f;
  }
  if (start < end) return start <= f && f <= end;
  return f >= start || f <= end;
}

bool Lattitude_ok(float x, float y, float z, float start, float end) {
  if (start == -90.0f && end == 90.0f) return true;
  const float r = std::sqrt(x * x + y * y);
  const float g = r != 0.0f ? Fast_arctan(z, r) : (z > 0.0f ? 90.0f : -90.0f);
  return start <= g && g <= end;
}

float Select_cylindrical(float t1, float t2, ray_type ray, float t_min, float t_max, intersection_type which,
                         float start, float end) {
  switch (which) {
    case closest_hit: {
      const float a = Cylindrical_root_ok(t1, ray, t_min, t_max, start, end) ? t1 : kMissDistance;
      const float b = Cylindrical_root_ok(t2, ray, t_min, t_max, start, end) ? t2 : kMissDistance;
      return std::fmin(a, b);
    }
    case second_closest_hit: {
      const float t = std::fabs(t2) >= std::fabs(t1) ? t2 : t1;
      return Cylindrical_root_ok(t, ray, t_min, t_max, start, end) ? t : kMissDistance;
    }
  }
  Bad_case();
  return kMissDistance;
}

float Sphere_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                          float long_end, float lat_start, float lat_end) {
  const vector_type o = ray.origin, d = ray.direction;
  float t1, t2;
  if (!Quadratic_roots(Dot_product(d, d), 2.0f * Dot_product(o, d), Dot_product(o, o) - 1.0f, &t1, &t2)) {
    return kMissDistance;
  }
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
  const vector_type o = ray.origin, d = ray.direction;
  return Cylindrical(d.x * d.x + d.y * d.y, 2.0f * (o.x * d.x + o.y * d.y), o.x * o.x + o.y * o.y - 1.0f, ray,
                     t_min, t_max, which, long_start, long_end);
}

float Cone_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                        float long_start, float long_end) {
  const vector_type o = ray.origin, d = ray.direction;
  const float s = Narrow((static_cast<double>(k) - 1.0) / 2.0);
  const float w = o.z + 1.0f;
  const float radius = s * w + 1.0f;
  return Cylindrical(d.x * d.x + d.y * d.y - s * s * d.z * d.z,
                     2.0f * (o.x * d.x + o.y * d.y - s * s * w * d.z - s * d.z),
                     o.x * o.x + o.y * o.y - radius * radius, ray, t_min, t_max, which, long_start, long_end);
}

float Paraboloid_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float long_start,
                              float long_end) {
  const vector_type o = ray.origin, d = ray.direction;
  return Cylindrical(d.x * d.x + d.y * d.y, 2.0f * (o.x * d.x + o.y * d.y) + d.z / 2.0f,
                     o.x * o.x + o.y * o.y + (o.z - 1.0f) / 2.0f, ray, t_min, t_max, which, long_start, long_end);
}

float Hyperboloid1_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float k,
                                float long_start, float long_end) {
  const vector_type o = ray.origin, d = ray.direction;
  const float q = Narrow((static_cast<double>(k) * k - 1.0) / 4.0);
  const float w = 1.0f - o.z;
  return Cylindrical(d.x * d.x + d.y * d.y + q * d.z * d.z, 2.0f * (o.x * d.x + o.y * d.y - q * w * d.z),
                     o.x * o.x + o.y * o.y + q * w * w - k * k, ray, t_min, t_max, which, long_start, long_end);
}

float Hyperboloid2_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float e,
                                float long_start, float long_end) {
  const vector_type o = ray.origin, d = ray.direction;
  const float m = Narrow(2.0 * e + 1.0);
  const float w = 1.0f - o.z;
  const float m4 = 4.0f * m;
  return Cylindrical(d.x * d.x + d.y * d.y - d.z * d.z / m4, 2.0f * (o.x * d.x + o.y * d.y + w * d.z / m4) + e * d.z / m,
                     o.x * o.x + o.y * o.y - w * w / m4 - e * w / m, ray, t_min, t_max, which, long_start,
                     long_end);
}
