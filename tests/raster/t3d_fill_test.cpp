// The flat and Gouraud polygon fillers at every pixel depth, on frame buffers of exactly width x height.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "raster/t3d_3d.h"
#include "raster/t3d_texture.h"
#include "render/graphics_pipeline.h"
#include "host/images.h"
#include "render/materials.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_scan.h"
#include "lattice_meshes.h"
#include "z_feed.h"

namespace {

using t3dtest::list_form;
using t3dtest::pixel_set;
using t3dtest::screen_vertex;

class T3dFillTest : public t3dtest::T3d3dTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(GetParam(), 64, 48);
  }

  void TearDown() override {
    backend.Set_material(nullptr, false);
    texture_.image = nullptr;  // the fixture's own image
    T3d3dTest::TearDown();
  }

  // Selects a white one-texel texture with an alpha channel, which the alpha-tested filler draws, or none.
  void Select_alpha_texture(bool on) {
    std::fill(image_.pixels, image_.pixels + 3, 255);
    image_.AddAlpha()[0] = 255;
    texture_.image = &image_;
    texture_.complete = true;
    material_.texture = &texture_;
    backend.Set_material(on ? &material_ : nullptr, false);
  }

  // Fills the vertices as one polygon and returns the pixels it drew on a black window.
  static pixel_set Fill(const std::vector<screen_vertex>& vertices, const list_form& form = {}) {
    Clear_black();
    t3dtest::Pend_polygon(vertices, form);
    backend.Draw_3d_polygon();
    return Drawn(Value(0, 0, 0));
  }

  // The pixels of columns x0..x1 and rows y0..y1.
  static pixel_set Box(int x0, int y0, int x1, int y1) {
    pixel_set box;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) box.insert({x, y});
    return box;
  }

  image_type image_{1, 1};
  z_texture_type texture_;
  material_type material_ = {};
};

INSTANTIATE_TEST_SUITE_P(Depths, T3dFillTest, testing::Values(8, 16, 32));

TEST_P(T3dFillTest, ScanlinesStartAtTheLeftColumnAndStopBeforeTheRightOne) {
  // x 10.0 to 18.0: one run of 8, columns 10..17; y 4.0 to 12.0: rows 3 to 4 + 8 - 2.
  EXPECT_EQ(Fill({{10, 4, 2}, {18, 4, 2}, {18, 12, 2}, {10, 12, 2}}), Box(10, 3, 17, 10));
  // x 10.0 to 10.9 holds no sample (x = column + 1): nothing, rather than a column that belongs to the polygon on
  // the left.
  EXPECT_EQ(Fill({{10, 4, 2}, {10.9f, 4, 2}, {10.9f, 12, 2}, {10, 12, 2}}), pixel_set{});
  // x 10.0 to 11.0: the single column 10.
  EXPECT_EQ(Fill({{10, 4, 2}, {11, 4, 2}, {11, 12, 2}, {10, 12, 2}}), Box(10, 3, 10, 10));
  // Runs of 8 and a remainder: 10.5 to 29.5 covers columns 10..28.
  EXPECT_EQ(Fill({{10.5f, 4, 2}, {29.5f, 4, 2}, {29.5f, 6, 2}, {10.5f, 6, 2}}), Box(10, 3, 28, 4));
}

TEST_P(T3dFillTest, AClearErasesTheRowAboveTheTopVertex) {
  ASSERT_EQ(Fill({{10, 4, 2}, {18, 4, 2}, {14, 9, 2}}).count({12, 3}), 1u);
  Clear_black();
  EXPECT_TRUE(Drawn(Value(0, 0, 0)).empty());
}

TEST_P(T3dFillTest, AFlatListIgnoresItsVertexColours) {
  Clear_black();
  vertex_color = {0, 0, 1};
  Begin_z_polygon();
  vertex_color = {1, 0, 0};  // the vertices carry red; the list stays blue and flat
  t3dtest::Add_vertices({{4, 4, 2}, {20, 4, 50}, {12, 20, 5}}, {});
  backend.Draw_3d_polygon();
  EXPECT_EQ(Pixel(12, 8), Value(0, 0, 1));
  EXPECT_EQ(Pixel(6, 4), Value(0, 0, 1));
}

