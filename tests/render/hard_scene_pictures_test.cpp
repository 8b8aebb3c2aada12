// Pictures of scenes that are hard on the software renderer, drawn by it and by OpenGL at 320 x 240 and counted
// pixel by pixel: a square just below a large floor stays hidden, a floor running from under the eye is drawn to
// the window's bottom, the edges of fine meshes and the silhouettes of line pictures show whole, and small
// objects of point-plot and wireframe pictures are drawn as their bounds only where they may be, in their colour.
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "line_picture_fixture.h"

namespace {

using linepictures::kYellow;
using linepictures::kYellowPixel;

constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kBlackPixel = 0, kRedPixel = 0xff0000;
constexpr color_type kRed{1, 0, 0}, kGreen{0, 1, 0};

// The primitives of a picture, each with its colour (none: its kind's).
using scene_type = std::vector<std::pair<std::optional<color_type>, object_inst_type*>>;

uint8_t Red(uint32_t p) { return uint8_t(p >> 16); }
uint8_t Green(uint32_t p) { return uint8_t(p >> 8); }
uint8_t Blue(uint32_t p) { return uint8_t(p); }

class HardScenePictures : public linepictures::LinePictures {
 protected:
  void TearDown() override {
    min_feature_size = 0.0f;
    LinePictures::TearDown();
  }

  // The picture of the scene that build declares, on the renderer, in the render mode (the picture's and the
  // objects') and with the facets, under a grey ambient light: each primitive in its colour, placed after the
  // colour is set.
  std::vector<uint32_t> Picture(const char* renderer, render_mode_type mode, int32_t picture_facets,
                                const std::function<scene_type()>& build) {
    Open(renderer, {kWidth, kHeight});
    render_mode = mode;
    ambient_color = {0.5f, 0.5f, 0.5f};
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    object_decl_type* root = Open_frame();
    for (auto [color, prim] : build()) {
      if (color) Set_color_attributes(top, *color);
      Inst_geom_prim(prim);
    }
    Close_frame(root);
    return Draw(picture_facets);
  }

  static int Count_if(const std::vector<uint32_t>& frame, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (uint32_t p : frame) n += test(p);
    return n;
  }

  // The pixels of the value in a that have none of it in b within band pixels.
  static int Outside_band(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t value, int band) {
    int n = 0;
    for (int v = 0; v < kHeight; v++)
      for (int h = 0; h < kWidth; h++) {
        if (a[size_t(v) * kWidth + h] != value) continue;
        bool near = false;
        for (int dv = -band; dv <= band && !near; dv++)
          for (int dh = -band; dh <= band && !near; dh++) {
            int hh = h + dh, vv = v + dv;
            near = hh >= 0 && hh < kWidth && vv >= 0 && vv < kHeight && b[size_t(vv) * kWidth + hh] == value;
          }
        n += !near;
      }
    return n;
  }

