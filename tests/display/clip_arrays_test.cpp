// The vertex arrays cut by the clipping planes OpenGL has no room for: what is left lies on the kept side of
// every plane, covers what the planes keep of each primitive, and carries its attributes linearly.
#include "display/clip_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modeller/clipping.h"

namespace {

// Points with normals and texture coordinates that follow their position: normal (x, y, 1), texture (x / 2, y / 2).
struct source_points {
  std::vector<float> vertices, normals, textures;
  explicit source_points(std::vector<vector_type> points) {
    for (const vector_type& p : points) {
      vertices.insert(vertices.end(), {p.x, p.y, p.z});
      normals.insert(normals.end(), {p.x, p.y, 1});
      textures.insert(textures.end(), {p.x / 2, p.y / 2});
    }
  }
  array_source Source(const trans_type& to_eye) const {
    return {vertices.data(), normals.data(), textures.data(), to_eye};
  }
};

// A list of planes, each keeping n · (p - q) >= 0.
std::vector<clipping_plane_type> Planes(std::vector<plane_type> planes) {
  std::vector<clipping_plane_type> list;
  for (const plane_type& p : planes) list.push_back({p, nullptr});
  for (size_t i = 0; i + 1 < list.size(); i++) list[i].next = &list[i + 1];
  return list;
}


float Area(const clipped_arrays& pieces) {
  float area = 0;
  for (size_t t = 0; t + 2 < pieces.ids.size(); t += 3) {
    const float* v = pieces.vertices.data() + 3 * t;
    vector_type a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]}, c{v[6], v[7], v[8]};
    area += Vector_length(Cross_product(b - a, c - a)) / 2;
  }
  return area;
}

// Every corner's normal and texture coordinate are those of its position: the cuts interpolate linearly.
void Expect_linear_attributes(const clipped_arrays& pieces) {
  for (size_t i = 0; i < pieces.ids.size(); i++) {
    EXPECT_EQ(pieces.ids[i], i);
    const float x = pieces.vertices[3 * i], y = pieces.vertices[3 * i + 1];
    EXPECT_NEAR(pieces.normals[3 * i], x, 1e-5f);
    EXPECT_NEAR(pieces.normals[3 * i + 1], y, 1e-5f);
    EXPECT_NEAR(pieces.textures[2 * i], x / 2, 1e-5f);
    EXPECT_NEAR(pieces.textures[2 * i + 1], y / 2, 1e-5f);
  }
}

TEST(ClipTriangleArrays, WhatThePlanesKeepIsLeftWithItsAttributes) {
  const source_points triangle({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});  // area 2
  const trans_type moved = {{5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct {
    const char* name;
    trans_type to_eye;
    std::vector<plane_type> planes;
    float area;
    size_t triangles;
  } cases[] = {
      {"x <= 1", unit_trans, {{{1, 0, 0}, {-1, 0, 0}}}, 1.5f, 2},
      {"x <= 1 in eye space five to the right", moved, {{{6, 0, 0}, {-1, 0, 0}}}, 1.5f, 2},
      {"x <= 1 and y <= 1", unit_trans, {{{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}}, 1.0f, 2},
      {"x >= 1: the corner", unit_trans, {{{1, 0, 0}, {1, 0, 0}}}, 0.5f, 1},
      {"every point kept", unit_trans, {{{0, 0, -1}, {0, 0, 1}}}, 2.0f, 1},
      {"every point removed", unit_trans, {{{0, 0, 1}, {0, 0, 1}}}, 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<clipping_plane_type> planes = Planes(c.planes);
    clipped_arrays pieces;
    Clip_triangle_arrays(triangle.Source(c.to_eye), nullptr, 3, planes.data(), &pieces);
    EXPECT_EQ(pieces.ids.size(), 3 * c.triangles);
    EXPECT_NEAR(Area(pieces), c.area, 1e-5f);
    Expect_linear_attributes(pieces);
    for (const clipping_plane_type& p : planes)
      for (size_t i = 0; i < pieces.ids.size(); i++) {
        vector_type eye{pieces.vertices[3 * i], pieces.vertices[3 * i + 1], pieces.vertices[3 * i + 2]};
        Transform_point(&eye, &c.to_eye);
        EXPECT_GE(Dot_product(p.plane.normal, eye - p.plane.point), -1e-5f);
      }
  }
}

TEST(ClipSegmentArrays, EachSegmentKeepsItsPartOnTheKeptSide) {
  // Ids 0-1 cross x = 1, 2-3 lie beyond it, 1-0 crosses it the other way.
  const source_points points({{0, 0, 0}, {2, 2, 0}, {3, 0, 0}, {4, 0, 0}});
  const uint32_t ids[] = {0, 1, 2, 3, 1, 0};
  std::vector<clipping_plane_type> planes = Planes({{{1, 0, 0}, {-1, 0, 0}}});
  clipped_arrays pieces;
  Clip_segment_arrays(points.Source(unit_trans), ids, 6, planes.data(), &pieces);
  ASSERT_EQ(pieces.ids.size(), 4u);
  const float expected_x[] = {0, 1, 1, 0};
  for (size_t i = 0; i < 4; i++) EXPECT_NEAR(pieces.vertices[3 * i], expected_x[i], 1e-5f) << i;
  Expect_linear_attributes(pieces);
}

TEST(KeptPoints, ArePointsOnTheKeptSideOfEveryPlaneAndNoneThatIsNoNumber) {
  const source_points points({{0, 0, 0}, {2, 0, 0}, {0.5f, 3, 0}, {NAN, 0, 0}, {1, 0, 0}});
  std::vector<clipping_plane_type> planes = Planes({{{1, 0, 0}, {-1, 0, 0}}, {{0, 2, 0}, {0, -1, 0}}});
  EXPECT_EQ(Kept_points(points.Source(unit_trans), nullptr, 5, planes.data()), (std::vector<uint32_t>{0, 4}));
  const uint32_t ids[] = {4, 1, 0};
  EXPECT_EQ(Kept_points(points.Source(unit_trans), ids, 3, planes.data()), (std::vector<uint32_t>{4, 0}));
}

}  // namespace
