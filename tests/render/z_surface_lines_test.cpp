// Depth-tested lines of surfaces: hidden by nearer surfaces, the same silhouette segments for both
// orientations, edge-shaded colours, thick lines in vertex colours, and collected segments not left behind.
#include "render/z_surface_lines.h"

#include <gtest/gtest.h>

#include <set>

#include "render/backend.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/topology.h"
#include "render/graphics_pipeline.h"
#include "render/surface_data.h"
#include "render/surface_shaders.h"
#include "surface_fixture.h"

namespace {

using surfacetest::Corner_on;
using surfacetest::Key;
using ztest::Recorded;

using pixel_set = std::set<std::pair<int, int>>;

void Array_vertices(float*) {}

class ZSurfaceLines : public surfacetest::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    Set_color_attributes(&attributes, {1, 0.5f, 0});
  }

  pixel_set Pixels_in(color_type c) const {
    pixel_set pixels;
    for (const auto& [pixel, color] : Recorded().canvas)
      if (Key(color) == Key(c)) pixels.insert(pixel);
    return pixels;
  }

  void Restart() {
    Recorded() = {};
    Clear_z_buffer();
  }
};

TEST_F(ZSurfaceLines, AWireframeCubeLosesExactlyThePixelsANearerSquareCovers) {
  color_type line{1, 0.5f, 0};
  trans_type cube = Corner_on();
  trans_type square = surfacetest::Ahead(4, 0.4f);
  square.origin.x = 0.3f;
  Place(cube);
  Wireframe_z_surface(Block_b_rep(), all_orientations, stack_, true);
  pixel_set alone = Pixels_in(line);
  ASSERT_GT(alone.size(), 50u);
  Restart();
  Place(square);
  Flat_shade_surface(Parallelogram_b_rep(), bold_outline, stack_, true);
  pixel_set covered;
  for (const auto& [pixel, color] : Recorded().canvas) covered.insert(pixel);
  Place(cube);
  Wireframe_z_surface(Block_b_rep(), all_orientations, stack_, true);
  pixel_set expected;
  for (const auto& pixel : alone)
    if (!covered.count(pixel)) expected.insert(pixel);
  ASSERT_LT(expected.size(), alone.size()) << "the square covers some of the lines";
  EXPECT_EQ(Pixels_in(line), expected);
}

TEST_F(ZSurfaceLines, SilhouetteCollectionIsTheSameForBothOrientations) {
  backend.SetVertexArray = Array_vertices;  // collect only, as for the array renderer
  EdgeArray& array = Block_b_rep()->edge_arrays;
  std::vector<float> sils[2], edges[2];
  edge_orientation_type orientations[2] = {front_edges, all_orientations};
  for (int i = 0; i < 2; i++) {
    Place(Corner_on());
    Silhouette_z_surface(Block_b_rep(), orientations[i], stack_, false);
    sils[i].assign(array.sils, array.sils + array.sil_count);
    edges[i].assign(array.edges, array.edges + array.edge_count);
    array.Reset();
  }
  EXPECT_EQ(sils[0].size(), 6u * 6u) << "six silhouette edges";
  EXPECT_EQ(edges[0].size(), 3u * 6u) << "three hard edges between front faces; none between back faces";
  EXPECT_EQ(sils[0], sils[1]);
  EXPECT_EQ(edges[0], edges[1]);
}

TEST_F(ZSurfaceLines, AFaceShadedEdgeShaderColoursEachLineByItsFirstPoint) {
  attributes.is_set[edge_shader_attribute] = true;
  attributes.shading = face_shading;
  Place(Corner_on());
  Wireframe_z_surface(Block_b_rep(), front_edges, stack_, false);
  std::set<std::tuple<int, int, int>> point_colors;
  for (int i = 0; i < Point_data_count(); i++) point_colors.insert(Key(Get_point_data(i)->color));
  ASSERT_GT(Pixels(), 50);
  std::set<std::tuple<int, int, int>> drawn = Colors();
  EXPECT_GT(drawn.size(), 1u);
  for (const auto& c : drawn) EXPECT_TRUE(point_colors.count(c)) << "a line in a colour of none of its points";
}

// Thick lines (the hiders' silhouettes) of a vertex-shaded object without an edge shader are drawn in the current
// z colour, the edge colour, as its thin lines: in the vertex colours they would vanish into its faces.
TEST_F(ZSurfaceLines, ThickLinesOfAVertexShadedObjectTakeTheEdgeColour) {
  attributes.shading = vertex_shading;
  Place(surfacetest::Ahead(5));
  surface_type* sphere = Sphere_b_rep(0, 360, -90, 90);
  Gouraud_shade_surface(sphere, bold_outline, stack_, false);
  edge_type* edge = sphere->topology->first_edge;
  Restart();
  color_type white{1, 1, 1};
  Set_z_color(&white);
  Render_visible_thick_line(edge->first_vertex, edge->second_vertex, 1);
  ASSERT_GT(Pixels(), 0);
  for (const auto& [pixel, color] : Recorded().canvas) EXPECT_EQ(Key(color), Key(white));
}

// The traversal draws bounds surfaces in silhouette mode through the collector every frame.
TEST_F(ZSurfaceLines, ABoundsSurfaceKeepsItsEdgeArrayEmptyBetweenFrames) {
  for (int frame = 0; frame < 5; frame++) {
    Restart();
    Place(Corner_on());
    Silhouette_z_surface(Block_b_rep(), front_edges, stack_, true);
    EXPECT_EQ(Block_b_rep()->edge_arrays.sil_count, 0) << frame;
    EXPECT_EQ(Block_b_rep()->edge_arrays.edge_count, 0) << frame;
    EXPECT_GT(Pixels_in({1, 0.5f, 0}).size(), 50u) << "drawn in the object's colour";
  }
}

}  // namespace
