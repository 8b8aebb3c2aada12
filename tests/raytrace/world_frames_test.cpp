// Every exact kind placed by seeded random frames (rotated, non-uniformly scaled, moved) and traced with
// random world rays of any length: the distance agrees with a solution worked out here in double precision
// from the shape's own equation, and the hit lies on the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "foundation/coord_axes.h"
#include "instances.h"
#include "modeller/volumes.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"

namespace {

constexpr double kMiss = kMissDistance;
constexpr double kTMin = 1e-6;

struct d3 {
  double x = 0, y = 0, z = 0;
};
d3 operator+(d3 a, d3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
d3 operator-(d3 a, d3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
d3 operator*(d3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(d3 a, d3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(d3 a) { return std::sqrt(Dot(a, a)); }
d3 D3(vector_type v) { return {v.x, v.y, v.z}; }
vector_type Float(d3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// A frame from local to world: the float transformation the instance gets, and in double the same numbers
// with their inverse.
struct world_frame {
  trans_type trans;
  d3 origin, axis[3];
  d3 inverse[3];  // rows of the inverse of the axis matrix

  d3 To_world(d3 p) const { return origin + axis[0] * p.x + axis[1] * p.y + axis[2] * p.z; }
  d3 To_local_vector(d3 v) const { return {Dot(inverse[0], v), Dot(inverse[1], v), Dot(inverse[2], v)}; }
  d3 To_local(d3 p) const { return To_local_vector(p - origin); }
};

d3 Cross(d3 a, d3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

world_frame Make_frame(d3 origin, const d3 axis[3]) {
  world_frame frame;
  frame.trans = {Float(origin), Float(axis[0]), Float(axis[1]), Float(axis[2])};
  frame.origin = D3(frame.trans.origin);
  frame.axis[0] = D3(frame.trans.x_axis);
  frame.axis[1] = D3(frame.trans.y_axis);
  frame.axis[2] = D3(frame.trans.z_axis);
  const double det = Dot(frame.axis[0], Cross(frame.axis[1], frame.axis[2]));
  frame.inverse[0] = Cross(frame.axis[1], frame.axis[2]) * (1 / det);
  frame.inverse[1] = Cross(frame.axis[2], frame.axis[0]) * (1 / det);
  frame.inverse[2] = Cross(frame.axis[0], frame.axis[1]) * (1 / det);
  return frame;
}

// A random rotation (from a unit quaternion), a scale of 0.4 to 3 on each axis, and a shift.
world_frame Random_frame(std::mt19937& random) {
  std::normal_distribution<double> gauss;
  std::uniform_real_distribution<double> scale(0.4, 3), shift(-2, 2);
  double w = gauss(random), x = gauss(random), y = gauss(random), z = gauss(random);
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  w /= n, x /= n, y /= n, z /= n;
  const d3 rotated[3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                         {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                         {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
  const d3 axis[3] = {rotated[0] * scale(random), rotated[1] * scale(random), rotated[2] * scale(random)};
  return Make_frame({shift(random), shift(random), shift(random)}, axis);
}

// The expected first hit beyond t_min of a local ray: its distance (or kMiss), or ambiguous when the ray
// passes so close to a tangent, rim or edge that float rounding may decide either way.
struct expectation {
  double t;
  bool ambiguous;
};

using field = std::function<double(d3)>;

// How far a point lies from the zero set of a field, to first order.
double Field_distance(const field& f, d3 p) {
  const double h = 1e-6;
  const d3 g{(f({p.x + h, p.y, p.z}) - f({p.x - h, p.y, p.z})) / (2 * h),
             (f({p.x, p.y + h, p.z}) - f({p.x, p.y - h, p.z})) / (2 * h),
             (f({p.x, p.y, p.z + h}) - f({p.x, p.y, p.z - h})) / (2 * h)};
  return std::fabs(f(p)) / Length(g);
}

// A quadric surface, cut to -1 <= z <= 1 when open: its polynomial along the ray from three samples.
expectation Quadric_hit(const field& f, bool cut, d3 o, d3 d) {
  auto along = [&](double t) { return f(o + d * t); };
  const double c = along(0), a = (along(1) + along(-1)) / 2 - c, b = (along(1) - along(-1)) / 2;
  const double disc = b * b - 4 * a * c, length = Length(d);
  if (std::fabs(a) < 1e-9 * Dot(d, d)) return {kMiss, true};
  if (std::sqrt(std::fabs(disc)) / std::fabs(a) * length < 1e-3) return {kMiss, true};
  if (disc < 0) return {kMiss, false};
  const double q = -(b + std::copysign(std::sqrt(disc), b)) / 2;
  double t1 = q / a, t2 = c / q;
  if (t1 > t2) std::swap(t1, t2);
  for (double t : {t1, t2}) {
    if (t < kTMin) continue;
    const double z = o.z + t * d.z;
    if (cut && std::fabs(std::fabs(z) - 1) < 1e-3) return {kMiss, true};
    if (!cut || std::fabs(z) <= 1) return {t, false};
  }
  return {kMiss, false};
}

// The real roots of c[0] + c[1] t + ... + c[n] t^n by Weierstrass iteration; near is set when two roots
// lie within `gap` of each other or a root lies within `gap` of the real axis without being on it.
std::vector<double> Real_roots(std::vector<double> c, double gap, bool* near) {
  const size_t n = c.size() - 1;
  const double lead = c[n];
  for (double& v : c) v /= lead;
  double bound = 1;
  for (size_t i = 0; i < n; ++i) bound = std::max(bound, 1 + std::fabs(c[i]));
  auto p = [&](std::complex<double> z) {
    std::complex<double> sum = 0;
    for (size_t i = n + 1; i-- > 0;) sum = sum * z + c[i];
    return sum;
  };
  std::vector<std::complex<double>> z(n);
  for (size_t k = 0; k < n; ++k) z[k] = bound * std::pow(std::complex<double>(0.4, 0.9), static_cast<double>(k));
  for (int iteration = 0; iteration < 2000; ++iteration) {
    for (size_t k = 0; k < n; ++k) {
      std::complex<double> den = 1;
      for (size_t j = 0; j < n; ++j) {
        if (j != k) den *= z[k] - z[j];
      }
      z[k] -= p(z[k]) / den;
    }
  }
  std::vector<double> roots;
  *near = false;
  for (size_t k = 0; k < n; ++k) {
    for (size_t j = k + 1; j < n; ++j) *near |= std::abs(z[k] - z[j]) < gap;
    const double imag = std::fabs(z[k].imag());
    if (imag < 1e-9 * (1 + std::fabs(z[k].real()))) {
      roots.push_back(z[k].real());
    } else {
      *near |= imag < gap;
    }
  }
  return roots;
}

// The first sign change of a field along the ray inside the span, by a fine march and bisection.
double March(const field& f, d3 o, d3 d, double from, double to) {
  auto at = [&](double t) { return f(o + d * t); };
  const int steps = 20000;
  for (int i = 0; i < steps; ++i) {
    double a = from + (to - from) * i / steps, b = from + (to - from) * (i + 1) / steps;
    if ((at(a) < 0) == (at(b) < 0)) continue;
    for (int k = 0; k < 80; ++k) {
      const double m = (a + b) / 2;
      ((at(a) < 0) == (at(m) < 0) ? a : b) = m;
    }
    return (a + b) / 2;
  }
  return kMiss;
}

// The span of the ray inside the cube -1..1, or false.
bool Cube_span(d3 o, d3 d, double* enter, double* leave) {
  *enter = -kMiss;
  *leave = kMiss;
  const double oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (dc[axis] == 0) {
      if (std::fabs(oc[axis]) > 1) return false;
      continue;
    }
    double a = (-1 - oc[axis]) / dc[axis], b = (1 - oc[axis]) / dc[axis];
    if (a > b) std::swap(a, b);
    *enter = std::max(*enter, a);
    *leave = std::min(*leave, b);
  }
  return *enter < *leave && *leave > kTMin;
}

expectation Cube_hit(d3 o, d3 d) {
  double enter, leave;
  if (!Cube_span(o, d, &enter, &leave)) return {kMiss, false};
  const double t = enter > kTMin ? enter : leave;
  const d3 p = o + d * t;
  // On an edge two coordinates are at the bounds, which are strict.
  int at_bound = 0;
  for (double c : {p.x, p.y, p.z}) at_bound += std::fabs(std::fabs(c) - 1) < 1e-4;
  return {t, at_bound > 1};
}

// A region of the plane z = 0: inside, and how far (signed, in the plane) from its border.
using region = std::function<double(double x, double y)>;  // > 0 inside, < 0 outside

expectation Flat_hit(const region& inside, d3 o, d3 d) {
  if (std::fabs(d.z) < 1e-3 * Length(d)) return {kMiss, true};
  const double t = -o.z / d.z;
  if (t < kTMin) return {kMiss, false};
  const double margin = inside(o.x + t * d.x, o.y + t * d.y);
  return {margin > 0 ? t : kMiss, std::fabs(margin) < 1e-4};
}

double Square(double v) { return v * v; }

// One exact kind: its instance, the double solution in local coordinates, the distance of a local point
// from its surface, and for the quartic kinds a march along the ray.
struct exact_kind {
  const char* name;
  object_kind_type kind;
  float ratio;
  std::function<expectation(d3, d3)> solve;
  field surface;  // zero on the surface (for the flat kinds and the cube: a distance to their plane or faces)
  bool quartic;
};

// Metaballs inside their box: the box's half-extents are at least 0.8, no metaball reaches beyond 0.8.
class WorldFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_intersect();
    const vector_type centres[3] = {{-0.25f, 0.1f, 0}, {0.25f, 0, 0.1f}, {0, -0.2f, -0.2f}};
    const float radii[3] = {0.55f, 0.5f, 0.45f};
    for (int n = 0; n < 3; ++n) {
      metaball_type* ball = New_metaball(centres[n], radii[n], 1);
      ball->next = balls_;
      balls_ = ball;
    }
  }
  void TearDown() override { Free_metaballs(&balls_); }

  // The blob's field in local coordinates: the summed density in metaball space minus the threshold.
  field Blob_field() const {
    return [this](d3 p) {
      const d3 q{p.x * scale_.x, p.y * scale_.y, p.z * scale_.z};
      double sum = -threshold_;
      for (const metaball_type* ball = balls_; ball; ball = ball->next) {
        const double r2 = Dot(q - D3(ball->centre), q - D3(ball->centre)), R2 = Square(ball->radius);
        if (r2 < R2) sum += ball->strength * Square(1 - r2 / R2);
      }
      return sum;
    };
  }

  std::vector<exact_kind> Kinds() const {
    const double s = (0.5 - 1) / 2, q = (0.25 - 1) / 4, e = 1, m = 2 * e + 1, r = 0.3, R = 1 - r;
    auto quadric = [](field f, bool cut) {
      return [f, cut](d3 o, d3 d) { return Quadric_hit(f, cut, o, d); };
    };
    auto flat = [](region inside) {
      return [inside](d3 o, d3 d) { return Flat_hit(inside, o, d); };
    };
    const field torus = [=](d3 p) {
      const double rho2 = p.x * p.x + p.y * p.y, z = r * p.z;
      return Square(rho2 + z * z + R * R - r * r) - 4 * R * R * rho2;
    };
    const field plane = [](d3 p) { return p.z; };
    const field cube = [](d3 p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) - 1; };
    const region disk = [](double x, double y) { return 1 - std::sqrt(x * x + y * y); };
    const region ring = [](double x, double y) {
      const double rho = std::sqrt(x * x + y * y);
      return std::min(1 - rho, rho - 0.4);
    };
    const region triangle = [](double x, double y) { return std::min({x + 1, y + 1, -(x + y)}); };
    const region square = [](double x, double y) { return std::min(1 - std::fabs(x), 1 - std::fabs(y)); };
    const field blob = Blob_field();
    const std::vector<exact_kind> kinds = {
        {"sphere", sphere_object, 0, nullptr, [](d3 p) { return Dot(p, p) - 1; }, false},
        {"cylinder", cylinder_object, 0, nullptr, [](d3 p) { return p.x * p.x + p.y * p.y - 1; }, false},
        {"cone", cone_object, 0.5f, nullptr,
         [=](d3 p) { return p.x * p.x + p.y * p.y - Square(1 + s * (p.z + 1)); }, false},
        {"paraboloid", paraboloid_object, 0, nullptr, [](d3 p) { return p.x * p.x + p.y * p.y - (1 - p.z) / 2; },
         false},
        {"hyperboloid1", hyperboloid1_object, 0.5f, nullptr,
         [=](d3 p) { return p.x * p.x + p.y * p.y + q * Square(1 - p.z) - 0.25; }, false},
        {"hyperboloid2", hyperboloid2_object, 1, nullptr,
         [=](d3 p) { return p.x * p.x + p.y * p.y - (Square(1 - p.z) + 4 * e * (1 - p.z)) / (4 * m); }, false},
        {"torus", torus_object, static_cast<float>(r), nullptr, torus, true},
        {"blob", blob_object, 0, nullptr, blob, true},
        {"plane", plane_object, 0, flat([](double, double) { return 1.0; }), plane, false},
        {"disk", disk_object, 0, flat(disk), plane, false},
        {"ring", ring_object, 0.4f, flat(ring), plane, false},
        {"triangle", triangle_object, 0, flat(triangle), plane, false},
        {"parallelogram", parallelogram_object, 0, flat(square), plane, false},
        {"shaded triangle", shaded_triangle_object, 0, flat(triangle), plane, false},
        {"block", block_object, 0, Cube_hit, cube, false},
        {"complex object", complex_object, 0, Cube_hit, cube, false},
    };
    std::vector<exact_kind> out = kinds;
    for (exact_kind& k : out) {
      if (k.solve) continue;
      if (k.kind == torus_object) {
        k.solve = [=](d3 o, d3 d) { return Torus_hit(o, d, r); };
      } else if (k.kind == blob_object) {
        k.solve = [blob](d3 o, d3 d) { return Marched_hit(blob, o, d); };
      } else {
        k.solve = quadric(k.surface, k.kind != sphere_object);
      }
    }
    return out;
  }

  // The torus as the real roots of its quartic along the ray (z scaled by r), from the expanded equation
  // (|p|² + R² - r²)² = 4R²(x² + y²).
  static expectation Torus_hit(d3 o, d3 d, double r) {
    const double R = 1 - r;
    const d3 oz{o.x, o.y, r * o.z}, dz{d.x, d.y, r * d.z};
    const double A = Dot(dz, dz), B = 2 * Dot(oz, dz), C = Dot(oz, oz) + R * R - r * r;
    const double D = d.x * d.x + d.y * d.y, E = 2 * (o.x * d.x + o.y * d.y), G = o.x * o.x + o.y * o.y;
    bool near = false;
    const std::vector<double> roots = Real_roots(
        {C * C - 4 * R * R * G, 2 * B * C - 4 * R * R * E, B * B + 2 * A * C - 4 * R * R * D, 2 * A * B, A * A},
        1e-3 / Length(d), &near);
    double first = kMiss;
    for (double t : roots) {
      if (t >= kTMin) first = std::min(first, t);
    }
    return {first, near};
  }

  // The first crossing of a field inside the unit cube, by a march; near a tangent when the field barely
  // changes along the ray there.
  static expectation Marched_hit(const field& f, d3 o, d3 d) {
    double enter, leave;
    if (!Cube_span(o, d, &enter, &leave)) return {kMiss, false};
    enter = std::max(enter, kTMin);
    const double t = March(f, o, d, enter, leave);
    if (t == kMiss) return {kMiss, false};
    const double h = 1e-6 / Length(d);
    const double slope = std::fabs(f(o + d * (t + h)) - f(o + d * (t - h))) / (2 * h * Length(d));
    return {t, slope < 0.05};
  }

  ray_object_inst_type Place(const exact_kind& k, const world_frame& frame) {
    ray_object_inst_type inst = Instance(k.kind, k.ratio, frame.trans);
    inst.normals = &normals_;
    inst.metaballs = balls_;
    inst.threshold = static_cast<float>(threshold_);
    inst.blob_scale = scale_;
    return inst;
  }

  metaball_type* balls_ = nullptr;
  vector_type scale_{1.2f, 0.8f, 1};
  double threshold_ = 0.3;
  triangle_normals_type normals_{{z_vector, z_vector, z_vector}, nullptr};
};

// A world ray from outside the shape's box towards a point near the box, with a direction of any length.
ray_type Random_ray(std::mt19937& random, const world_frame& frame) {
  std::uniform_real_distribution<double> unit(-1, 1), length(0.2, 4);
  std::normal_distribution<double> gauss;
  d3 away{gauss(random), gauss(random), gauss(random)};
  away = away * (4 / Length(away));
  const d3 target{unit(random) * 1.25, unit(random) * 1.25, unit(random) * 1.25};
  const d3 origin = frame.To_world(away), aim = frame.To_world(target);
  return {Float(origin), Float((aim - origin) * (length(random) / Length(aim - origin)))};
}

TEST_F(WorldFrames, EveryExactKindAgreesWithADoubleSolution) {
  std::mt19937 random(35);
  for (const exact_kind& k : Kinds()) {
    int hits = 0, misses = 0;
    for (int n = 0; n < 250; ++n) {
      const world_frame frame = Random_frame(random);
      ray_object_inst_type inst = Place(k, frame);
      const ray_type ray = Random_ray(random, frame);
      const float t = Closest_intersection(ray, kTMin, kMissDistance, &inst);
      // The local ray from the very floats the tracer was given.
      const d3 o = frame.To_local(D3(ray.origin)), d = frame.To_local_vector(D3(ray.direction));
      const expectation expected = k.solve(o, d);
      if (expected.ambiguous) continue;
      if (expected.t == kMiss) {
        ++misses;
        EXPECT_EQ(t, kMissDistance) << k.name << " ray " << n;
        continue;
      }
      ++hits;
      EXPECT_NEAR(t, expected.t, 1e-4 * expected.t) << k.name << " ray " << n;
      if (t == kMissDistance) continue;
      EXPECT_LT(Field_distance(k.surface, o + d * t), 1e-4 * (1 + t * Length(d))) << k.name << " ray " << n;
      if (k.quartic) {
        double enter, leave;
        ASSERT_TRUE(Cube_span(o, d, &enter, &leave));
        EXPECT_NEAR(March(k.surface, o, d, std::max(enter, kTMin), leave), t, 1e-4 * t) << k.name << " ray " << n;
      }
    }
    EXPECT_GT(hits, 20) << k.name;
    EXPECT_GT(misses, 5) << k.name;
  }
}

// Rays through a row of shapes, one stretched threefold along x: the nearest one in the world is recorded,
// whatever the scales of the local frames.
TEST_F(WorldFrames, TheNearestObjectWinsWhateverItsScale) {
  std::mt19937 random(3);
  const std::vector<exact_kind> kinds = Kinds();
  const d3 stretched[3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int n = 0; n < 100; ++n) {
    std::vector<world_frame> frames = {Make_frame({0, 0, 0}, stretched)};
    for (int i = 0; i < 4; ++i) frames.push_back(Random_frame(random));
    std::vector<ray_object_inst_type> placed;
    for (size_t i = 0; i < frames.size(); ++i) placed.push_back(Place(kinds[(n + i) % kinds.size()], frames[i]));
    const ray_type ray = Random_ray(random, frames[0]);
    closest_t = kMissDistance;
    float nearest = kMissDistance;
    size_t winner = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
      const float t = Closest_intersection(ray, kTMin, kMissDistance, &placed[i]);
      if (t < nearest) {
        nearest = t;
        winner = i;
      }
    }
    EXPECT_EQ(closest_t, nearest) << n;
    if (nearest == kMissDistance) continue;
    // The recorded local ray is the winner's: its hit lies on the winner's surface.
    const d3 p = D3(closest_local_ray.origin) + D3(closest_local_ray.direction) * closest_t;
    EXPECT_LT(Field_distance(kinds[(n + winner) % kinds.size()].surface, p), 1e-3) << n;
  }
}

}  // namespace