  // The lowest row holding a pixel that passes the test, -1 for none.
  static int Lowest_row(const std::vector<uint32_t>& frame, const std::function<bool(uint32_t)>& test) {
    for (int v = kHeight - 1; v >= 0; v--)
      for (int h = 0; h < kWidth; h++)
        if (test(frame[size_t(v) * kWidth + h])) return v;
    return -1;
  }
};

// Pixels of the lit red square (no green or blue) and of the lit green floor.
bool Square_pixel(uint32_t p) { return Red(p) > 0 && Green(p) == 0 && Blue(p) == 0; }
bool Floor_pixel(uint32_t p) { return Green(p) > 0 && Red(p) == 0 && Blue(p) == 0; }

// A red square 2 across and 10 deep, a little below a green floor 2 below the eye from distance 2 to 50, the floor
// flat, rising, falling or tilted sideways: no pixel of the square shows on either renderer.
TEST_F(HardScenePictures, ASquareJustBelowALargeFloorStaysHidden) {
  const struct {
    float half_width, rise, tilt;  // the floor: half its width, its rise over its depth, its rise across its width
  } floors[] = {{10, 0, 0}, {40, 0, 0}, {3, 0, 0}, {10, 3, 0}, {10, -1.5f, 0}, {10, 0, 2}, {25, 2, -4}};
  for (const auto& f : floors)
    for (float below : {0.1f, 0.01f})
      for (const char* renderer : {"t3d", "ogl"}) {
        SCOPED_TRACE(testing::Message() << renderer << " floor " << f.half_width << " rise " << f.rise << " tilt "
                                        << f.tilt << " below " << below);
        const vector_type corner{-f.half_width, 2, -2 - f.tilt / 2}, across{2 * f.half_width, 0, f.tilt},
            along{0, 48, f.rise};
        auto floor_at = [&](float s, float t) { return corner + across * s + along * t; };
        std::vector<uint32_t> frame = Picture(renderer, shaded, 8, [&] {
          vector_type square_corner = floor_at(0.5f - 1 / (2 * f.half_width), 0.15f) - vector_type{0, 0, below};
          vector_type square_across = across * (1 / f.half_width), square_along = along * (10.0f / 48);
          return scene_type{{kGreen, Init_parallelogram(corner, across, along)},
                            {kRed, Init_parallelogram(square_corner, square_across, square_along)}};
        });
        EXPECT_GT(Count_if(frame, Floor_pixel), 1000);
        EXPECT_EQ(Count_if(frame, Square_pixel), 0);
      }
}

// A floor 1 below the eye from 5 behind it to 600 ahead, alone and with a tower far off (so that the scene's
// bounds hold the eye): both renderers draw the floor down to the window's last row.
TEST_F(HardScenePictures, AFloorFromUnderTheEyeReachesTheBottomRowOnEitherRenderer) {
  for (bool tower : {false, true})
    for (const char* renderer : {"t3d", "ogl"}) {
      SCOPED_TRACE(testing::Message() << renderer << (tower ? " with a tower" : ""));
      std::vector<uint32_t> frame = Picture(renderer, shaded, 8, [tower] {
        scene_type scene = {{kGreen, Init_parallelogram({-20, -5, -1}, {40, 0, 0}, {0, 600, 0})}};
        if (tower) scene.push_back({kRed, Init_block({30, 400, -1}, {4, 0, 0}, {0, 4, 0}, {0, 0, 60})});
        return scene;
      });
      EXPECT_EQ(Lowest_row(frame, Floor_pixel), kHeight - 1);
    }
}

// A floor a hair below the eye, out to 400, and a green wall 300 ahead with a red square 4 behind it: OpenGL's
// near plane does not follow the floor so close to the eye that the depth buffer could no longer tell the square
// from the wall.
TEST_F(HardScenePictures, AFloorGrazingTheEyeLeavesDepthForTheFarScene) {
  for (const char* renderer : {"t3d", "ogl"}) {
    SCOPED_TRACE(renderer);
    std::vector<uint32_t> frame = Picture(renderer, shaded, 8, [] {
      return scene_type{{kGreen, Init_parallelogram({-20, -5, -0.0005f}, {40, 0, 0}, {0, 405, 0})},
                        {kGreen, Init_parallelogram({-150, 300, -100}, {300, 0, 0}, {0, 0, 200})},
                        {kRed, Init_parallelogram({-50, 304, -30}, {100, 0, 0}, {0, 0, 60})}};
    });
    EXPECT_GT(Count_if(frame, Floor_pixel), 10000);
    EXPECT_EQ(Count_if(frame, Square_pixel), 0);
  }
}

// The eye inside a red sphere of radius 2.4 that a tilted plane 2 ahead cuts, the sphere's far part kept and
// its near part: OpenGL's near plane follows the sphere's faces, not its bounds (which hold the eye), so that
// the depth buffer keeps the precision the cut's cap needs, and its picture covers the software's within a pixel.
TEST_F(HardScenePictures, ASphereCutAroundTheEyeShowsTheSameOutlineOnEitherRenderer) {
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "near part kept" : "far part kept");
    auto build = [side] {
      return scene_type{{std::nullopt, Init_clipping_plane({0.3f, 2.1f, 0.2f}, vector_type{0.3f, 1, -0.25f} * side)},
                        {kRed, Init_sphere({-0.07f, -0.01f, 0.03f}, 2.39f, 0, 360, -90, 90)}};
    };
    std::vector<uint32_t> software = Picture("t3d", shaded, 8, build);
    std::vector<uint32_t> opengl = Picture("ogl", shaded, 8, build);
    for (std::vector<uint32_t>* frame : {&software, &opengl})
      for (uint32_t& p : *frame) p = Square_pixel(p) ? kRedPixel : kBlackPixel;
    int covered = Count(software, kRedPixel);
    EXPECT_GT(covered, 5000);
    EXPECT_LT(covered, kWidth * kHeight - 5000);
    EXPECT_EQ(Outside_band(software, opengl, kRedPixel, 1), 0);
    EXPECT_EQ(Outside_band(opengl, software, kRedPixel, 1), 0);
  }
}

