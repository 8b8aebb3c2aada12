#include "raytrace/quartic_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "distance_checks.h"
#include "ov_test.h"
#include "raytrace/quadric_tracer.h"

namespace {

class TorusTracer : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_quadric_tracer();
    Init_quartic_tracer();
  }
};

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

struct torus_case {
  const char* name;
  ray_type ray;
  intersection_type which;
  float long_start, long_end, tube_start, tube_end;
  float expected;
};

TEST_F(TorusTracer, ClosedFormDistances) {
  constexpr float miss = kMissDistance;
  const torus_case cases[] = {
      {"outer wall", Ray({-5, 0, 0}, {1, 0, 0}), closest_hit, 0, 360, -90, 90, 4},
      {"above the equator", Ray({-5, 0, 0.5f}, {1, 0, 0}), closest_hit, 0, 360, -90, 90, 4.0334936f},
      {"down the tube", Ray({0.75f, 0, -5}, {0, 0, 1}), closest_hit, 0, 360, -90, 90, 4},
      {"through the hole", Ray({0, 0, -5}, {0, 0, 1}), closest_hit, 0, 360, -90, 90, miss},
      {"by the rim", Ray({-5, 0.99f, 0}, {1, 0, 0}), closest_hit, 0, 360, -90, 90, 4.8589306f},
      {"between the rim and the cube's edge", Ray({-5, 0.99f, 0.99f}, {1, 0, 0}), closest_hit, 0, 360, -90, 90, miss},
      {"beside the cube", Ray({-5, 2, 0}, {1, 0, 0}), closest_hit, 0, 360, -90, 90, miss},
      {"zero direction", Ray({0.75f, 0, 0}, {0, 0, 0}), closest_hit, 0, 360, -90, 90, miss},
      {"longitude cut", Ray({-5, 0, 0}, {1, 0, 0}), closest_hit, 0, 90, 0, 360, 5.5f},
      {"inner half of the tube", Ray({-5, 0, 0}, {1, 0, 0}), closest_hit, 0, 360, 90, 270, 4.5f},
      // Starting on the tube: the far wall of that tube.
      {"far wall across", Ray({-0.9665064f, 0, 0.5f}, {1, 0, 0}), second_closest_hit, 0, 360, -90, 90, 0.4330127f},
      {"far wall up", Ray({0.75f, 0, -1}, {0, 0, 1}), second_closest_hit, 0, 360, -90, 90, 2},
      {"far wall from the outer equator", Ray({1, 0, 0}, {-1, 0, 0}), second_closest_hit, 0, 360, -90, 90, 0.5f},
      // A start on the tube's top or its outer equator that rounds to just outside the cube (as a glass torus's
      // hit carried into its frame may) still starts on the surface.
      {"far wall up from above the cube", Ray({0.75f, 0, -1.0000001f}, {0, 0, 1}), second_closest_hit, 0, 360, -90,
       90, 2.0000001f},
      {"far wall from beyond the outer equator", Ray({1.0000001f, 0, 0}, {-1, 0, 0}), second_closest_hit, 0, 360, -90,
       90, 0.5000001f},
  };
  for (const auto& c : cases) {
    const float t = Torus_intersection(c.ray, 1e-6f, miss, c.which, 0.25f, c.long_start, c.long_end, c.tube_start,
                                       c.tube_end);
    Expect_distance(t, c.expected, c.name);
  }
}

TEST_F(TorusTracer, AnUnknownCrossingIsABadCase) {
  EXPECT_NE(ovtest::Exit_status([] {
              Torus_intersection(Ray({-5, 0, 0}, {1, 0, 0}), 0, kMissDistance, static_cast<intersection_type>(2),
                                 0.25f, 0, 360, -90, 90);
            }),
            0);
}

// Rays leaving the tube's surface (r 1/3: radially r across, 1 high) through the tube's centre circle leave the
// tube again at twice that distance, whether the sweeps are whole or cut (a tube cut at 180 degrees that still
// reaches all round): the start's root, rounded to either side of 0, is the one passed over.
TEST_F(TorusTracer, ARayLeavingTheSurfaceFindsTheFarWallOfTheTube) {
  constexpr float r = 1.0f / 3.0f;
  for (auto [tube_start, tube_end] : {std::pair{-90.0f, 90.0f}, {0.0f, 360.0f}, {180.0f, 180.0f}}) {
    int wrong = 0;
    for (int i = 0; i < 40; i++)
      for (int j = 0; j < 40; j++) {
        const float longitude = i * 0.157f, tube = j * 0.157f;
        const vector_type centre{(1 - r) * std::cos(longitude), (1 - r) * std::sin(longitude), 0};
        const vector_type start = centre + vector_type{r * std::cos(tube) * std::cos(longitude),
                                                       r * std::cos(tube) * std::sin(longitude), std::sin(tube)};
        const float t = Torus_intersection(Ray(start, centre - start), 1e-6f, kMissDistance, second_closest_hit, r, 0,
                                           360, tube_start, tube_end);
        wrong += !(std::fabs(t - 2.0f) < 1e-3f);
      }
    EXPECT_EQ(wrong, 0) << "tube from " << tube_start;
  }
}

