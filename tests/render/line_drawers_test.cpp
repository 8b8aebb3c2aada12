// Points and lines without depth: the wireframe's edges by orientation, the outline's colours, a point at
// column 0, the bounding box's order, and complex members drawn as bounds.
#include "render/line_drawers.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/backend.h"
#include "modeller/b_rep_prims.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/show_b_rep.h"
#include "render/show_lines.h"
#include "render/view_objects.h"
#include "surface_fixture.h"

namespace {

using surfacetest::Corner_on;
using surfacetest::Key;

// Replaces the backend's colour and line calls with recorders, so the tests can check which lines
// a drawer sends, in what order and in what colour, without a picture. The drawers set a colour
// and then draw, so each recorded line takes the colour last set. The recordings are globals,
// emptied before each test and again between the cases of a test. Points are checked through the
// hits that the surface fixture records instead.
struct Line {
  pixel_type from, to;
  color_type color;
};
std::vector<Line> s_Lines;
color_type s_Color;

void Keep_color(float r, float g, float b) { s_Color = {r, g, b}; }
void Keep_line(int h1, int v1, int h2, int v2) { s_Lines.push_back({{h1, v1}, {h2, v2}, s_Color}); }

class LineDrawers : public surfacetest::SurfaceTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, so the recorders installed below are the ones in force
    // during the test.
    SurfaceTest::SetUp();
    backend.Set_color = Keep_color;
    backend.Draw_line = Keep_line;
    s_Lines.clear();
  }

  int Lines_in(color_type c) const {
    int count = 0;
    for (const Line& line : s_Lines) count += Key(line.color) == Key(c);
    return count;
  }
};

// Seen corner-on, a cube shows three faces and hides the three edges that meet at its far corner:
// 12 - 3 = 9. Clipping must not change either count.
TEST_F(LineDrawers, AWireframeCubeShowsFrontEdgesOrAllTwelve) {
  struct {
    edge_orientation_type orientation;
    bool clip;
    size_t lines;
  } const cases[] = {{front_edges, true, 9}, {front_edges, false, 9}, {all_orientations, true, 12},
                     {all_orientations, false, 12}};
  for (const auto& c : cases) {
    s_Lines.clear();
    Wireframe_surface(Block_b_rep(), c.orientation, Corner_on(), {1, 1, 1}, c.clip);
    EXPECT_EQ(s_Lines.size(), c.lines) << c.orientation << " clip " << c.clip;
  }
}

// Corner-on, three hard edges join two faces turned away, three two front faces, six are on the silhouette.
TEST_F(LineDrawers, OutlinesDrawWeakAndBoldLines) {
  background_color = {0, 0, 0};
  // Weak is halfway between bold and the black background, so the two kinds of line can be told
  // apart by colour.
  color_type bold{1, 0.5f, 0}, weak{0.5f, 0.25f, 0};
  struct {
    outline_kind_type kind;
    int weak, bold;
  } const cases[] = {{bold_outline, 3, 12}, {subtle_outline, 3, 9}};
  // These are counts of lines, not of edges: the bold outline's 3 + 12 = 15 exceeds the cube's 12
  // edges, so some edges give more than one line.
  for (const auto& c : cases) {
    s_Lines.clear();
    Outline_surface(Block_b_rep(), front_edges, c.kind, Corner_on(), bold, true);
    EXPECT_EQ(Lines_in(weak), c.weak) << c.kind;
    EXPECT_EQ(Lines_in(bold), c.bold) << c.kind;
  }
}

TEST_F(LineDrawers, APointAtColumnZeroIsNotDrawnAndOneAtDepthZeroIs) {
  vector_type edge{0, 10, 0};
  while (Project_point_to_pixel(edge).h > 0) edge.x -= 0.01f;
  // The walk to the left stops at the first column that is not positive; this makes sure it
  // stopped at 0 and did not step past it.
  ASSERT_EQ(Project_point_to_pixel(edge).h, 0);
  Show_point(edge);
  EXPECT_TRUE(ztest::Recorded().hits.empty());
  // The y axis is depth here, so this point lies at depth 0 and must still be drawn.
  Show_point({0.1f, 0, 0.1f});
  EXPECT_EQ(ztest::Recorded().hits.size(), 1u);
}

TEST_F(LineDrawers, TheBoundingBoxDrawsItsEdgesInOrder) {
  vector_type corners[2][2][2];
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++) corners[i][j][k] = {i - 0.5f, 5.0f + j, k - 0.5f};
  Show_bounding_box(corners);
  // A corner's number is 4i + 2j + k, so 5 is corners[1][0][1], at (0.5, 5, 0.5). The first four
  // edges go round the top (k = 1), the next four round the bottom, and the last four join the
  // two.
  const int order[12][2] = {{5, 7}, {7, 3}, {3, 1}, {1, 5}, {4, 6}, {6, 2}, {2, 0}, {0, 4}, {4, 5}, {6, 7}, {2, 3}, {0, 1}};
  // Stops the test on a wrong count, since the loop below indexes twelve lines.
  ASSERT_EQ(s_Lines.size(), 12u);
  for (int n = 0; n < 12; n++) {
    auto pixel = [&](int c) { return Project_point_to_pixel(corners[c >> 2][(c >> 1) & 1][c & 1]); };
    EXPECT_EQ(s_Lines[n].from, pixel(order[n][0])) << n;
    EXPECT_EQ(s_Lines[n].to, pixel(order[n][1])) << n;
  }
}

// A complex member of the root at depth limit 1 is drawn as its box; without a limit, as its square.
TEST_F(LineDrawers, ADepthLimitOfOneDrawsComplexMembersAsBounds) {
  render_mode = wireframe;
  edge_mode = all_edges;
  // Edges of every orientation are drawn, so the counts below are the full 12 of a box and 4 of a
  // square.
  edge_orientation = all_orientations;
  Init_viewing();
  // The inner object is declared and ended before the scene that places it.
  view_object_decl_type* inner = New_view_object_decl();
  Inst_view_prim(Parallelogram_b_rep(), surfacetest::Ahead(0), &null_attributes, unit_trans, nullptr, nullptr,
                 square_bounds);
  End_view_object_decl();
  view_object_decl_type* scene = New_view_object_decl();
  Inst_view_object(inner, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  End_view_object_decl();
  // Placed with no declaration open, the scene becomes the root that viewing_scene_ptr gives on
  // the next line.
  Inst_view_object(scene, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  view_object_inst_type* root = viewing_scene_ptr;
  trans_type W = {{0, 6, 0}, x_vector, y_vector, z_vector};
  struct {
    int depth_limit;
    size_t lines;
  } const cases[] = {{1, 12}, {-1, 4}};
  for (const auto& c : cases) {
    s_Lines.clear();
    Show_scene(root, &W, c.depth_limit);
    EXPECT_EQ(s_Lines.size(), c.lines) << c.depth_limit;
  }
  // The root instance goes before the declarations, and the scene before the inner object it
  // refers to.
  Free_view_object_inst(&viewing_scene_ptr);
  for (view_object_decl_type* decl : {scene, inner}) Free_view_object(&decl);
}

}  // namespace