TEST_P(T3dFillTest, AColourPerVertexListInterpolatesBetweenItsVertices) {
  list_form form;
  form.per_vertex = true;
  Fill({{0, 0, 2, {1, 0, 0}}, {64, 0, 2, {1, 0, 0}}, {64, 48, 2, {0, 0, 1}}, {0, 48, 2, {0, 0, 1}}}, form);
  // Row r carries y = r + 1.
  EXPECT_EQ(Pixel(30, 0), Value(47 / 48.0f, 0, 1 / 48.0f));
  EXPECT_EQ(Pixel(30, 23), Value(0.5f, 0, 0.5f));
  EXPECT_EQ(Pixel(30, 46), Value(1 / 48.0f, 0, 47 / 48.0f));
}

TEST_P(T3dFillTest, TheNearerPolygonWinsAndNothingBeyondFarIsWritten) {
  Clear_black();
  list_form red, green;
  red.color = {1, 0, 0};
  green.color = {0, 1, 0};
  t3dtest::Pend_polygon({{0, 0, 5}, {30, 0, 5}, {30, 30, 5}, {0, 30, 5}}, red);
  backend.Draw_3d_polygon();
  t3dtest::Pend_polygon({{10, 10, 3}, {40, 10, 3}, {40, 40, 3}, {10, 40, 3}}, green);
  backend.Draw_3d_polygon();
  t3dtest::Pend_polygon({{0, 0, 4}, {64, 0, 4}, {64, 48, 4}, {0, 48, 4}}, red);
  backend.Draw_3d_polygon();
  EXPECT_EQ(Pixel(20, 20), Value(0, 1, 0));
  EXPECT_EQ(Pixel(5, 5), Value(1, 0, 0));
  EXPECT_EQ(Depth_at(20, 20), Mapped(3));
  uint32_t before = Depth_at(50, 5);
  t3dtest::Pend_polygon({{0, 0, 200}, {64, 0, 200}, {64, 48, 200}, {0, 48, 200}}, green);
  backend.Draw_3d_polygon();
  EXPECT_EQ(Pixel(50, 5), Value(1, 0, 0));
  EXPECT_EQ(Depth_at(50, 5), before);
}

TEST_P(T3dFillTest, TrianglesAtTheWindowEdgesAndBrokenOnesStayInTheBuffers) {
  // Row 0 draws its first scanline on row -1, which is skipped; clipped x reaches width + 0.25.
  pixel_set drawn = Fill({{0, 0, 2}, {64.25f, 0, 2}, {64.25f, 48.25f, 2}, {0, 48.25f, 2}});
  EXPECT_EQ(drawn, Box(0, 0, 63, 47));
  EXPECT_TRUE(Fill({{-0.25f, -0.25f, 2}, {64.25f, 24, 2}, {-0.25f, 48.25f, 2}}).size() > 1000);
  // No area, not a number, an infinite or zero depth, huge coordinates.
  EXPECT_TRUE(Fill({{0, 0, 2}, {10, 10, 2}, {20, 20, 2}}).empty());
  EXPECT_TRUE(Fill({{5, 5, 2}, {5, 5, 2}, {5, 5, 2}}).empty());
  EXPECT_TRUE(Fill({{NAN, 0, 2}, {10, 10, 2}, {0, 20, 2}}).empty());
  EXPECT_TRUE(Fill({{0, 0, 2}, {10, NAN, 2}, {0, 20, 2}}).empty());
  EXPECT_TRUE(Fill({{0, 0, 0}, {10, 10, 2}, {0, 20, 2}}).empty());
  EXPECT_TRUE(Fill({{0, 0, INFINITY}, {10, 10, 2}, {0, 20, 2}}).empty());
  Fill({{-1e30f, -1e30f, 2}, {1e30f, -1e30f, 2}, {0, 1e30f, 2}});
}