// A whole torus, its tube given as -90 to 90 or stored as 0 to 360, is traced as one whose sweeps are cut but
// still reach all round: the same distances, nearest and second, for rays from everywhere around it.
TEST_F(TorusTracer, AWholeTorusTracesAsACutOneThatReachesAllRound) {
  uint32_t state = 12345u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / 16777216.0f * 6.0f - 3.0f;
  };
  int hits = 0;
  for (int n = 0; n < 2000; n++) {
    const ray_type ray = Ray({next(), next(), next()}, {next(), next(), next()});
    for (intersection_type which : {closest_hit, second_closest_hit}) {
      const float all_round = Torus_intersection(ray, 1e-6f, kMissDistance, which, 0.3f, 0, 360, 180, 180);
      EXPECT_EQ(Torus_intersection(ray, 1e-6f, kMissDistance, which, 0.3f, 0, 360, 0, 360), all_round) << n;
      EXPECT_EQ(Torus_intersection(ray, 1e-6f, kMissDistance, which, 0.3f, 0, 360, -90, 90), all_round) << n;
      hits += all_round != kMissDistance;
    }
  }
  EXPECT_GT(hits, 200) << "enough rays meet the torus";
}

// The first hit of a ray with the torus of tube ratio r, marched in double by the exact distance to its surface
// in the coordinates where the tube is round (z scaled by r): the miss distance when it misses. grazing is set
// when the ray passes the surface within a hair, or meets it nearly along it, where rounding may decide either
// way.
struct marched_hit {
  double t;
  bool grazing;
};

marched_hit March_torus(const ray_type& ray, double r) {
  const double o[3] = {ray.origin.x, ray.origin.y, r * ray.origin.z};
  const double d[3] = {ray.direction.x, ray.direction.y, r * ray.direction.z};
  const double speed = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  auto distance = [&](double t, double normal[3]) {
    const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    const double rho = std::hypot(p[0], p[1]);
    const double across[3] = {p[0] - p[0] / rho * (1 - r), p[1] - p[1] / rho * (1 - r), p[2]};
    const double length = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
    for (int i = 0; i < 3; i++) normal[i] = across[i] / length;
    return length - r;
  };
  // From where the ray meets the sphere around the torus (radius 1), to where it leaves it.
  const double b = (o[0] * d[0] + o[1] * d[1] + o[2] * d[2]) / (speed * speed);
  const double c = (o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - 1.0) / (speed * speed);
  if (b * b - c < 0) return {kMissDistance, false};
  const double leave = -b + std::sqrt(b * b - c);
  double t = std::max(0.0, -b - std::sqrt(b * b - c)), nearest = 1e30, normal[3];
  for (int step = 0; step < 100000 && t <= leave; step++) {
    const double gap = distance(t, normal);
    if (gap < 1e-12 * (1 + t * speed)) {
      const double along = std::fabs(normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2]) / speed;
      return {t, along < 1e-3};
    }
    nearest = std::min(nearest, gap);
    t += gap / speed;
  }
  return {kMissDistance, nearest < 1e-6};
}

// Tori seen from 300 to 30,000 times their size, their tube round or meeting in the middle, from along their
// axis, across it and between: each ray through a grid over the torus finds what the march finds, the first
// hit within rounding of the ray's far start, or a miss.
TEST_F(TorusTracer, AFarTorusIsTracedAsItsMarchedSurface) {
  const vector_type views[] = {{0.2f, -0.5f, 1}, {0, -1, 0}, {0, 0, 1}, {0.6f, 0.3f, -0.74f}};
  for (float r : {0.25f, 0.5f}) {
    for (float sizes : {300.0f, 1000.0f, 3000.0f, 10000.0f, 30000.0f}) {
      for (vector_type view : views) {
        NormalizeInPlace(&view);
        const vector_type eye = view * (-2 * sizes);
        const binormal_type across = Normal_to_binormal(view);
        int hits = 0, wrong = 0;
        for (int i = 0; i < 48; i++)
          for (int j = 0; j < 48; j++) {
            const vector_type target = across.u * (-1.1f + 2.2f * i / 47) + across.v * (-1.1f + 2.2f * j / 47);
            vector_type direction = target - eye;
            NormalizeInPlace(&direction);
            const ray_type ray = Ray(eye, direction * 1.7f);
            const float t = Torus_intersection(ray, 1e-6f, kMissDistance, closest_hit, r, 0, 360, 0, 360);
            const marched_hit marched = March_torus(ray, r);
            if (marched.grazing) continue;
            hits += marched.t != kMissDistance;
            const bool same = marched.t == kMissDistance
                                  ? t == kMissDistance
                                  : std::fabs(t - marched.t) * 1.7 <= 1e-4 + 2e-7 * marched.t * 1.7;
            wrong += !same;
          }
        EXPECT_EQ(wrong, 0) << "r " << r << ", " << sizes << " sizes away, from " << view.x << " " << view.y << " "
                            << view.z;
        EXPECT_GT(hits, 300);
      }
    }
  }
}

}  // namespace
