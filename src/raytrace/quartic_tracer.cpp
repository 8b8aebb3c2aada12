#include "raytrace/quartic_tracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/errors.h"
#include "foundation/roots.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/quadric_tracer.h"

namespace {

constexpr const char* kSource = "renderer/quartic_tracer";

// How far before the unit cube, in local units, the torus's quartic is solved from.
constexpr double kTorusLeadIn = 0.01;

bool Outside_unit_cube(vector_type p) {
  return std::fabs(p.x) > 1.0f || std::fabs(p.y) > 1.0f || std::fabs(p.z) > 1.0f;
}

// Where the torus search starts along the ray: the unit cube's entry (maybe a miss) for a ray from outside it,
// else 0. A ray leaving the surface starts at 0 too: the torus touches the cube, and a start on its outer
// equator or on its tube's top may round to just outside.
float Torus_start(const ray_type& ray, intersection_type which) {
  if (which == closest_hit && Outside_unit_cube(ray.origin)) {
    return Unit_cube_intersection(ray, 0.0f, kMissDistance, closest_hit);
  }
  return 0.0f;
}

// Whether the ray's line misses the ball that holds the torus (radius 1 about its centre once z is scaled by r),
// or meets it only outside the span. The ball is widened far beyond the rounding of the roots and of this test.
bool Misses_torus_ball(const ray_type& ray, double r, float t_min, float t_max) {
  constexpr double kWidenedRadiusSquared = 1.01;
  const double ox = ray.origin.x, oy = ray.origin.y, oz = r * ray.origin.z;
  const double dx = ray.direction.x, dy = ray.direction.y, dz = r * ray.direction.z;
  const double a = dx * dx + dy * dy + dz * dz;
  if (!(a > 0.0)) return true;
  const double b = ox * dx + oy * dy + oz * dz;
  const double disc = b * b - a * (ox * ox + oy * oy + oz * oz - kWidenedRadiusSquared);
  if (disc < 0.0) return true;
  const double root = std::sqrt(disc);
  return (root - b) / a <= t_min || (-b - root) / a >= t_max;
}

// Whether a ray misses the blob's box: a ray from outside that misses the cube, or one that is to leave the
// surface but starts outside (the surface lies well inside the box).
bool Misses_blob_box(const ray_type& ray, intersection_type which) {
  if (!Outside_unit_cube(ray.origin)) return false;
  return which == second_closest_hit || Unit_cube_intersection(ray, 0.0f, kMissDistance, closest_hit) == kMissDistance;
}

// One crossing of a metaball's sphere of influence, at a distance along the unit direction in metaball space.
struct metaball_hit_type {
  bool entering;
  double distance;
  const metaball_type* metaball;
  int polynomial;  // index of the metaball's density polynomial in the pool
};

// The crossings of the current blob ray and their density polynomials; kept between rays so that tracing
// allocates only when a ray needs more than any before it.
std::vector<metaball_hit_type> blob_hits;
std::vector<std::array<double, 5>> blob_polynomials;

// A vector in double. A far ray origin's offset from a metaball is long: the density along the ray, a
// difference of squares of such lengths, needs the digits that float products drop.
struct exact_vector_type {
  double x, y, z;
};

exact_vector_type Exact_offset(exact_vector_type from, vector_type to) {
  return {from.x - to.x, from.y - to.y, from.z - to.z};
}

double Exact_dot(exact_vector_type a, exact_vector_type b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Pushes the entering and leaving crossings of each metaball sphere that the ray meets.
void Collect_blob_hits(const metaball_type* metaballs, vector_type origin, vector_type unit) {
  const exact_vector_type u{unit.x, unit.y, unit.z};
  const double a = Exact_dot(u, u);
  for (const metaball_type* ball = metaballs; ball; ball = ball->next) {
    const double radius = ball->radius;
    const exact_vector_type v = Exact_offset({origin.x, origin.y, origin.z}, ball->centre);
    const exact_vector_type b{v.x / radius, v.y / radius, v.z / radius};
    const double e = 2.0 * Exact_dot(u, b);
    const double disc = e * e - 4.0 * a * (Exact_dot(b, b) - 1.0);
    if (!(disc > -1e-6)) continue;
    const double q = std::sqrt(std::fabs(disc));
    double enter = radius * (-e - q) / (2.0 * a);
    const double leave = radius * (q - e) / (2.0 * a);
    if (enter < 1e-6) enter = 0.0;
    if (!(leave > enter)) continue;
    const int polynomial = static_cast<int>(blob_polynomials.size());
    blob_polynomials.push_back({});
    blob_hits.push_back({true, enter, ball, polynomial});
    blob_hits.push_back({false, leave, ball, polynomial});
  }
}

// A metaball's density along the unit direction, as a polynomial in the distance from origin.
std::array<double, 5> Metaball_polynomial(const metaball_type& ball, exact_vector_type origin, vector_type unit) {
  const exact_vector_type v = Exact_offset(origin, ball.centre);
  const double p = Exact_dot(v, {unit.x, unit.y, unit.z}), w = Exact_dot(v, v);
  const double c4 = ball.quartic_coefficient, c2 = ball.square_coefficient;
  return {ball.strength + c2 * w + c4 * w * w, 2.0 * p * (2.0 * c4 * w + c2), 2.0 * c4 * (2.0 * p * p + w) + c2,
          4.0 * c4 * p, c4};
}

// The polynomial c(x + shift), by repeated synthetic division.
void Shift_polynomial(const double c[5], double shift, double shifted[5]) {
  for (int n = 0; n < 5; ++n) shifted[n] = c[n];
  for (int k = 0; k < 4; ++k) {
    for (int n = 3; n >= k; --n) shifted[n] += shift * shifted[n + 1];
  }
}

// The ray distances of the roots of the summed density, a polynomial in the distance from base, that lie
// strictly inside the interval and in the span, in increasing order. The quartic is solved about the
// interval's start: about a far point its roots come out too inexact to place them in the interval.
std::vector<float> Interval_roots(const double sum[5], double base, double from, double to, float length,
                                  float t_min, float t_max) {
  std::vector<float> found;
  if (sum[4] == 0.0) return found;
  double local[5], roots[4];
  Shift_polynomial(sum, from - base, local);
  const int count = Quartic_roots(local, roots);
  for (int n = 0; n < count; ++n) {
    double rho = roots[n] + from;
    float tau = static_cast<float>(rho / length);
    if (std::fabs(rho) < 1e-6) rho = tau = 1e-6f;
    if (from < rho && rho < to && t_min <= tau && tau < t_max) found.push_back(tau);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Both sweeps whole, so that no root needs its angles tested. The scene stores a whole tube as 0 to 360; -90
// to 90 counts as whole too.
bool Full_torus_sweeps(float long_start, float long_end, float tube_start, float tube_end) {
  const bool whole_tube = (tube_start == 0.0f && tube_end == 360.0f) || (tube_start == -90.0f && tube_end == 90.0f);
  return long_start == 0.0f && long_end == 360.0f && whole_tube;
}

}  // namespace

void Init_quartic_tracer() {
  blob_hits.clear();
  blob_polynomials.clear();
}

float Torus_intersection(ray_type ray, float t_min, float t_max, intersection_type which, float r, float long_start,
                         float long_end, float tube_start, float tube_end) {
  if (which != closest_hit && which != second_closest_hit) {
    OVError(kErrBadCase, 0, kSource, 0, nullptr);
    return kMissDistance;
  }
  if (Misses_torus_ball(ray, r, t_min, t_max)) return kMissDistance;
  const float t0 = Torus_start(ray, which);
  if (t0 == kMissDistance) return kMissDistance;
  // The quartic is solved from just before the cube, in double: from a start left far out, or with
  // coefficients formed in float, the roots of a far torus drown in the rounding of numbers its distance makes
  // large.
  const double dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z;
  const double speed = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double start = t0 == 0.0f ? 0.0 : std::max(0.0, t0 - kTorusLeadIn / speed);
  const double ox = ray.origin.x + dx * start, oy = ray.origin.y + dy * start, oz = ray.origin.z + dz * start;

  const double v = r * oz;
  const double length = std::sqrt(dx * dx + dy * dy + (r * dz) * (r * dz));
  if (!(length > 0.0)) return kMissDistance;
  const double k = std::sqrt(1.0 - r) / length;
  const double dir[3] = {dx * k, dy * k, r * dz * k};
  const double h = 1.0 - r;
  const double g = ox * ox + oy * oy;
  const double e = ox * dir[0] + oy * dir[1];
  const double i = e + v * dir[2];
  const double j = v * v + g + h * h - static_cast<double>(r) * r;
  const double coefficients[5] = {j * j - 4.0 * h * h * g, 4.0 * i * j - 8.0 * h * h * e,
                                  4.0 * i * i + 2.0 * h * j - 4.0 * h * h * (dir[0] * dir[0] + dir[1] * dir[1]),
                                  4.0 * h * i, h * h};
  // A ray leaving the surface starts on a root: divided out, it leaves a cubic whose roots are where else the
  // ray meets the torus.
  double roots[4];
  const int count =
      which == second_closest_hit ? Cubic_roots(coefficients + 1, roots) : Quartic_roots(coefficients, roots);

  const bool full = Full_torus_sweeps(long_start, long_end, tube_start, tube_end);
  float distances[4];
  for (int n = 0; n < count; ++n) {
    const double s = roots[n];
    distances[n] = kMissDistance;
    if (!full) {  // a root behind the start fails the span test below
      if (!(std::fabs(s) < kMissDistance)) continue;
      const double px = ox + s * dir[0], py = oy + s * dir[1], pz = v + s * dir[2];
      const float radial = static_cast<float>(std::hypot(px, py) + r - 1.0);
      if (!Longitude_ok(static_cast<float>(px), static_cast<float>(py), long_start, long_end) ||
          !Longitude_ok(radial, static_cast<float>(pz), tube_start, tube_end))
        continue;
    }
    distances[n] = static_cast<float>(start + s * k);
  }

  float nearest = kMissDistance;
  for (int n = 0; n < count; ++n) {
    if (t_min < distances[n] && distances[n] < t_max) nearest = std::fmin(nearest, distances[n]);
  }
  return nearest;
}

float Blob_intersection(ray_type ray, float t_min, float t_max, intersection_type which, metaball_type* metaballs,
                        float threshold, vector_type scale) {
  if (which != closest_hit && which != second_closest_hit) {
    OVError(kErrBadCase, 0, kSource, 0, nullptr);
    return kMissDistance;
  }
  if (Misses_blob_box(ray, which)) return kMissDistance;
  const vector_type origin{ray.origin.x * scale.x, ray.origin.y * scale.y, ray.origin.z * scale.z};
  const vector_type direction{ray.direction.x * scale.x, ray.direction.y * scale.y, ray.direction.z * scale.z};
  const float length = Vector_length(direction);
  if (!(length > 0.0f)) return kMissDistance;
  const vector_type unit = direction * (1.0f / length);

  blob_hits.clear();
  blob_polynomials.clear();
  Collect_blob_hits(metaballs, origin, unit);
  std::stable_sort(blob_hits.begin(), blob_hits.end(),
                   [](const metaball_hit_type& a, const metaball_hit_type& b) { return a.distance < b.distance; });

  // The densities are formed about the first crossing: about a far origin their coefficients grow so large
  // that the roots drown in their rounding.
  const double base = blob_hits.empty() ? 0.0 : blob_hits.front().distance;
  const exact_vector_type near_origin{origin.x + base * unit.x, origin.y + base * unit.y, origin.z + base * unit.z};
  // A ray starting on the surface finds its start first; the one after it is where it leaves.
  const size_t wanted = which == closest_hit ? 1 : 2;
  size_t seen = 0;
  double sum[5] = {-threshold, 0, 0, 0, 0};
  int active = 0;
  for (size_t n = 0; n < blob_hits.size(); ++n) {
    const metaball_hit_type& hit = blob_hits[n];
    std::array<double, 5>& polynomial = blob_polynomials[hit.polynomial];
    if (hit.entering) polynomial = Metaball_polynomial(*hit.metaball, near_origin, unit);
    const double sign = hit.entering ? 1.0 : -1.0;
    for (int c = 0; c < 5; ++c) sum[c] += sign * polynomial[c];
    active += hit.entering ? 1 : -1;
    if (active <= 0 || n + 1 == blob_hits.size()) continue;
    for (float tau : Interval_roots(sum, base, hit.distance, blob_hits[n + 1].distance, length, t_min, t_max)) {
      if (++seen == wanted) return tau;
    }
  }
  return kMissDistance;
}
