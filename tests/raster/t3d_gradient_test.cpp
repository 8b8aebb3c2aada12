// Triangle setup: gradients of 1/z and of the quantities over z, and edges prestepped to whole scanlines.
#include "raster/t3d_gradient.h"

#include <gtest/gtest.h>

namespace {

z_vertex_type Vertex(float x, float y, float z, color_type c = {0, 0, 0}, float u = 0, float v = 0) {
  z_vertex_type vertex = {};
  vertex.position = {x, y, z};
  vertex.color = c;
  vertex.texture = {u, v, 0};
  return vertex;
}

// An edge from (x0, y0) to (x1, y1) of a flat triangle at depth 2 and what its setup gives.
struct edge_case {
  float x0, y0, x1, y1;
  int32_t height, row;
  float x, x_step;
  int32_t width;
};

TEST(T3dGradient, EdgesArePresteppedToTheirFirstWholeScanline) {
  const edge_case cases[] = {
      {5, 10, 15, 20, 10, 9, 5, 1, 10},     // first row 9 carries y = 10
      {5, 3.2f, 6, 3.9f, 0, 3, 5 + 0.8f / 0.7f, 1 / 0.7f, 1},  // 3.2 and 3.9 both round up to 4
      {4, 7, 9, 7, 0, 6, 4, 0, 0},          // horizontal
      {8, 0.5f, 2, 6.5f, 6, 0, 7.5f, -1, 1},  // to the left, prestepped by half a scanline
      {3, 1, 3, 5, 4, 0, 3, 0, 0},          // vertical
  };
  for (const edge_case& c : cases) {
    z_vertex_type a = Vertex(c.x0, c.y0, 2), b = Vertex(c.x1, c.y1, 2), third = Vertex(0, 40, 2);
    z_vertex_type* vertices[3] = {&a, &b, &third};
    T3DGradients g(vertices);
    T3DEdge edge(vertices, 0, 1, g);
    EXPECT_EQ(edge.height, c.height) << c.y0;
    EXPECT_EQ(edge.row, c.row) << c.y0;
    EXPECT_FLOAT_EQ(edge.x, c.x) << c.y0;
    EXPECT_FLOAT_EQ(edge.x_step, c.x_step) << c.y0;
    EXPECT_FLOAT_EQ(edge.value[0], 0.5f) << c.y0;
    if (c.height > 0) {
      EXPECT_EQ(edge.width, c.width) << c.y0;
    }
  }
}

TEST(T3dGradient, AConstantDepthHasNoDepthGradient) {
  z_vertex_type a = Vertex(1, 1, 3), b = Vertex(9, 2, 3), c = Vertex(4, 8, 3);
  z_vertex_type* vertices[3] = {&a, &b, &c};
  T3DGradients g(vertices);
  EXPECT_EQ(g.d_dx[0], 0);
  EXPECT_EQ(g.d_dy[0], 0);
  EXPECT_TRUE(g.Finite());
}

TEST(T3dGradient, GradientsGiveBackTheVertexValuesAtTheVertices) {
  z_vertex_type v[3] = {Vertex(2, 1, 2, {1, 0, 0.5f}, 0, 1), Vertex(30, 5, 4, {0, 1, 0.25f}, 1, 0),
                        Vertex(10, 25, 8, {0.5f, 0.5f, 1}, 0.5f, 0.5f)};
  z_vertex_type* vertices[3] = {&v[0], &v[1], &v[2]};
  T3DGradientsTextureColor g(vertices, {7, 3});
  for (int i = 0; i < 3; i++) {
    float dx = v[i].position.x - v[0].position.x, dy = v[i].position.y - v[0].position.y;
    float w[6];
    for (int k = 0; k < 6; k++) w[k] = g.over_z[0][k] + dx * g.d_dx[k] + dy * g.d_dy[k];
    float z = 1 / w[0];
    EXPECT_NEAR(z, v[i].position.z, 1e-4) << i;
    EXPECT_NEAR(w[1] * z, v[i].texture.x * 7, 1e-4) << i;
    EXPECT_NEAR(w[2] * z, v[i].texture.y * 3, 1e-4) << i;
    EXPECT_NEAR(w[3] * z, v[i].color.red, 1e-5) << i;
    EXPECT_NEAR(w[4] * z, v[i].color.green, 1e-5) << i;
    EXPECT_NEAR(w[5] * z, v[i].color.blue, 1e-5) << i;
  }
}

TEST(T3dGradient, ATriangleWithoutAreaHasNoFiniteGradients) {
  z_vertex_type a = Vertex(0, 0, 2), b = Vertex(5, 5, 3), c = Vertex(10, 10, 4);
  z_vertex_type* vertices[3] = {&a, &b, &c};
  EXPECT_FALSE(T3DGradientsColorOnly(vertices).Finite());
}

}  // namespace
