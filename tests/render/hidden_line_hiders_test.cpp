// The hidden-line hiders: a hidden-line cube in two colours with its hidden edges removed, whatever the
// shading; edge mode all without thick silhouettes; and nothing masked for what is drawn after a hider.
#include "render/hidden_line_hiders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/polygons.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/surface_shaders.h"
#include "surface_fixture.h"

namespace {

using surfacetest::Corner_on;
using surfacetest::Key;
using ztest::Recorded;

constexpr color_type kEdge{1, 0.5f, 0};

class Hiders : public surfacetest::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    Open_parity_buffer({64, 64});
    background_color = {0, 0, 0};
    Set_color_attributes(&attributes, kEdge);
    Set_edge_mode_attributes(&attributes, outline_edges);
  }

  void Restart() {
    Recorded() = {};
    Clear_z_buffer();
  }

  // Whether a pixel of the colour lies within one pixel of the eye-space point.
  bool Near_color(vector_type p, color_type c) const {
    pixel_type at = Project_point_to_pixel(p);
    for (int dh = -1; dh <= 1; dh++)
      for (int dv = -1; dv <= 1; dv++) {
        auto found = Recorded().canvas.find({at.h + dh, at.v + dv});
        if (found != Recorded().canvas.end() && Key(found->second) == Key(c)) return true;
      }
    return false;
  }

  // The eye-space midpoint of the object-space segment under t.
  static vector_type Mid(const trans_type& t, vector_type a, vector_type b) {
    vector_type m = (a + b) * 0.5f;
    Transform_point(&m, &t);
    return m;
  }

  int Edge_pixels() const { return Pixels_of(kEdge); }
};

TEST_F(Hiders, AHiddenLineCubeHasOnlyBackgroundAndEdgesWithItsHiddenEdgesRemoved) {
  render_mode = hidden_line;
  Set_render_mode_attributes(&attributes, hidden_line);
  trans_type t = Corner_on();
  for (shading_type shading : {face_shading, vertex_shading, pixel_shading}) {
    for (bool clip : {true, false}) {
      Restart();
      attributes.shading = shading;
      Place(t);
      Flat_hide_surface(Block_b_rep(), bold_outline, stack_, clip);
      std::set<std::tuple<int, int, int>> expected = {Key(background_color), Key(kEdge)};
      EXPECT_EQ(Colors(), expected) << shading << " clip " << clip;
      EXPECT_TRUE(Near_color(Mid(t, {1, 1, 1}, {-1, 1, 1}), kEdge)) << "an inner front edge";
      EXPECT_TRUE(Near_color(Mid(t, {1, -1, 1}, {1, -1, -1}), kEdge)) << "a silhouette edge";
      EXPECT_FALSE(Near_color(Mid(t, {-1, -1, -1}, {1, -1, -1}), kEdge)) << "a hidden edge";
      EXPECT_EQ(attributes.shading, shading) << "restored";
    }
  }
}

// A silhouette is a thick line drawn after the faces: the depth test hides its inner half, its outer half lies
// beyond the faces, where edge mode all (thin lines only) draws nothing. An inner edge is the same thin line in
// both modes. (Polygons sample pixels at their far corner and lines round to the nearest pixel, so a thin
// silhouette can sit a pixel off the face's rim: only what the thick line adds is checked there.)
TEST_F(Hiders, SilhouettesAreThickAndInnerEdgesThin) {
  render_mode = hidden_line;
  Set_render_mode_attributes(&attributes, hidden_line);
  trans_type t = Corner_on();
  vector_type front{1, 1, 1};
  vector_type rim[] = {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}};
  for (bool clip : {true, false}) {
    auto draw = [&](edge_mode_type mode) {
      Restart();
      Set_edge_mode_attributes(&attributes, mode);
      Place(t);
      Flat_hide_surface(Block_b_rep(), bold_outline, stack_, clip);
      return Recorded().canvas;
    };
    auto thin = draw(all_edges);
    auto outlined = draw(outline_edges);
    // The edge-coloured pixels within two pixels of p that the other picture leaves undrawn or draws alike.
    auto near = [](const auto& canvas, const auto& other, vector_type p, bool undrawn_in_other) {
      std::set<std::pair<int, int>> found;
      pixel_type at = Project_point_to_pixel(p);
      for (int dh = -2; dh <= 2; dh++)
        for (int dv = -2; dv <= 2; dv++) {
          auto here = canvas.find({at.h + dh, at.v + dv});
          if (here == canvas.end() || Key(here->second) != Key(kEdge)) continue;
          if ((other.count(here->first) == 0) == undrawn_in_other) found.insert(here->first);
        }
      return found.size();
    };
    for (int i = 0; i < 6; i++) {
      vector_type m = Mid(t, rim[i], rim[(i + 1) % 6]);
      EXPECT_GE(near(outlined, thin, m, true), 2u) << "silhouette " << i << " clip " << clip;
    }
    for (vector_type end : {vector_type{-1, 1, 1}, vector_type{1, -1, 1}, vector_type{1, 1, -1}}) {
      vector_type m = Mid(t, front, end);
      EXPECT_GE(near(outlined, thin, m, false), 3u) << "inner edge clip " << clip;
      EXPECT_EQ(near(outlined, thin, m, true), 0u) << "inner edge clip " << clip;
    }
  }
}

