// Per-pixel Phong drawing: the background and Phong passes, the shading arguments and zero-width spans.
#include "render/z_phong.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/camera.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "z_fixture.h"

namespace {

using ztest::Near;
using ztest::Recorded;

struct Sample {
  vector_type location, normal, direction;
};
std::vector<Sample> g_samples;  // what the colour function was asked

color_type Blue_recorder(const vector_type* location, const vector_type* normal, const vector_type* direction,
                         const object_attributes_type*, const hierarchical_object_type*) {
  g_samples.push_back({*location, *normal, *direction});
  return {0, 0, 1};
}

class ZPhongTest : public ztest::ZTest {
 protected:
  void SetUp() override {
    ZTest::SetUp();
    Open(40, 30);
    g_pipeline.color = Blue_recorder;
    g_samples.clear();
    saved_eye_ = eye_point;
    eye_point = zero_vector;
  }
  void TearDown() override {
    eye_point = saved_eye_;
    ZTest::TearDown();
  }
  // A Phong polygon of the screen points with the shading point and normal at every vertex.
  static void Feed_phong(const std::vector<vector_type>& points, vector_type point, vector_type normal) {
    Begin_z_polygon();
    Set_z_phong_list();
    Set_z_vertex(&point);
    Set_z_normal(&normal);
    for (const vector_type& p : points) Add_z_vertex(&p);
  }
  vector_type saved_eye_;
};

TEST_F(ZPhongTest, ThePhongPassShadesEveryPixelOfTheBackgroundPass) {
  std::vector<vector_type> square{{5, 5, 2}, {15, 6, 3}, {14, 15, 2.5f}, {4, 13, 2}};
  ztest::Feed_polygon(square, {1, 0, 0});
  Draw_z_polygon();
  size_t background = Recorded().hits.size();
  Feed_phong(square, {0, 5, 0}, {0, 0, 1});
  End_z_polygon();
  Phong_z_polygon();
  EXPECT_EQ(g_samples.size(), background);
  for (const auto& [pixel, color] : Recorded().canvas) EXPECT_TRUE(Near(color, {0, 0, 1}));
  for (const auto& [pixel, hits] : Recorded().hits) EXPECT_EQ(hits, 2);
  EXPECT_EQ(Recorded().updates, 10);
  EXPECT_EQ(z_active_edge_list, nullptr);
}

TEST_F(ZPhongTest, TheShaderSeesTheUnitViewDirectionAndTheShadingPoint) {
  Feed_phong({{5, 5, 2}, {8, 5, 2}, {8, 8, 2}}, {0, 5, 0}, {1, 0, 0});
  End_z_polygon();
  Phong_z_polygon();
  ASSERT_FALSE(g_samples.empty());
  for (const Sample& s : g_samples) {
    EXPECT_TRUE(Near(s.location, {0, 5, 0}));
    EXPECT_TRUE(Near(s.direction, {0, 1, 0}));
    EXPECT_TRUE(Near(s.normal, {1, 0, 0}));
  }
}

color_type Location_as_color(const vector_type* location, const vector_type*, const vector_type*,
                             const object_attributes_type*, const hierarchical_object_type*) {
  return {location->x, location->y, location->z};
}

// A floor z = -1 seen from the eye at the origin along +y, from depth 1 to depth 10, through an image plane 10
// pixels away centred at (20, 15): each vertex carries its own point. Column j and row i are sampled at
// (j + 1, i + 1), so the point shaded there is where that sample's ray meets the floor. The far edge is a fifth
// as long on the screen as the near one, so values interpolated linearly in the screen (or as products with the
// depth) land pixels away from it.
TEST_F(ZPhongTest, TheShadedPointIsWhereThePixelsRayMeetsThePolygon) {
  g_pipeline.color = Location_as_color;
  auto screen = [](vector_type p) { return vector_type{20 + 10 * p.x / p.y, 15 - 10 * p.z / p.y, p.y}; };
  const vector_type floor[4] = {{-2, 1, -1}, {2, 1, -1}, {2, 10, -1}, {-2, 10, -1}};
  Begin_z_polygon();
  Set_z_phong_list();
  const vector_type up{0, 0, 1};
  Set_z_normal(&up);
  for (const vector_type& p : floor) {
    Set_z_vertex(&p);
    vector_type position = screen(p);
    Add_z_vertex(&position);
  }
  End_z_polygon();
  Phong_z_polygon();
  ASSERT_GT(Recorded().canvas.size(), 100u);
  for (const auto& [pixel, color] : Recorded().canvas) {
    const vector_type shaded = screen({color.red, color.green, color.blue});
    EXPECT_NEAR(color.blue, -1, 1e-4f) << "on the floor";
    EXPECT_NEAR(shaded.x, pixel.first + 1, 2e-3f) << pixel.first << ", " << pixel.second;
    EXPECT_NEAR(shaded.y, pixel.second + 1, 2e-3f) << pixel.first << ", " << pixel.second;
  }
}

TEST_F(ZPhongTest, AZeroWidthSpanDrawsNothing) {
  Feed_phong({{5, 5, 1}, {5, 10, 1}, {5, 8, 1}}, {0, 5, 0}, {1, 0, 0});
  End_z_polygon();
  Phong_z_polygon();
  EXPECT_TRUE(g_samples.empty());
}

TEST_F(ZPhongTest, APhongLineInterpolatesItsPointDirectly) {
  vector_type p0{0, 4, 0}, p1{0, 8, 0}, n{0, 0, 1};
  Begin_z_line();
  Set_z_phong_list();
  Set_z_normal(&n);
  Set_z_vertex(&p0);
  ztest::Add(2, 2, 1);
  Set_z_vertex(&p1);
  ztest::Add(6, 2, 1);
  Phong_z_line();
  ASSERT_EQ(g_samples.size(), 5u);
  EXPECT_TRUE(Near(g_samples[0].location, p0));
  EXPECT_TRUE(Near(g_samples[2].location, {0, 6, 0}));
  EXPECT_TRUE(Near(g_samples[4].location, p1));
  EXPECT_EQ(z_line_list, nullptr);
}

}  // namespace