// The pixels each triangle draws alone.
std::vector<pixel_set> Coverages(const std::vector<std::array<screen_vertex, 3>>& triangles,
                                 pixel_set (*fill)(const std::vector<screen_vertex>&, const list_form&)) {
  std::vector<pixel_set> coverages;
  for (const auto& t : triangles) coverages.push_back(fill({t[0], t[1], t[2]}, {}));
  return coverages;
}

// A grid of nx x ny cells over x0..x1, y0..y1 whose inner points are moved at random, each cell cut in two
// along a random diagonal.
std::vector<std::array<screen_vertex, 3>> Random_mesh(std::mt19937& random, float x0, float y0, float x1, float y1,
                                                       int nx, int ny) {
  std::uniform_real_distribution<float> jitter(-0.35f, 0.35f);
  std::vector<std::vector<screen_vertex>> points(ny + 1, std::vector<screen_vertex>(nx + 1));
  for (int j = 0; j <= ny; j++) {
    for (int i = 0; i <= nx; i++) {
      bool inner = i > 0 && i < nx && j > 0 && j < ny;
      float fx = (i + (inner ? jitter(random) : 0)) / nx, fy = (j + (inner ? jitter(random) : 0)) / ny;
      float x = i == 0 ? x0 : (i == nx ? x1 : x0 + fx * (x1 - x0));
      float y = j == 0 ? y0 : (j == ny ? y1 : y0 + fy * (y1 - y0));
      points[j][i] = {x, y, 2 + fx + fy};
    }
  }
  std::vector<std::array<screen_vertex, 3>> triangles;
  std::bernoulli_distribution diagonal(0.5);
  for (int j = 0; j < ny; j++) {
    for (int i = 0; i < nx; i++) {
      screen_vertex a = points[j][i], b = points[j][i + 1], c = points[j + 1][i + 1], d = points[j + 1][i];
      if (diagonal(random)) {
        triangles.push_back({a, b, c}), triangles.push_back({a, c, d});
      } else {
        triangles.push_back({a, b, d}), triangles.push_back({b, c, d});
      }
    }
  }
  return triangles;
}

// A fan of n triangles around a point inside the rectangle, its rim on the rectangle's outline.
std::vector<std::array<screen_vertex, 3>> Random_fan(std::mt19937& random, float x0, float y0, float x1, float y1) {
  std::uniform_real_distribution<float> along(0.2f, 0.8f);
  screen_vertex centre = {x0 + along(random) * (x1 - x0), y0 + along(random) * (y1 - y0), 3};
  std::vector<screen_vertex> rim = {{x0, y0, 2}, {x0 + along(random) * (x1 - x0), y0, 2.5f}, {x1, y0, 2},
                                    {x1, y0 + along(random) * (y1 - y0), 4}, {x1, y1, 2},
                                    {x0 + along(random) * (x1 - x0), y1, 2}, {x0, y1, 6},
                                    {x0, y0 + along(random) * (y1 - y0), 2}};
  std::vector<std::array<screen_vertex, 3>> triangles;
  for (size_t i = 0; i < rim.size(); i++) triangles.push_back({centre, rim[i], rim[(i + 1) % rim.size()]});
  return triangles;
}

// Every pixel of the rectangle's coverage is drawn exactly once, nothing outside it.
void Expect_partition(const std::vector<pixel_set>& coverages, const pixel_set& expected) {
  std::map<std::pair<int, int>, int> writes;
  for (const pixel_set& c : coverages)
    for (const auto& p : c) writes[p]++;
  int missed = 0, twice = 0, outside = 0;
  for (const auto& p : expected) missed += writes[p] == 0;
  for (const auto& [p, n] : writes) {
    outside += n > 0 && !expected.count(p);
    twice += n > 1;
  }
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(outside, 0);
}

TEST_P(T3dFillTest, RandomMeshesAndFansCoverTheirRectangleOnce) {
  std::mt19937 random(23);
  for (int round = 0; round < 4; round++) {
    std::uniform_real_distribution<float> corner(0.0f, 6.0f);
    float x0 = corner(random), y0 = corner(random), x1 = 58 + corner(random), y1 = 42 + corner(random);
    // Columns trunc(x0)..trunc(x1) - 1, rows one up: ceil(y0) - 1 .. ceil(y1) - 2.
    pixel_set expected = Box(int(x0), int(std::ceil(y0)) - 1, int(x1) - 1, int(std::ceil(y1)) - 2);
    Expect_partition(Coverages(Random_mesh(random, x0, y0, x1, y1, 5, 4), Fill), expected);
    Expect_partition(Coverages(Random_fan(random, x0, y0, x1, y1), Fill), expected);
  }
}