TEST_F(Hiders, EdgeModeAllDrawsNoThickSilhouettes) {
  render_mode = hidden_line;
  Set_render_mode_attributes(&attributes, hidden_line);
  Place(Corner_on());
  Flat_hide_surface(Block_b_rep(), bold_outline, stack_, true);
  int outlined = Edge_pixels();
  Restart();
  Set_edge_mode_attributes(&attributes, all_edges);
  Flat_hide_surface(Block_b_rep(), bold_outline, stack_, true);
  EXPECT_GT(Edge_pixels(), 0);
  EXPECT_LT(Edge_pixels(), outlined) << "the silhouettes drawn thin";
}

// An open tube stood up before the eye: every hider finds the silhouettes along its sides, where its faces turn
// away, and draws them in the edge colour.
TEST_F(Hiders, EveryHiderDrawsTheSilhouetteOfAnOpenSurface) {
  render_mode = shaded_line;
  Set_render_mode_attributes(&attributes, shaded_line);
  const float depth = 6;
  const float side = std::sqrt(1 - 1 / (depth * depth));  // where the rays from the eye graze the tube
  using hider = void (*)(surface_type*, outline_kind_type, trans_stack_type*, bool);
  const struct {
    const char* name;
    hider hide;
    shading_type shading;
  } cases[] = {{"flat", Flat_hide_surface, face_shading},
               {"Gouraud", Gouraud_hide_surface, vertex_shading},
               {"Phong", Phong_hide_surface, pixel_shading}};
  for (const auto& c : cases) {
    for (bool clip : {true, false}) {
      Restart();
      attributes.shading = c.shading;
      Place({{0, depth, 0}, x_vector, y_vector, z_vector});  // its axis up
      c.hide(Cylinder_b_rep(0, 360), bold_outline, stack_, clip);
      for (float x : {-side, side})
        EXPECT_TRUE(Near_color({x, depth - 1 / depth, 0}, kEdge)) << c.name << " clip " << clip << " x " << x;
    }
  }
}

// The parity bytes of the cube's last face would otherwise keep the square from covering its edges.
TEST_F(Hiders, ASurfaceDrawnAfterAHiderIsNotMaskedByItsEdges) {
  render_mode = shaded_line;
  Place(Corner_on());
  Gouraud_hide_surface(Block_b_rep(), bold_outline, stack_, true);
  ASSERT_GT(Edge_pixels(), 0);
  Set_color_attributes(&attributes, {0, 1, 0});
  Place(surfacetest::Ahead(4, 3));
  Flat_shade_surface(Parallelogram_b_rep(), bold_outline, stack_, true);
  EXPECT_EQ(Edge_pixels(), 0);
}

TEST_F(Hiders, ALinesOnlySurfaceAfterAHiderDrawsAllItsVisiblePixels) {
  render_mode = shaded_line;
  lines_type* polyline = New_lines();
  for (vector_type p : std::initializer_list<vector_type>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 0.5f, 0}})
    Add_line_vertex(polyline, p);
  surface_type* lines = Line_b_rep(polyline);
  color_type green{0, 1, 0};
  std::set<std::pair<int, int>> drawn[2];
  for (int after_hider = 0; after_hider < 2; after_hider++) {
    Restart();
    Set_color_attributes(&attributes, kEdge);
    if (after_hider) {
      Place(Corner_on());
      Flat_hide_surface(Block_b_rep(), bold_outline, stack_, true);
    }
    Set_color_attributes(&attributes, green);
    Place(surfacetest::Ahead(4));
    Flat_shade_surface(lines, bold_outline, stack_, true);
    for (const auto& [pixel, color] : Recorded().canvas)
      if (Key(color) == Key(green)) drawn[after_hider].insert(pixel);
  }
  EXPECT_GT(drawn[0].size(), 20u);
  EXPECT_EQ(drawn[1], drawn[0]);
  Free_surface(&lines);
  Free_lines(&polyline);
}

}  // namespace
