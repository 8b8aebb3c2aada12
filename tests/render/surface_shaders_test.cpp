// The z-buffer surface shaders: each face in its own colour, open surfaces from both sides, lines and points
// of surfaces without faces, the Gouraud second colour, Phong against Gouraud, and the edge colours.
#include "render/surface_shaders.h"

#include <gtest/gtest.h>

#include <cmath>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/polygons.h"
#include "modeller/topology.h"
#include "render/graphics_pipeline.h"
#include "render/render_traversal.h"
#include "render/shader_steps.h"
#include "render/surface_data.h"
#include "surface_fixture.h"

namespace {

using surfacetest::Corner_on;
using surfacetest::Key;
using surfacetest::Normal_color;
using ztest::Recorded;

using shader_function = void (*)(surface_type*, outline_kind_type, trans_stack_type*, bool);

class Shaders : public surfacetest::SurfaceTest {};

// The three faces turned to the eye of a corner-on cube, in the colours of their world normals.
TEST_F(Shaders, AFlatCubeShowsEachVisibleFaceInItsOwnColour) {
  trans_type t = Corner_on();
  for (bool clip : {true, false}) {
    Recorded() = {};
    Clear_z_buffer();
    Place(t);
    Flat_shade_surface(Block_b_rep(), bold_outline, stack_, clip);
    std::set<std::tuple<int, int, int>> expected = {Key(Normal_color(t.x_axis)), Key(Normal_color(t.y_axis)),
                                                     Key(Normal_color(t.z_axis))};
    EXPECT_EQ(Colors(), expected) << "clip " << clip;
    for (const vector_type& axis : {t.x_axis, t.y_axis, t.z_axis})
      EXPECT_GT(Pixels_of(Normal_color(axis)), 100) << "clip " << clip;
  }
}

TEST_F(Shaders, AnOpenSurfaceDrawsItsBackFaces) {
  trans_type back = surfacetest::Ahead(4, 1);
  back.z_axis = -back.z_axis;  // the square turns its back to the eye
  back.x_axis = -back.x_axis;
  Place(back);
  Flat_shade_surface(Parallelogram_b_rep(), bold_outline, stack_, true);
  EXPECT_GT(Pixels(), 100);
}

TEST_F(Shaders, LinesOnlyDrawInTheEdgeColourAndPointsOnlyTheirPoints) {
  Set_color_attributes(&attributes, {1, 0.5f, 0});
  lines_type* polyline = New_lines();
  for (vector_type p : std::initializer_list<vector_type>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}})
    Add_line_vertex(polyline, p);
  surface_type* lines = Line_b_rep(polyline);
  Place(surfacetest::Ahead(4, 1));
  Flat_shade_surface(lines, bold_outline, stack_, false);
  ASSERT_GT(Pixels(), 5);
  EXPECT_EQ(Colors(), (std::set<std::tuple<int, int, int>>{Key({1, 0.5f, 0})}));
  Recorded() = {};
  Clear_z_buffer();
  points_type* set = New_points();
  for (vector_type p : std::initializer_list<vector_type>{{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}})
    Add_point_vertex(set, p);
  surface_type* points = Point_b_rep(set);
  Flat_shade_surface(points, bold_outline, stack_, false);
  EXPECT_EQ(Pixels(), points->topology->point_count);
  Free_surface(&lines);
  Free_surface(&points);
  Free_lines(&polyline);
  Free_points(&set);
}

// A two-sided silhouette vertex of a smooth closed surface whose normal turns away takes its second colour;
// every other vertex its first.
TEST_F(Shaders, GouraudTakesTheSecondColourOnlyForTwoSidedSilhouetteVerticesTurnedAway) {
  Place(surfacetest::Ahead(5, 1));
  surface_type* sphere = Sphere_b_rep(0, 360, -90, 90);
  Gouraud_shade_surface(sphere, bold_outline, stack_, false);
  ASSERT_GT(Pixels(), 200);
  int two_sided = 0, one_sided = 0;
  for (vertex_type* v = sphere->topology->first_vertex; v; v = v->next) {
    const vertex_data_type* data = Get_vertex_data(v->id);
    bool on_silhouette_two_sided =
        Get_point_data(v->point->id)->silhouette == on_silhouette && v->vertex_geometry->normal_agreement == 1;
    (on_silhouette_two_sided ? two_sided : one_sided)++;
    EXPECT_EQ(Gouraud_color(v, -data->normal), &data->color);
    EXPECT_EQ(Gouraud_color(v, data->normal), on_silhouette_two_sided ? &data->back_color : &data->color);
    if (on_silhouette_two_sided) {
      std::set<std::tuple<int, int, int>> sides = {Key(data->color), Key(data->back_color)};
      std::set<std::tuple<int, int, int>> expected = {Key(Normal_color(data->normal)), Key(Normal_color(-data->normal))};
      EXPECT_EQ(sides, expected) << "one shade for each side";
    }
  }
  EXPECT_GT(two_sided, 0);
  EXPECT_GT(one_sided, 0);
}

