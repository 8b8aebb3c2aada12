// Z points, lines and thick lines.
#include "render/z_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/z_phong.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "render/z_walk.h"
#include "z_fixture.h"

namespace {

using ztest::Add;
using ztest::Near;
using ztest::Recorded;

class ZLineTest : public ztest::ZTest {
 protected:
  void SetUp() override {
    ZTest::SetUp();
    Open(40, 30);
  }
};

int g_projections = 0;  // points projected by the counting projector

vector_type Counting_projector(const vector_type* p) {
  g_projections++;
  return Perspective_point_to_point(p);
}

TEST_F(ZLineTest, PointsPassOnlyWhenStrictlyNearer) {
  struct Case {
    float stored;
    bool drawn;
  } cases[] = {{2.0f, false}, {2.5f, true}};
  for (const Case& c : cases) {
    Recorded() = {};
    *Index_z_buffer(z_buffer_ptr, 3, 4) = c.stored;
    Begin_z_points();
    Add(3.9f, 4.2f, 2.0f);
    Draw_z_points();
    EXPECT_EQ(Recorded().hits.count({3, 4}), c.drawn ? 1u : 0u);
    EXPECT_EQ(Depth(3, 4), 2.0f);
    EXPECT_EQ(z_point_list, nullptr);
  }
}

TEST_F(ZLineTest, AnHMajorLineCoversSixPixels) {
  Begin_z_line();
  Add(1.4f, 1.6f, 1);
  Add(5.6f, 3.4f, 1);
  Draw_z_line();
  std::vector<std::pair<int, int>> pixels;
  for (const auto& [pixel, hits] : Recorded().hits) pixels.push_back(pixel);
  EXPECT_EQ(pixels.size(), 6u);
  EXPECT_EQ(Recorded().hits.count({0, 1}), 1u);
  EXPECT_EQ(Recorded().hits.count({5, 2}), 1u);
  EXPECT_EQ(z_line_list, nullptr);
}

TEST_F(ZLineTest, EndsOnOnePixelDrawItWithTheFirstEndsDepthAndColour) {
  Set_z_mode(gouraud_z_mode);
  color_type a{1, 0, 0}, b{0, 0, 1};
  Begin_z_line();
  Set_z_color(&a);
  Add(6.2f, 6.1f, 3);
  Set_z_color(&b);
  Add(6.4f, 5.9f, 7);
  Draw_z_line();
  EXPECT_EQ(Recorded().hits.size(), 1u);
  EXPECT_TRUE(Near(Recorded().canvas[{5, 5}], a));
  EXPECT_EQ(Depth(5, 5), 3.0f);
}

// 1 / depth is what runs linearly along the screen: from 1 to 1/4 over three steps. A pixel's sample lies at
// (h + 1, v + 1), so the line on x = 8 from y = 3 to 6 covers column 7, rows 2 to 5.
TEST_F(ZLineTest, AVerticalLineStepsTheInverseOfItsDepth) {
  Begin_z_line();
  Add(8, 3, 1);
  Add(8, 6, 4);
  Draw_z_line();
  EXPECT_EQ(Recorded().hits.size(), 4u);
  for (int v = 2; v <= 5; v++) EXPECT_FLOAT_EQ(Depth(7, v), 1.0f / (1.0f - 0.25f * (v - 2)));
}

// A line lying on a face shows over it whichever way the face recedes: the line's pixels are sampled where the
// face's are, and take their depth there.
TEST_F(ZLineTest, ALineOnAFaceShowsOverIt) {
  color_type face{0, 0, 1}, line{1, 1, 0};
  for (float left : {2.0f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "depth at the left " << left);
    Recorded() = {};
    Clear_z_buffer();
    float right = 3.0f - left;
    ztest::Feed_polygon({{10, 10, left}, {26, 10, right}, {26, 20, right}, {10, 20, left}}, face);
    Draw_z_polygon();
    Set_z_color(&line);
    Begin_z_line();
    Add(10, 15, left);
    Add(26, 15, right);
    Draw_z_line();
    int shown = 0;
    for (int h = 10; h <= 24; h++) shown += Near(Recorded().canvas[{h, 14}], line);
    EXPECT_EQ(shown, 15);
  }
}

TEST_F(ZLineTest, AFlatListsGouraudLineTakesTheListsColour) {
  Set_z_mode(gouraud_z_mode);
  color_type c{0, 1, 0};
  Set_z_color(&c);
  Begin_z_line();
  Add(1, 1, 1);
  Add(6, 1, 1);
  Draw_z_line();
  for (const auto& [pixel, color] : Recorded().canvas) EXPECT_TRUE(Near(color, c));
}

TEST_F(ZLineTest, AThickLineOfWidthOneIsAQuadrilateral) {
  vector_type corners[4];
  Thick_segment_corners({10, 10, 1}, {20, 10, 1}, 1, true, true, corners);
  EXPECT_EQ(corners[0], (vector_type{9, 9, 1}));
  EXPECT_EQ(corners[1], (vector_type{9, 11, 1}));
  EXPECT_EQ(corners[2], (vector_type{21, 11, 1}));
  EXPECT_EQ(corners[3], (vector_type{21, 9, 1}));
  Thick_segment_corners({5, 5, 1}, {5, 5, 2}, 2, true, true, corners);
  EXPECT_EQ(corners[0], (vector_type{3, 3, 1}));
  EXPECT_EQ(corners[2], (vector_type{7, 7, 2}));
  Thick_segment_corners({10, 10, 1}, {20, 10, 1}, 1, false, true, corners);
  EXPECT_EQ(corners[0], (vector_type{10, 9, 1}));
  EXPECT_EQ(corners[2], (vector_type{21, 11, 1}));
  Begin_z_line();
  Add(10, 10, 1);
  Add(20, 10, 1);
  Draw_z_thick_line(1);
  EXPECT_EQ(Recorded().hits.size(), 24u);
  EXPECT_EQ(Row(9), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(Row(10).size(), 12u);
  EXPECT_EQ(z_line_list, nullptr);
  EXPECT_EQ(z_polygon_list, nullptr);
}

// A thick line along the edge of a face that recedes along it shows over the face, pushed back behind its lines
// by a pixel of its slope, from end to end: its caps' corners take the depths the line reaches there, so its
// depths along it are the line's own. The edge runs diagonally, where the face changes fastest along it.
TEST_F(ZLineTest, AThickLineOnAFacesEdgeShowsOverItToBothEnds) {
  color_type face{0, 0, 1}, line{1, 1, 0};
  for (float near_end : {1.0f, 4.0f}) {
    SCOPED_TRACE(testing::Message() << "depth at the lower end " << near_end);
    Recorded() = {};
    Clear_z_buffer();
    const float far_end = 5.0f - near_end;
    z_polygon_offset = true;
    ztest::Feed_polygon({{4, 10, near_end}, {20, 26, far_end}, {30, 16, far_end}, {14, 0, near_end}}, face);
    Draw_z_polygon();
    z_polygon_offset = false;
    Set_z_color(&line);
    Begin_z_line();
    Add(4, 10, near_end);
    Add(20, 26, far_end);
    Draw_z_thick_line(1);
    int on_edge = 0, shown = 0;
    for (int v = 0; v < 30; v++)
      for (int h = 0; h < 40; h++) {
        const float x = h + 1.0f - 4, y = v + 1.0f - 10;  // the pixel's sample from the lower end
        if (std::fabs(x - y) > 1 || x + y < 0 || x + y > 32) continue;
        on_edge++;
        shown += Near(Recorded().canvas[{h, v}], line);
      }
    EXPECT_GT(on_edge, 16);
    EXPECT_EQ(shown, on_edge);
  }
}

TEST_F(ZLineTest, AClippedThickLineIsProjectedOnce) {
  Set_viewing(60);
  g_pipeline.project_point = Counting_projector;
  g_projections = 0;
  Enable_z_clipping();
  Begin_z_line();
  Add(0, 5, 0);
  Add(0.5f, 5, 0.5f);
  Draw_z_thick_line(1);
  EXPECT_TRUE(z_clipping_enabled);
  EXPECT_EQ(g_projections, 2);
  EXPECT_FALSE(Recorded().hits.empty());
}

vector_type Shifting_projector(const vector_type* p) { return {p->x + 20, p->z + 10, p->y}; }

// A clipping plane ends a thick line flat at the cut, while its own end keeps its square cap.
TEST_F(ZLineTest, AThickLineStopsAtAClippingPlane) {
  Set_viewing(60);
  g_pipeline.project_point = Shifting_projector;
  clipping_plane_type plane{{{0, 0, 0}, {-1, 0, 0}}, nullptr};  // keeps x < 0
  clipping_planes_ptr = &plane;
  Enable_z_clipping();
  Begin_z_line();
  Add(-4, 10, 0);
  Add(4, 10, 0);
  Draw_z_thick_line(1);
  clipping_planes_ptr = nullptr;
  EXPECT_EQ(Row(9), (std::vector<int>{15, 16, 17, 18, 19}));
  EXPECT_EQ(Row(10), (std::vector<int>{15, 16, 17, 18, 19}));
}

TEST_F(ZLineTest, NonFiniteAndHugeLinesAndPointsWriteNothingOutside) {
  std::vector<std::pair<vector_type, vector_type>> segments{
      {{NAN, 1, 1}, {5, 5, 1}}, {{-1e30f, 3, 1}, {1e30f, 3, 1}}, {{2, -1e30f, 1}, {3, 1e30f, 1}},
      {{1e30f, 1e30f, 1}, {-1e30f, -1e30f, 1}}, {{5, 5, NAN}, {9, 9, 1}}};
  for (const auto& [a, b] : segments) {
    for (int kind = 0; kind < 4; kind++) {
      Begin_z_line();
      Add_z_vertex(&a);
      Add_z_vertex(&b);
      if (kind == 0) Draw_z_line();
      if (kind == 1) Draw_z_thick_line(2);
      if (kind == 2) Phong_z_line();
      if (kind == 3) Phong_z_thick_line(2);
    }
    Begin_z_points();
    Add_z_vertex(&a);
    Add_z_vertex(&b);
    Draw_z_points();
  }
  for (const auto& [pixel, hits] : Recorded().hits) {
    EXPECT_TRUE(pixel.first >= 0 && pixel.first <= 40 && pixel.second >= 0 && pixel.second <= 30);
  }
  EXPECT_GT(Recorded().hits.count({20, 3}), 0u);
}

// An end so far away that the cut loses its precision: the walk still starts and ends in the widened buffer.
TEST_F(ZLineTest, AWalkCutFromAFarEndStaysWithinTheBuffer) {
  const std::pair<vector_type, vector_type> segments[] = {
      {{0, -3e38f, 1}, {18, 1e9f, 1}},
      {{0, -3e38f, 1}, {5, 3e9f, 1}},
      {{-3e38f, 7, 1}, {1e9f, 9, 1}},
      {{3e38f, 3e38f, 1}, {-3e9f, -3e9f, 1}},
  };
  for (const auto& [a, b] : segments) {
    z_walk_type walk;
    ASSERT_TRUE(Start_z_walk(a, b, &walk));
    EXPECT_TRUE(walk.major >= 0 && walk.major <= 42) << walk.major;
    EXPECT_TRUE(walk.h >= -1 && walk.h <= 41 && walk.v >= -1 && walk.v <= 31) << walk.h << " " << walk.v;
  }
  if (HasFailure()) return;  // a walk of a billion steps would not end in time
  for (const auto& [a, b] : segments) {
    Begin_z_line();
    Add_z_vertex(&a);
    Add_z_vertex(&b);
    Draw_z_line();
  }
  for (const auto& [pixel, hits] : Recorded().hits)
    EXPECT_TRUE(pixel.first >= 0 && pixel.first <= 40 && pixel.second >= 0 && pixel.second <= 30);
  EXPECT_FALSE(Recorded().hits.empty());
}

TEST_F(ZLineTest, PhongPointsAndThickLinesKeepThePoolsSteady) {
  int vertices = 0, lists = 0;
  for (int frame = 0; frame < 50; frame++) {
    Begin_z_points();
    Add(1, 1, 1);
    Add(2, 2, 1);
    Phong_z_points();
    Begin_z_line();
    Set_z_phong_list();
    Add(3, 3, 1);
    Add(8, 4, 1);
    Phong_z_thick_line(2);
    EXPECT_EQ(z_point_list, nullptr);
    EXPECT_EQ(z_line_list, nullptr);
    if (frame == 0) {
      vertices = Pooled_z_vertices();
      lists = Pooled_z_vertex_lists();
    }
  }
  EXPECT_EQ(Pooled_z_vertices(), vertices);
  EXPECT_EQ(Pooled_z_vertex_lists(), lists);
  EXPECT_GT(Recorded().hits.count({2, 2}), 0u);
}

}  // namespace