// Hidden-line pictures of fine meshes: a plane seen face-on and at a grazing angle, and a sphere, at facets 8 to
// 32. The software renderer's edge pixels are within 2 % of OpenGL's and of the visible edges of a wireframe
// picture (front edges), which has no faces to cover them: every visible edge shows whole.
TEST_F(HardScenePictures, TheEdgesOfFineMeshesInHiddenLinePicturesShowWhole) {
  const struct {
    const char* name;
    std::function<object_inst_type*()> make;
  } shapes[] = {
      {"grazing plane", [] { return Init_plane({0, 4, -0.5f}, {0, 0.02f, 1}); }},
      {"face-on plane", [] { return Init_plane({0, 6, 0}, {0, -1, -0.3f}); }},
      {"sphere", [] { return Init_sphere({0, 5, 0}, 2, 0, 360, -90, 90); }},
  };
  for (const auto& shape : shapes)
    for (int32_t picture_facets : {8, 16, 32}) {
      SCOPED_TRACE(testing::Message() << shape.name << " facets " << picture_facets);
      auto build = [&] {
        object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
        Set_edge_mode_attributes(top, all_edges);
        Set_edge_orientation_attributes(top, front_edges);
        return scene_type{{kYellow, shape.make()}};
      };
      int software = Count(Picture("t3d", hidden_line, picture_facets, build), kYellowPixel);
      int wires = Count(Picture("t3d", wireframe, picture_facets, build), kYellowPixel);
      int opengl = Count(Picture("ogl", hidden_line, picture_facets, build), kYellowPixel);
      EXPECT_GT(wires, 300);
      EXPECT_NEAR(software, wires, wires / 50);
      EXPECT_NEAR(software, opengl, opengl / 50);
    }
}

// Shaded-line pictures with vertex and pixel shading draw their silhouettes in the edge colour, as their hard
// edges, so that they do not vanish into the faces: a sphere, one half behind a square and a torus show the
// edges OpenGL shows, within a pixel (the software's silhouettes are two pixels wide, OpenGL's one).
TEST_F(HardScenePictures, SilhouettesOfShadedLinePicturesAreDrawnInTheEdgeColour) {
  const struct {
    const char* name;
    std::function<scene_type()> make;
  } scenes[] = {
      {"sphere", [] { return scene_type{{kYellow, Init_sphere({0, 5, 0}, 1.2f, 0, 360, -90, 90)}}; }},
      {"sphere behind a square",
       [] {
         return scene_type{{kYellow, Init_sphere({0.3f, 5, 0.2f}, 1.2f, 0, 360, -90, 90)},
                           {kYellow, Init_parallelogram({-1.5f, 3.5f, -1}, {1.5f, 0, 0}, {0, 0, 2})}};
       }},
      {"torus", [] { return scene_type{{kYellow, Init_torus({0, 5, 0}, {0, -1, 0.6f}, 0.4f, 1.1f, 0, 360, 0, 360)}}; }},
  };
  for (const auto& scene : scenes)
    for (shading_type picture_shading : {vertex_shading, pixel_shading}) {
      SCOPED_TRACE(testing::Message() << scene.name << " shading " << picture_shading);
      auto build = [&] {
        object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
        Set_edge_mode_attributes(top, silhouette_edges);
        Set_shading_attributes(top, picture_shading);
        return scene.make();
      };
      std::vector<uint32_t> software = Picture("t3d", shaded_line, 16, build);
      std::vector<uint32_t> opengl = Picture("ogl", shaded_line, 16, build);
      EXPECT_GT(Count(opengl, kYellowPixel), 150);
      EXPECT_LE(Outside_band(opengl, software, kYellowPixel, 1), Count(opengl, kYellowPixel) / 100)
          << "every edge OpenGL draws";
      EXPECT_LE(Outside_band(software, opengl, kYellowPixel, 2), Count(software, kYellowPixel) / 100)
          << "no edge OpenGL lacks";
    }
}

// Point-plot and wireframe pictures with a minimum feature size that the objects fall below: a sphere, which
// may be simplified, is drawn as its bounding box in its own colour; a triangle, which may not, is drawn as
// without the minimum.
TEST_F(HardScenePictures, SmallObjectsAreDrawnAsBoundsOnlyWhereTheyMayBeAndInTheirColour) {
  for (render_mode_type mode : {pointplot, wireframe}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto sphere = [](float feature) {
      return [feature] {
        min_feature_size = feature;
        sphere_color = {1, 0, 0};
        return scene_type{{std::nullopt, Init_sphere({0, 5, 0}, 0.4f, 0, 360, -90, 90)}};
      };
    };
    std::vector<uint32_t> box = Picture("t3d", mode, 8, sphere(0.5f));
    EXPECT_GE(Count(box, kRedPixel), mode == pointplot ? 8 : 40);
    EXPECT_EQ(Count(box, kBlackPixel), 0);
    EXPECT_NE(box, Picture("t3d", mode, 8, sphere(0))) << "drawn as its box";
    auto triangle = [](float feature) {
      return [feature] {
        min_feature_size = feature;
        triangle_color = {1, 0, 0};
        return scene_type{{std::nullopt, Init_triangle({-0.3f, 5, -0.2f}, {0.3f, 5, -0.2f}, {0, 5, 0.3f})}};
      };
    };
    std::vector<uint32_t> small = Picture("t3d", mode, 8, triangle(0.5f));
    EXPECT_EQ(small, Picture("t3d", mode, 8, triangle(0)));
    EXPECT_GE(Count(small, kRedPixel), 3);
  }
}

}  // namespace