// Phong and Gouraud cover the same pixels; a plane facing a distant light comes out in one colour.
TEST_F(Shaders, PhongAndGouraudGiveTheSameCoverageAndColourOnAPlane) {
  Place(surfacetest::Ahead(4, 1));
  std::map<std::pair<int, int>, color_type> canvas[2];
  shader_function shaders[2] = {Gouraud_shade_surface, Phong_shade_surface};
  for (int i = 0; i < 2; i++) {
    Recorded() = {};
    Clear_z_buffer();
    shaders[i](Parallelogram_b_rep(), bold_outline, stack_, false);
    canvas[i] = Recorded().canvas;
  }
  ASSERT_GT(canvas[0].size(), 100u);
  ASSERT_EQ(canvas[0].size(), canvas[1].size());
  for (const auto& [pixel, color] : canvas[0]) {
    ASSERT_EQ(canvas[1].count(pixel), 1u) << pixel.first << "," << pixel.second;
    EXPECT_TRUE(ztest::Near(color, canvas[1][pixel], 1.0f / 255)) << pixel.first << "," << pixel.second;
  }
}

// Half a sphere with its inside towards the eye: Phong and Gouraud shade each pixel inside its outline with the
// normal that faces the eye (world y below 0, so green below one half), also when the eye mirrors world x as the
// left-handed eye does.
TEST_F(Shaders, ASurfaceSeenFromBehindIsShadedFromTheEyesSideInAMirroredEye) {
  trans_type inside = surfacetest::Ahead(4, 1);
  inside.z_axis = -inside.z_axis;
  const trans_type mirror = {zero_vector, {-1, 0, 0}, y_vector, z_vector};
  shader_function shaders[2] = {Gouraud_shade_surface, Phong_shade_surface};
  for (const trans_type& eye : {unit_trans, mirror}) {
    world_to_eye = eye_to_world = eye;
    for (shader_function shade : shaders) {
      Recorded() = {};
      Clear_z_buffer();
      Place(inside);
      surface_type* half = Sphere_b_rep(0, 180, -90, 90);
      shade(half, bold_outline, stack_, false);
      Free_surface(&half);
      // Outline pixels are left out: where the two sides meet at the rim, either may own a pixel.
      const auto& canvas = Recorded().canvas;
      auto inside_outline = [&](std::pair<int, int> p) {
        return canvas.count({p.first - 1, p.second}) && canvas.count({p.first + 1, p.second}) &&
               canvas.count({p.first, p.second - 1}) && canvas.count({p.first, p.second + 1});
      };
      int away = 0;
      for (const auto& [pixel, color] : canvas) away += inside_outline(pixel) && color.green > 0.52f;
      ASSERT_GT(Pixels(), 300);
      EXPECT_EQ(away, 0) << (eye.x_axis.x < 0 ? "mirrored" : "plain") << (shade == shaders[0] ? " Gouraud" : " Phong");
    }
  }
}

TEST_F(Shaders, EdgeColoursFollowTheOutlineKind) {
  Set_color_attributes(&attributes, {1, 0.5f, 0});
  struct {
    outline_kind_type kind;
    color_type pseudo;
  } const cases[] = {{subtle_outline, {0.5f, 0.25f, 0}}, {bold_outline, {1, 0.5f, 0}}};
  for (const auto& c : cases) {
    Set_edge_colors(c.kind);
    EXPECT_EQ(Key(edge_color), Key({1, 0.5f, 0}));
    EXPECT_EQ(Key(pseudo_edge_color), Key(c.pseudo)) << c.kind;
  }
}

}  // namespace