// Meshes with vertices on whole, half and eighth pixels (fine ones of triangles of a few pixels among them) and
// fans of 64 triangles centred on a sample: every pixel of the rectangle is drawn once, with flat, colour-per-vertex
// and alpha-tested textured fills alike.
TEST_P(T3dFillTest, MeshesWithVerticesOnSamplesCoverTheirRectangleOnce) {
  std::mt19937 random(81);
  const float x0 = 2, y0 = 2, x1 = 62, y1 = 46;
  const pixel_set expected = Box(2, 1, 61, 44);
  struct Case {
    float step;
    int columns, rows;  // a mesh's cells; 0: a fan
    list_form form;
  } cases[] = {{1, 15, 11, {}},
               {1, 30, 22, {}},
               {0.5f, 20, 11, {{1, 1, 1}, true}},
               {0.125f, 15, 11, {{1, 1, 1}, false, true}},
               {1, 0, 0, {}},
               {0.5f, 0, 0, {}},
               {0.125f, 0, 0, {{1, 1, 1}, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " cells " << c.columns << " x " << c.rows);
    Select_alpha_texture(c.form.textured);
    auto triangles = c.columns ? lattice::Mesh(random, c.step, x0, y0, x1, y1, c.columns, c.rows)
                               : lattice::Fan(c.step, {32, 24, 1}, x0, y0, x1, y1, 64);
    std::vector<pixel_set> coverages;
    for (const auto& t : triangles) {
      std::vector<screen_vertex> vertices;
      for (const vector_type& p : t) vertices.push_back({p.x, p.y, 2, {1, 1, 1}, 0.5f, 0.5f});
      coverages.push_back(Fill(vertices, c.form));
    }
    Expect_partition(coverages, expected);
  }
}
}  // namespace

namespace {

// The fillers against the z-buffer's own scan converter, on the same screen polygons.
class T3dFillAgreementTest : public t3dtest::T3d3dTest {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(32, 64, 48);
    Init_z_buffer();
    z_buffer_id_ = Open_z_buffer({64, 48});
    Set_z_mode(flat_z_mode);
  }

  void TearDown() override {
    Close_z_buffer(z_buffer_id_);
    Init_z_buffer();
    T3d3dTest::TearDown();
  }

  // The pixels the fillers cover, on a cleared window.
  static pixel_set Filled(const std::vector<screen_vertex>& vertices) {
    Clear_black();
    t3dtest::Pend_polygon(vertices);
    backend.Draw_3d_polygon();
    return Drawn(0);
  }

  // The pixels the scan converter covers: the entries of the cleared z-buffer that it wrote.
  static pixel_set Scanned(const std::vector<screen_vertex>& vertices) {
    Clear_z_buffer();
    t3dtest::Pend_polygon(vertices);
    Draw_z_polygon();
    pixel_set covered;
    for (int y = 0; y < 48; y++) {
      for (int x = 0; x < 64; x++) {
        const uint8_t* entry = z_buffer_ptr->data + y * z_buffer_ptr->row_stride + x * z_buffer_ptr->column_stride;
        float depth;
        std::memcpy(&depth, entry, sizeof depth);
        if (depth < infinity) covered.insert({x, y});
      }
    }
    return covered;
  }

  int z_buffer_id_ = 0;
};

// Distance from (x, y) to the outline of the polygon.
float Outline_distance(const std::vector<screen_vertex>& polygon, float x, float y) {
  float best = INFINITY;
  for (size_t i = 0; i < polygon.size(); i++) {
    const screen_vertex &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
    float dx = b.x - a.x, dy = b.y - a.y;
    float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
  }
  return best;
}

