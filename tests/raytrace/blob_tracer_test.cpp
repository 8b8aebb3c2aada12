/*
 * Checks the distances at which rays meet a blob, the surface where the summed density of a list
 * of metaballs reaches 0.5. The fixture owns the list: Add puts metaballs on it, and Trace hands
 * it to the blob tracer. Field and March form an independent oracle that evaluates the same
 * density directly and looks for its sign change along the ray. The tests compare traced distances
 * with closed-form values, with that oracle, and with each other for near and far origins. Both
 * tracer initialisers run before any ray is traced.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "modeller/volumes.h"
#include "ov_test.h"
#include "raytrace/quadric_tracer.h"
#include "raytrace/quartic_tracer.h"

namespace {

ray_type Ray(vector_type origin, vector_type direction) { return {origin, direction}; }

// A blob's metaballs, freed with the fixture.
class BlobTracer : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_quadric_tracer();
    Init_quartic_tracer();
  }
  void TearDown() override { Free_metaballs(&balls_); }

  void Add(vector_type centre, float radius, float strength = 1) {
    metaball_type* ball = New_metaball(centre, radius, strength);
    // New metaballs go to the front, so the list runs in reverse order of adding.
    ball->next = balls_;
    balls_ = ball;
  }
  float Trace(ray_type ray, intersection_type which, vector_type scale = {1, 1, 1}, float t_min = 1e-6f) {
    return Blob_intersection(ray, t_min, kMissDistance, which, balls_, 0.5f, scale);
  }
  // The summed density at a local point, minus the threshold.
  double Field(vector_type p, vector_type scale) const {
    // This is the negated threshold that Trace passes, so the field is positive inside the blob;
    // the two values must change together.
    double sum = -0.5;
    for (const metaball_type* ball = balls_; ball; ball = ball->next) {
      // Only the point is scaled; the centres and radii are already in metaball space.
      const vector_type q{p.x * scale.x, p.y * scale.y, p.z * scale.z};
      sum += Metaball_density(ball, q - ball->centre);
    }
    return sum;
  }
  // The first sign change of the field along the ray, by a fine march and bisection in double.
  double March(ray_type ray, vector_type scale, double t_end) const {
    auto at = [&](double t) {
      return Field({static_cast<float>(ray.origin.x + t * ray.direction.x),
                    static_cast<float>(ray.origin.y + t * ray.direction.y),
                    static_cast<float>(ray.origin.z + t * ray.direction.z)},
                   scale);
    };
    // With t_end 2 a step is 1e-4 long. Two crossings within one step leave the signs at its ends
    // equal and go unnoticed.
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) {
      double a = t_end * i / steps, b = t_end * (i + 1) / steps;
      if ((at(a) < 0) == (at(b) < 0)) continue;
      // Each halving keeps the half whose ends differ in sign; sixty of them shrink the step to
      // the limit of double precision.
      for (int k = 0; k < 60; ++k) {
        const double m = (a + b) / 2;
        ((at(a) < 0) == (at(m) < 0) ? a : b) = m;
      }
      return a;
    }
    return kMissDistance;
  }

  metaball_type* balls_ = nullptr;
};

TEST_F(BlobTracer, ClosedFormDistances) {
  Add({0, 0, 0}, 1);
  // The density (1 - r²)² is 0.5 at r = 0.5411961, so the ray from x = -5 meets the surface after
  // 4.4588039.
  EXPECT_NEAR(Trace(Ray({-5, 0, 0}, {1, 0, 0}), closest_hit), 4.4588039f, 1e-5);
  EXPECT_EQ(Trace(Ray({-5, 2, 0}, {1, 0, 0}), closest_hit), kMissDistance);
  // This ray does enter the metaball, but at its nearest, r = 0.95, the density is only about
  // 0.01, so there is no surface to hit.
  EXPECT_EQ(Trace(Ray({-0.9f, 0.95f, 0}, {1, 0, 0}), closest_hit), kMissDistance);
  EXPECT_EQ(Trace(Ray({0, 0, 0}, {0, 0, 0}), closest_hit), kMissDistance);
}

TEST_F(BlobTracer, TwoMetaballsAddUp) {
  Add({-0.25f, 0, 0}, 0.5f);
  Add({0.25f, 0, 0}, 0.5f);
  // At x = -0.5205981 the second centre is 0.77 away, beyond its radius of 0.5, so the first
  // metaball alone sets the surface.
  EXPECT_NEAR(Trace(Ray({-5, 0, 0}, {1, 0, 0}), closest_hit), 4.4794019f, 1e-5);
  // From the surface, through the overlap, to where the ray leaves the second metaball.
  EXPECT_NEAR(Trace(Ray({-0.5205981f, 0, 0}, {1, 0, 0}), second_closest_hit), 1.0411961f, 1e-5);
  // From beyond the bounding cube there is no far side.
  EXPECT_EQ(Trace(Ray({-5, 0, 0}, {1, 0, 0}), second_closest_hit), kMissDistance);
  // The scale maps the box onto metaball space: twice the half-extent halves the local distances.
  EXPECT_NEAR(Trace(Ray({-1, 0, 0}, {1, 0, 0}), closest_hit, {2, 1, 1}), 1 - 0.5205981f / 2, 1e-5);
}

TEST_F(BlobTracer, AgreesWithAMarchUnderRandomScales) {
  std::mt19937 random(35);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_real_distribution<float> positive(0.5f, 2);
  for (int b = 0; b < 3; ++b) Add({unit(random) * 0.5f, unit(random) * 0.5f, unit(random) * 0.5f}, positive(random) * 0.5f);
  int hits = 0;
  for (int n = 0; n < 200; ++n) {
    const vector_type scale{positive(random), positive(random), positive(random)};
    const vector_type target{unit(random) * 0.5f, unit(random) * 0.5f, unit(random) * 0.5f};
    const vector_type origin{unit(random) * 3, unit(random) * 3, 2.5f};
    // The direction is not normalised: t = 1 is the target, and the march to t = 2 goes as far
    // again beyond it.
    const ray_type ray = Ray(origin, target - origin);
    const float t = Trace(ray, closest_hit, scale);
    const double expected = March(ray, scale, 2.0);
    if (expected == kMissDistance) {
      EXPECT_EQ(t, kMissDistance) << n;
      continue;
    }
    ++hits;
    EXPECT_NEAR(t, expected, 1e-4 * expected) << n;
  }
  // Guards against a set of rays that nearly all miss, which would leave the distances hardly
  // compared.
  EXPECT_GT(hits, 20);
}

TEST_F(BlobTracer, AFarRayMeetsTheSurfaceWhereANearOneDoes) {
  Add({-0.3f, 0, 0}, 0.6f, 0.8f);
  Add({0.4f, 0.1f, 0}, 0.7f, 1.4f);
  const vector_type direction{0.6f, -0.8f, 0.05f};
  for (float distance : {3.0f, 300.0f, 3000.0f}) {
    for (int n = 0; n <= 20; ++n) {
      const vector_type target{-0.8f + 0.08f * n, 0.05f, 0.02f};
      const ray_type far = Ray(target - direction * distance, direction);
      const ray_type near = Ray(target - direction * 2.0f, direction);
      const float t_near = Trace(near, closest_hit);
      const float t_far = Trace(far, closest_hit);
      if (t_near == kMissDistance) {
        EXPECT_EQ(t_far, kMissDistance) << distance << " " << n;
        continue;
      }
      // The two distances differ by the shift of the origin, so the hit points are compared
      // instead. The tolerance grows with the distance because float coordinates get coarser: near
      // 3000 they are about 0.0002 apart.
      const vector_type p_near = near.origin + direction * t_near, p_far = far.origin + direction * t_far;
      EXPECT_NEAR(Vector_length(p_far - p_near), 0, 1e-5 * distance) << distance << " " << n;
    }
  }
}

TEST_F(BlobTracer, AnUnknownCrossingIsABadCase) {
  Add({0, 0, 0}, 1);
  // A value that names neither crossing has to end in a non-zero exit status instead of returning
  // a distance.
  EXPECT_NE(ovtest::Exit_status([&] { Trace(Ray({-5, 0, 0}, {1, 0, 0}), static_cast<intersection_type>(2)); }), 0);
}

}  // namespace
