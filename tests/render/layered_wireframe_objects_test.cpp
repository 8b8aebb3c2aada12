// Point-plot and wireframe objects on an overlay or underlay layer look on OpenGL as they do off the layers: the
// same points, edges or outline, in the object's own colours, unlit; and they are still picked by their faces.
#include <cmath>
#include <functional>

#include "line_picture_fixture.h"
#include "host/frame_tracking.h"
#include "modeller/polygons.h"
#include "render/edge_selection.h"

namespace {

using linepictures::kYellow;
using linepictures::kYellowPixel;
using linepictures::LinePictures;

struct object_look {
  render_mode_type mode;
  edge_mode_type edges;
  edge_orientation_type orientation;
  outline_kind_type outline;
};

class LayeredWireframeObjects : public LinePictures {
 protected:
  void TearDown() override {
    s_GlobalMouseX = s_GlobalMouseY = 0;
    LinePictures::TearDown();
  }

  // The primitives, made with the look in yellow (and a red material when red) on the draw layer with the
  // selection id, lit by a light off the layers, drawn in a shaded picture with 8 facets on the renderer;
  // before is run just before the drawing.
  std::vector<uint32_t> Picture(const char* renderer, const object_look& look, bool red, int32_t layer,
                                const std::function<std::vector<object_inst_type*>()>& prims,
                                int32_t selection = 0, const std::function<void()>& before = {}) {
    Open(renderer);
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, look.mode);
    Set_edge_mode_attributes(top, look.edges);
    Set_edge_orientation_attributes(top, look.orientation);
    Set_outline_kind_attributes(top, look.outline);
    Set_color_attributes(top, kYellow);
    Set_draw_layer_attributes(top, layer);
    Set_selection_attributes(top, selection);
    if (red) Set_red_material(top);
    std::vector<object_inst_type*> objects = prims();
    Reset_object_attributes(top, draw_layer_attribute);  // a root's set attributes go over its members'
    Reset_object_attributes(top, selection_attribute);
    objects.push_back(Init_point_light(0.5f, false));
    Frame_of(objects);
    Set_render_mode_attributes(top, shaded);
    if (before) before();
    return Draw(8);
  }
};

std::vector<object_inst_type*> Wall() { return {Init_parallelogram({-1, 5, -1}, {2, 0, 0}, {0, 0, 2})}; }
std::vector<object_inst_type*> Block() {
  return {Init_block({-0.2f, 5.0f, -1.1f}, {1.0f, 0.6f, 0.3f}, {-0.8f, 1.0f, 0.2f}, {0.0f, -0.5f, 1.4f})};
}
std::vector<object_inst_type*> Sphere() { return {Init_sphere({0, 5, 0}, 1.2f, 0, 360, -90, 90)}; }
std::vector<object_inst_type*> Points() {
  points_type* points = New_points();
  for (int i = 0; i < 12; i++) Add_point_vertex(points, {std::cos(i * 0.52f), 5, std::sin(i * 0.52f)});
  return {Init_points(points)};
}
std::vector<object_inst_type*> Lines() {
  lines_type* lines = New_lines();
  for (int i = 0; i < 12; i++) Add_line_vertex(lines, {std::cos(i * 0.52f), 5 + 0.1f * i, std::sin(i * 0.52f)});
  return {Init_lines(lines)};
}

// On OpenGL a point-plot or wireframe object on an overlay or underlay layer shows exactly what it shows off the
// layers (every point, its own edges of its orientation, its outline in the bold and weak colours, its
// silhouette), which is what the software renderer, that draws layered objects as any other, shows: nothing
// but the object's colours, unlit, a material's colour too.
TEST_F(LayeredWireframeObjects, OnOpenGLTheyShowWhatTheyShowOffTheLayers) {
  const struct {
    const char* name;
    std::vector<object_inst_type*> (*prims)();
  } shapes[] = {{"wall", Wall}, {"block", Block}, {"sphere", Sphere}, {"points", Points}, {"lines", Lines}};
  const object_look looks[] = {{pointplot, all_edges, front_edges, subtle_outline},
                               {wireframe, all_edges, front_edges, subtle_outline},
                               {wireframe, all_edges, all_orientations, subtle_outline},
                               {wireframe, outline_edges, front_edges, bold_outline},
                               {wireframe, outline_edges, all_orientations, subtle_outline},
                               {wireframe, silhouette_edges, front_edges, subtle_outline}};
  Look_at_walls();
  const color_type weak = Weak_edge_color(kYellow);
  const uint32_t weak_pixel = uint32_t(weak.red * 255 + 0.5f) << 16 | uint32_t(weak.green * 255 + 0.5f) << 8 |
                              uint32_t(weak.blue * 255 + 0.5f);
  for (const auto& shape : shapes)
    for (const object_look& look : looks)
      for (bool red : {false, true}) {
        SCOPED_TRACE(testing::Message() << shape.name << " mode " << look.mode << " edges " << look.edges
                                        << " orientation " << look.orientation << " outline " << look.outline
                                        << " material " << red);
        const std::vector<uint32_t> software = Picture("t3d", look, red, 1, shape.prims);
        const std::vector<uint32_t> unlayered = Picture("ogl", look, red, 0, shape.prims);
        ASSERT_EQ(unlayered.size(), 64u * 48u);
        EXPECT_GE(Count(software, kYellowPixel), 2);
        EXPECT_EQ(Outside_band(software, unlayered, kYellowPixel), 0) << "off the layers as on the software path";
        for (int32_t layer : {1, -1}) {
          SCOPED_TRACE(testing::Message() << "layer " << layer);
          const std::vector<uint32_t> frame = Picture("ogl", look, red, layer, shape.prims);
          ASSERT_EQ(frame.size(), 64u * 48u);
          const int background = Count(frame, frame[0]);
          EXPECT_EQ(int(frame.size()) - background, Count(frame, kYellowPixel) + Count(frame, weak_pixel))
              << "nothing but the object's colours";
          EXPECT_EQ(Outside_band(frame, software, kYellowPixel), 0) << "nothing the software path lacks";
          EXPECT_EQ(Outside_band(software, frame, kYellowPixel), 0) << "all that the software path draws";
          EXPECT_TRUE(frame == unlayered) << "the picture drawn off the layers";
        }
      }
}

// A wireframe or point-plot object on a layer is picked by its faces, also where no line or point is drawn.
TEST_F(LayeredWireframeObjects, OnOpenGLTheyArePickedByTheirFaces) {
  for (render_mode_type mode : {pointplot, wireframe})
    for (int32_t layer : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " layer " << layer);
      auto ask = [layer] { Ask_pick_in_the_middle(layer, 7); };
      const std::vector<uint32_t> frame =
          Picture("ogl", {mode, all_edges, front_edges, subtle_outline}, false, layer, Wall, 7, ask);
      ASSERT_EQ(frame.size(), 64u * 48u);
      EXPECT_NE(At(frame, 32, 24), kYellowPixel) << "no line under the mouse";
      EXPECT_EQ(layer > 0 ? selectedObject_overlay : selectedObject_underlay, 7);
    }
}

}  // namespace