// The pixels that one mask has and the other lacks lie within one pixel of the outline: their sampling
// point (both sample row r at y = r + 1) is at most one pixel diagonal from it.
void Expect_same_within_outline_band(const pixel_set& a, const pixel_set& b,
                                     const std::vector<screen_vertex>& polygon) {
  for (const pixel_set* mask : {&a, &b}) {
    const pixel_set& other = mask == &a ? b : a;
    for (const auto& [x, y] : *mask) {
      if (other.count({x, y})) continue;
      EXPECT_LE(Outline_distance(polygon, x + 0.5f, y + 1.0f), 1.5f) << x << "," << y;
    }
  }
}

TEST_F(T3dFillAgreementTest, TheFillersAndTheScanConverterCoverTheSamePixelsWithinOne) {
  const std::vector<std::vector<screen_vertex>> polygons = {
      {{10, 10, 2}, {20, 10, 2}, {20, 20, 2}, {10, 20, 2}},
      {{3.3f, 2.7f, 2}, {60.1f, 17.4f, 3}, {25.6f, 45.9f, 4}},
      {{0, 0, 2}, {64.25f, 0, 2}, {64.25f, 48.25f, 2}},
      {{30.5f, 1.5f, 2}, {31.2f, 40.5f, 2}, {29.9f, 40.7f, 2}},
      {{5, 30, 2}, {15, 12, 2}, {40, 22, 2}, {50, 44, 2}, {20, 46, 2}},
  };
  for (size_t i = 0; i < polygons.size(); i++) {
    pixel_set fillers = Filled(polygons[i]), scan = Scanned(polygons[i]);
    EXPECT_GT(fillers.size(), 0u) << i;
    Expect_same_within_outline_band(fillers, scan, polygons[i]);
  }
}

}  // namespace

namespace {

// With clipping on, a face-on square in eye space with a square hole, drawn through the 32-bit filler.
class T3dClippedFillTest : public t3dtest::T3d3dTest {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(32, 64, 48);
    Init_graphics_pipeline();
    current_projection_ptr = New_projection(perspective, 60, {0, 0, 64, 48}, 1.0f);
    current_viewport_ptr = New_viewport(current_projection_ptr);
    backend_projection projection = {};
    projection.near = 0.01f;
    projection.far = 1000;
    backend.Set_3d_projection(projection);
    Enable_z_clipping();
  }

  void TearDown() override {
    Disable_z_clipping();
    Free_projection(&current_projection_ptr);
    Free_viewport(&current_viewport_ptr);
    Init_graphics_pipeline();
    T3d3dTest::TearDown();
  }

  // The pixel whose scanline samples the projection of the eye-space point.
  static std::pair<int, int> Pixel_of(vector_type eye) {
    vector_type screen = Perspective_point_to_point(&eye);
    return {int(screen.x), int(std::ceil(screen.y)) - 1};
  }

  static void Add_eye(float x, float y, float z) {
    vector_type p = {x, y, z};
    Add_z_vertex(&p);
  }
};

TEST_F(T3dClippedFillTest, HolesAreClippedAndProjectedBeforeTheyAreMerged) {
  vertex_color = {1, 1, 1};
  Begin_z_polygon();
  Add_eye(-1, 5, -1), Add_eye(1, 5, -1), Add_eye(1, 5, 1), Add_eye(-1, 5, 1);
  Begin_z_hole();
  Add_eye(-0.4f, 5, -0.4f), Add_eye(0.4f, 5, -0.4f), Add_eye(0.4f, 5, 0.4f), Add_eye(-0.4f, 5, 0.4f);
  backend.Draw_3d_polygon();
  EXPECT_EQ(z_polygon_list, nullptr);
  EXPECT_EQ(z_hole_list, nullptr);
  pixel_set drawn = Drawn(0);
  EXPECT_FALSE(drawn.count(Pixel_of({0, 5, 0})));
  EXPECT_TRUE(drawn.count(Pixel_of({0.7f, 5, 0})));
  EXPECT_TRUE(drawn.count(Pixel_of({0, 5, -0.7f})));
  EXPECT_FALSE(drawn.count(Pixel_of({1.3f, 5, 0})));
}

}  // namespace
