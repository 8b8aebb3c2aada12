// Z polygon scan conversion: coverage, depth order, Gouraud runs, hardware windows and watertightness.
#include "render/z_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/video_settings.h"
#include "render/z_pipeline.h"
#include "lattice_meshes.h"
#include "z_fixture.h"

namespace {

using ztest::Near;
using ztest::Recorded;

class ZScanTest : public ztest::ZTest {
 protected:
  void SetUp() override {
    ZTest::SetUp();
    Open(40, 30);
  }
  void TearDown() override {
    use_z_hardware = false;
    ZTest::TearDown();
  }
  // A flat square from (h0, v0) to (h1, v1) at the depth.
  static void Square(float h0, float v0, float h1, float v1, float depth, color_type color) {
    ztest::Feed_polygon({{h0, v0, depth}, {h1, v0, depth}, {h1, v1, depth}, {h0, v1, depth}}, color);
    Draw_z_polygon();
  }
};

TEST_F(ZScanTest, ASquareFillsItsColumnsAndRows) {
  Square(10, 10, 20, 20, 1, {1, 0, 0});
  EXPECT_EQ(Recorded().hits.size(), 100u);
  EXPECT_EQ(Row(10).front(), 10);
  EXPECT_EQ(Row(19).back(), 19);
  EXPECT_TRUE(Row(20).empty());
  EXPECT_TRUE(Near(Recorded().canvas[{15, 15}], {1, 0, 0}));
  EXPECT_EQ(Depth(19, 19), 1.0f);
  EXPECT_EQ(Depth(20, 19), infinity);
  EXPECT_EQ(y_max, -1);
  EXPECT_EQ(z_active_edge_list, nullptr);
  EXPECT_EQ(z_polygon_list, nullptr);
}

TEST_F(ZScanTest, ASliverBetweenTwoSamplesDrawsNothing) {
  Square(10.2f, 5, 10.8f, 15, 1, {1, 0, 0});
  EXPECT_TRUE(Recorded().hits.empty());
}

TEST_F(ZScanTest, EqualDepthDrawsAgainAndTheNearerRemainsInEitherOrder) {
  Square(10, 10, 12, 12, 4, {1, 0, 0});
  Square(10, 10, 12, 12, 4, {0, 1, 0});
  EXPECT_EQ((Recorded().hits[{11, 11}]), 2);
  struct Case {
    float first_depth, second_depth;
  } cases[] = {{5, 3}, {3, 5}};
  for (const Case& c : cases) {
    Clear_z_buffer();
    Recorded() = {};
    Square(20, 5, 25, 10, c.first_depth, c.first_depth == 3 ? color_type{0, 0, 1} : color_type{1, 0, 0});
    Square(20, 5, 25, 10, c.second_depth, c.second_depth == 3 ? color_type{0, 0, 1} : color_type{1, 0, 0});
    EXPECT_TRUE(Near(Recorded().canvas[{22, 7}], {0, 0, 1})) << c.first_depth;
    EXPECT_EQ(Depth(22, 7), 3.0f);
  }
}

TEST_F(ZScanTest, AGouraudRunEndsWithTheColourAfterIt) {
  Set_z_mode(gouraud_z_mode);
  color_type left{0, 0, 0}, right{0.8f, 0.4f, 0};
  Begin_z_polygon();
  Set_z_color(&left);
  ztest::Add(10, 10, 1);
  Set_z_color(&right);
  ztest::Add(14, 10, 1);
  ztest::Add(14, 11, 1);
  Set_z_color(&left);
  ztest::Add(10, 11, 1);
  Draw_z_polygon();
  ASSERT_EQ(Recorded().spans.size(), 1u);
  const ztest::Span& span = Recorded().spans[0];
  EXPECT_EQ(span.from, 10);
  EXPECT_EQ(span.to, 13);
  color_type dc{0.2f, 0.1f, 0};
  EXPECT_TRUE(Near(span.start, dc));
  EXPECT_TRUE(Near(span.end, {dc.red * 5, dc.green * 5, 0}));
}

TEST_F(ZScanTest, FlatModeFillsAGouraudListInTheBackendsColour) {
  backend.Set_color(0.3f, 0.3f, 0.3f);
  int calls = Recorded().set_colors;
  color_type c{1, 0, 0};
  Begin_z_polygon();
  Set_z_color(&c);
  for (vector_type p : std::vector<vector_type>{{1, 1, 1}, {5, 1, 1}, {5, 5, 1}}) Add_z_vertex(&p);
  Draw_z_polygon();
  EXPECT_EQ(Recorded().set_colors, calls);
  EXPECT_TRUE(Near(Recorded().canvas[{4, 2}], {0.3f, 0.3f, 0.3f}));
}

TEST_F(ZScanTest, AHardwareWindowLeavesTheBufferUntouched) {
  use_z_hardware = true;
  backend.Draw_3d_polygon = Draw_stub_3d_polygon;
  Square(10, 10, 20, 20, 1, {1, 0, 0});
  EXPECT_EQ(z_polygon_list, nullptr);
  EXPECT_EQ(Depth(15, 15), infinity);
  EXPECT_TRUE(Recorded().hits.empty());
}

TEST_F(ZScanTest, NonFiniteAndHugeVerticesWriteNothingOutsideTheBuffer) {
  std::vector<std::vector<vector_type>> polygons{
      {{NAN, 5, 1}, {10, 5, 1}, {10, 10, 1}},
      {{-1e30f, -1e30f, 1}, {1e30f, 5, 1}, {5, 1e30f, 1}},
      {{1e30f, 1e30f, 1}, {2e30f, 1e30f, 1}, {2e30f, 3e30f, 1}},
      {{5, 5, INFINITY}, {10, 5, 1}, {10, 10, -INFINITY}},
      {{-3e38f, 2, 1}, {3e38f, 2, 1}, {3e38f, 20, 1}},
  };
  for (z_mode_type mode : {flat_z_mode, gouraud_z_mode})
    for (const auto& polygon : polygons) {
      Set_z_mode(mode);
      ztest::Feed_polygon(polygon, {1, 0, 0});
      color_type c{0, 1, 0};
      Set_z_color(&c);
      Draw_z_polygon();
    }
  for (const auto& [pixel, hits] : Recorded().hits) {
    EXPECT_GE(pixel.first, 0);
    EXPECT_LE(pixel.first, 40);
    EXPECT_GE(pixel.second, 0);
    EXPECT_LE(pixel.second, 30);
  }
  Clear_z_buffer();
}

// A rectangle cut into random triangle meshes and fans is covered exactly once, in both windings. Its corners
// lie off the sample positions (h = j + 1, v = i + 1), as a shared vertex on a sample is a tie.
TEST_F(ZScanTest, ARectangleCutIntoTrianglesIsCoveredExactlyOnce) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<float> jitter(-0.45f, 0.45f);
  for (int trial = 0; trial < 20; trial++) {
    Clear_z_buffer();
    Recorded() = {};
    std::vector<std::vector<vector_type>> triangles;
    if (trial % 2 == 0) {
      // a jittered 6 x 4 grid of cells, each cut along a random diagonal
      vector_type grid[7][5];
      for (int i = 0; i <= 6; i++)
        for (int j = 0; j <= 4; j++) {
          float h = i == 0 ? 5.3f : i == 6 ? 35.4f : 5 + 5.0f * i + 2 * jitter(rng);
          float v = j == 0 ? 5.2f : j == 4 ? 25.3f : 5 + 5.0f * j + 2 * jitter(rng);
          grid[i][j] = {h, v, 1};
        }
      for (int i = 0; i < 6; i++)
        for (int j = 0; j < 4; j++) {
          vector_type a = grid[i][j], b = grid[i + 1][j], c = grid[i + 1][j + 1], d = grid[i][j + 1];
          if (rng() % 2) triangles.insert(triangles.end(), {{a, b, c}, {a, c, d}});
          else triangles.insert(triangles.end(), {{a, b, d}, {b, c, d}});
        }
    } else {
      // a fan from a random inner point to boundary points
      vector_type centre{20 + 10 * jitter(rng), 15 + 10 * jitter(rng), 1};
      std::vector<vector_type> ring;
      for (float h = 8.7f; h < 34; h += 3.7f) ring.push_back({h + jitter(rng), 5.2f, 1});
      ring.push_back({35.4f, 5.2f, 1});
      for (float v = 8.3f; v < 24; v += 3.3f) ring.push_back({35.4f, v + jitter(rng), 1});
      ring.push_back({35.4f, 25.3f, 1});
      for (float h = 32.1f; h > 6; h -= 2.9f) ring.push_back({h + jitter(rng), 25.3f, 1});
      ring.push_back({5.3f, 25.3f, 1});
      for (float v = 20.9f; v > 6; v -= 4.1f) ring.push_back({5.3f, v + jitter(rng), 1});
      ring.insert(ring.begin(), {5.3f, 5.2f, 1});
      for (size_t k = 0; k < ring.size(); k++) triangles.push_back({centre, ring[k], ring[(k + 1) % ring.size()]});
    }
    for (auto& t : triangles) {
      if (rng() % 2) std::swap(t[1], t[2]);
      ztest::Feed_polygon(t, {1, 1, 1});
      Draw_z_polygon();
    }
    for (int v = 0; v <= 30; v++)
      for (int h = 0; h <= 40; h++) {
        int expected = h >= 5 && h <= 34 && v >= 5 && v <= 24 ? 1 : 0;
        auto found = Recorded().hits.find({h, v});
        ASSERT_EQ(found == Recorded().hits.end() ? 0 : found->second, expected) << trial << " " << h << "," << v;
      }
  }
}

}  // namespace


