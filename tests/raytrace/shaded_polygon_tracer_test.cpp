#include "raytrace/shaded_polygon_tracer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "foundation/transform.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"

namespace {

// Loops of shaded-polygon vertices, each with its position as texture and a normal linear in its position,
// so that blends along and across edges give the hit point's own values.
class ShadedPolygon : public ::testing::Test {
 protected:
  shaded_polygon_vertex_type* Loop(const std::vector<vector_type>& corners) {
    shaded_polygon_vertex_type* first = nullptr;
    for (auto corner = corners.rbegin(); corner != corners.rend(); ++corner) {
      first = &vertices_.emplace_back(shaded_polygon_vertex_type{*corner, Normal_at(*corner), *corner, first});
    }
    return first;
  }
  static vector_type Normal_at(vector_type p) { return {p.x + 2 * p.y, p.z - p.y, 1}; }

  std::deque<shaded_polygon_vertex_type> vertices_;
};

void Expect_vectors_near(vector_type a, vector_type b, const char* what, int n) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what << " " << n;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what << " " << n;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what << " " << n;
}

TEST_F(ShadedPolygon, AnLShapeSeenFromAbove) {
  // The square 0..2 without its quarter 1..2 x 1..2.
  shaded_polygon_vertex_type* loop = Loop({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  std::mt19937 random(111);
  std::uniform_real_distribution<float> coordinate(-0.5f, 2.5f);
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    const float x = coordinate(random), y = coordinate(random);
    const bool inside = x > 0 && x < 2 && y > 0 && y < 2 && (x < 1 || y < 1);
    const float t = Shaded_polygon_intersection({{x, y, 5}, {0, 0, -2}}, 0, kMissDistance, loop);
    if (!inside) {
      EXPECT_EQ(t, kMissDistance) << n;
      continue;
    }
    ++hits;
    EXPECT_NEAR(t, 2.5f, 1e-5) << n;
    Expect_vectors_near(Interpolate(last_ray_texture_interpolation), {x, y, 0}, "texture", n);
    Expect_vectors_near(Interpolate(last_ray_normal_interpolation), Normal_at({x, y, 0}), "normal", n);
  }
  EXPECT_GT(hits, 100);
}

TEST_F(ShadedPolygon, ATiltedPentagonAndAnObliqueRay) {
  // A convex pentagon in a tilted plane through (1, 2, 3), hit from random points of its inside.
  const trans_type frame{{1, 2, 3}, {0.8f, 0.6f, 0}, {0, 0.6f, 0.8f}, {0.36f, -0.48f, 0.36f}};
  std::vector<vector_type> corners;
  const vector_type flat[5] = {{1, 0, 0}, {0.3f, 0.95f, 0}, {-0.8f, 0.6f, 0}, {-0.8f, -0.6f, 0}, {0.3f, -0.95f, 0}};
  for (vector_type p : flat) {
    Transform_point(&p, &frame);
    corners.push_back(p);
  }
  shaded_polygon_vertex_type* loop = Loop(corners);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
  for (int n = 0; n < 100; ++n) {
    vector_type target{unit(random), unit(random), 0};
    Transform_point(&target, &frame);
    const vector_type origin{4 * unit(random), 4 * unit(random), 6};
    const float length = 0.5f + 3 * (unit(random) + 0.5f);
    const float t = Shaded_polygon_intersection({origin, (target - origin) * length}, 0, kMissDistance, loop);
    EXPECT_NEAR(t, 1 / length, 1e-4 / length) << n;
    Expect_vectors_near(Interpolate(last_ray_texture_interpolation), target, "texture", n);
    Expect_vectors_near(Interpolate(last_ray_normal_interpolation), Normal_at(target), "normal", n);
  }
}

TEST_F(ShadedPolygon, SpansAndDegenerateRays) {
  shaded_polygon_vertex_type* square = Loop({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  const ray_type down{{0.5f, 0.7f, 5}, {0, 0, -1}};
  EXPECT_EQ(Shaded_polygon_intersection(down, 0, 5, square), 5);
  EXPECT_EQ(Shaded_polygon_intersection(down, 0, 4.9f, square), kMissDistance);
  EXPECT_EQ(Shaded_polygon_intersection(down, 5.1f, kMissDistance, square), kMissDistance);
  // Looking away: the polygon lies behind the origin, at a negative distance outside the span.
  EXPECT_EQ(Shaded_polygon_intersection({{0.5f, 0.7f, 5}, {0, 0, 1}}, 0, kMissDistance, square), kMissDistance);
  EXPECT_EQ(Shaded_polygon_intersection({{0.5f, 0.7f, 5}, {0, 0, 0}}, 0, kMissDistance, square), kMissDistance);
  EXPECT_EQ(Shaded_polygon_intersection(down, 0, kMissDistance, nullptr), kMissDistance);
  // A ray through a corner, where edges touch the line through the ray without crossing it, never
  // gives a distance that is not a number.
  const float corner = Shaded_polygon_intersection({{0, 0, 5}, {0, 0, -1}}, 0, kMissDistance, square);
  EXPECT_TRUE(corner == kMissDistance || corner == 5) << corner;
}

}  // namespace