// Meshes and fans whose vertices lie on whole, half and eighth pixel positions, and a fan of 64 triangles
// centred on a sample: every pixel whose sample lies in the rectangle (h0 < j + 1 <= h1, v0 < i + 1 <= v1) is
// written exactly once, flat and Gouraud, in either winding.
TEST_F(ZScanTest, MeshesWithVerticesOnSamplesWriteEveryPixelOnce) {
  std::mt19937 rng(81);
  const float h0 = 4, v0 = 3, h1 = 36, v1 = 27;
  struct Case {
    float step;
    bool fan;
  } cases[] = {{1, false}, {0.5f, false}, {0.125f, false}, {1, true}, {0.5f, true}, {0.125f, true}};
  for (const Case& c : cases)
    for (z_mode_type mode : {flat_z_mode, gouraud_z_mode}) {
      SCOPED_TRACE(testing::Message() << "step " << c.step << (c.fan ? " fan" : " mesh") << " mode " << mode);
      Clear_z_buffer();
      Recorded() = {};
      Set_z_mode(mode);
      auto triangles = c.fan ? lattice::Fan(c.step, {20, 15, 1}, h0, v0, h1, v1, 64)
                             : lattice::Mesh(rng, c.step, h0, v0, h1, v1, 8, 6);
      for (auto& t : triangles) {
        if (rng() % 2) std::swap(t[1], t[2]);
        ztest::Feed_polygon(t, {1, 1, 1});
        Draw_z_polygon();
      }
      int twice = 0, missed = 0, outside = 0;
      for (int v = 0; v <= 30; v++)
        for (int h = 0; h <= 40; h++) {
          bool inside = h0 < h + 1 && h + 1 <= h1 && v0 < v + 1 && v + 1 <= v1;
          auto found = Recorded().hits.find({h, v});
          int hits = found == Recorded().hits.end() ? 0 : found->second;
          twice += hits > 1;
          missed += inside && hits == 0;
          outside += !inside && hits > 0;
        }
      EXPECT_EQ(twice, 0);
      EXPECT_EQ(missed, 0);
      EXPECT_EQ(outside, 0);
    }
}

// A parity buffer taller than the z-buffer, selected after it: its edge table has more rows, but nothing is
// drawn below the z-buffer's last row (whose entries would lie past its end).
TEST_F(ZScanTest, ATallerParityBufferSelectedLastDrawsNoRowBeyondTheZBuffer) {
  int parity = Open_parity_buffer({40, 60});
  Square(0, 0, 40, 60, 1, {1, 0, 0});
  int beyond = 0;
  for (const auto& [pixel, hits] : Recorded().hits) beyond += pixel.second > 30;
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(Depth(5, 29), 1.0f);
  Close_parity_buffer(parity);
}

// An edge's column on a row is the floor of its x there, also for edges that reach the snapping's limits, are
// nearly flat or run backwards, stepped one row at a time and many at once.
TEST(SampleEdges, ColumnsAreTheFloorOfTheExactCrossing) {
  const int64_t reach = int64_t(kSnapReach) * kSubpixels;
  std::mt19937_64 rng(81);
  auto coordinate = [&](int kind) -> int64_t {
    switch (kind) {
      case 0: return int64_t(rng() % 20000) - 10000;
      case 1: return int64_t(rng() % uint64_t(2 * reach + 1)) - reach;
      default: return (rng() % 2 ? reach : -reach) - int64_t(rng() % 3) + 1;
    }
  };
  for (int round = 0; round < 3000; round++) {
    int64_t ax = coordinate(round % 3), bx = coordinate((round / 3) % 3);
    int64_t ay = coordinate(round % 2), by = ay + 1 + int64_t(rng() % (round % 5 == 0 ? 3 : 50000));
    int64_t row = Ceil_pixel(ay);
    sample_edge_type e = Sample_edge(ax, ay, bx, by, row);
    for (int k = 0; k < 4; k++, row += 7) {
      // x(row) * kSubpixels * (by - ay), exactly.
      __int128 numerator = __int128(ax) * (by - ay) + __int128(row * kSubpixels - ay) * (bx - ax);
      __int128 denominator = __int128(kSubpixels) * (by - ay);
      __int128 floor = numerator / denominator - (numerator % denominator < 0 ? 1 : 0);
      ASSERT_EQ(e.column, int64_t(floor)) << ax << "," << ay << " to " << bx << "," << by << " row " << row;
      ASSERT_GE(e.remainder, 0);
      ASSERT_LT(e.remainder, e.denominator);
      if (k % 2) e.Step(7);
      else for (int i = 0; i < 7; i++) e.Step();
    }
  }
}
