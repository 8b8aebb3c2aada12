// Hidden-line and shaded-line objects on an overlay or underlay layer look on OpenGL as they do off the layers:
// their edges in the object's colour over a fill that shows nothing (hidden line) or is shaded (shaded line);
// and they are still picked by their faces.
#include <functional>

#include "line_picture_fixture.h"
#include "host/frame_tracking.h"
#include "modeller/polygons.h"

namespace {

using linepictures::kYellow;
using linepictures::kYellowPixel;
using linepictures::LinePictures;

class LayeredLinePictures : public LinePictures {
 protected:
  void TearDown() override {
    s_GlobalMouseX = s_GlobalMouseY = 0;
    LinePictures::TearDown();
  }

  // The primitives, made in the mode with the edges in yellow (and a red material when red) on the draw layer
  // with the selection id, lit by a light off the layers, drawn in a picture of the mode with 8 facets on the
  // renderer; before is run just before the drawing.
  std::vector<uint32_t> Picture(const char* renderer, render_mode_type mode, edge_mode_type edges, bool red,
                                int32_t layer, const std::function<std::vector<object_inst_type*>()>& prims,
                                int32_t selection = 0, const std::function<void()>& before = {}) {
    Open(renderer);
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    Set_edge_mode_attributes(top, edges);
    Set_color_attributes(top, kYellow);
    Set_draw_layer_attributes(top, layer);
    Set_selection_attributes(top, selection);
    if (red) Set_red_material(top);
    std::vector<object_inst_type*> objects = prims();
    Reset_object_attributes(top, draw_layer_attribute);  // a root's set attributes go over its members'
    Reset_object_attributes(top, selection_attribute);
    objects.push_back(Init_point_light(0.5f, false));
    Frame_of(objects);
    if (before) before();
    return Draw(8);
  }

  // The pixels where a and b are not the same or, with the tolerance, where one is yellow and the other not
  // or where a channel differs by more than the tolerance.
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i++) {
      if ((a[i] == kYellowPixel) != (b[i] == kYellowPixel)) {
        n++;
        continue;
      }
      for (int shift : {0, 8, 16}) {
        int d = int(a[i] >> shift & 0xff) - int(b[i] >> shift & 0xff);
        if (d > tolerance || -d > tolerance) {
          n++;
          break;
        }
      }
    }
    return n;
  }
};

std::vector<object_inst_type*> Wall() { return {Init_parallelogram({-1, 5, -1}, {2, 0, 0}, {0, 0, 2})}; }
std::vector<object_inst_type*> Block() {
  return {Init_block({-0.2f, 5.0f, -1.1f}, {1.0f, 0.6f, 0.3f}, {-0.8f, 1.0f, 0.2f}, {0.0f, -0.5f, 1.4f})};
}
std::vector<object_inst_type*> Sphere() { return {Init_sphere({0, 5, 0}, 1.2f, 0, 360, -90, 90)}; }

// On OpenGL a hidden-line or shaded-line object on a layer shows exactly what it shows off the layers: its
// edges in its own colour, unlit, over background or over its shading; the edges are those the software
// renderer, that draws layered objects as any other, draws.
TEST_F(LayeredLinePictures, OnOpenGLTheyShowWhatTheyShowOffTheLayers) {
  const struct {
    const char* name;
    std::vector<object_inst_type*> (*prims)();
  } shapes[] = {{"wall", Wall}, {"block", Block}, {"sphere", Sphere}};
  for (const auto& shape : shapes)
    for (render_mode_type mode : {hidden_line, shaded_line})
      for (edge_mode_type edges : {all_edges, outline_edges, silhouette_edges})
        for (bool red : {false, true}) {
          SCOPED_TRACE(testing::Message() << shape.name << " mode " << mode << " edges " << edges << " material "
                                          << red);
          const std::vector<uint32_t> software = Picture("t3d", mode, edges, red, 1, shape.prims);
          const std::vector<uint32_t> unlayered = Picture("ogl", mode, edges, red, 0, shape.prims);
          ASSERT_EQ(unlayered.size(), 64u * 48u);
          EXPECT_GE(Count(software, kYellowPixel), 20);
          for (int32_t layer : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "layer " << layer);
            const std::vector<uint32_t> frame = Picture("ogl", mode, edges, red, layer, shape.prims);
            ASSERT_EQ(frame.size(), 64u * 48u);
            EXPECT_GE(Count(frame, kYellowPixel), 20) << "the edges in the object's colour";
            if (mode == hidden_line) {
              EXPECT_EQ(Count(frame, frame[0]) + Count(frame, kYellowPixel), int(frame.size()))
                  << "nothing but the edges over the background";
            }
            if (edges == all_edges && shape.prims != Sphere) {
              EXPECT_LE(Outside_band(frame, software, kYellowPixel), 2) << "nothing the software path lacks";
              EXPECT_LE(Outside_band(software, frame, kYellowPixel), 2) << "all that the software path draws";
            }
            // A shaded fill on a layer may round its shading a level apart.
            EXPECT_EQ(Differing(frame, unlayered, mode == hidden_line ? 0 : 2), 0)
                << "the picture drawn off the layers";
          }
        }
}

// A hidden-line or shaded-line object on a layer is picked by its faces, also where no line is drawn.
TEST_F(LayeredLinePictures, OnOpenGLTheyArePickedByTheirFaces) {
  for (render_mode_type mode : {hidden_line, shaded_line})
    for (int32_t layer : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " layer " << layer);
      auto ask = [layer] { Ask_pick_in_the_middle(layer, 7); };
      const std::vector<uint32_t> frame = Picture("ogl", mode, all_edges, false, layer, Wall, 7, ask);
      ASSERT_EQ(frame.size(), 64u * 48u);
      EXPECT_NE(At(frame, 32, 24), kYellowPixel) << "no line under the mouse";
      EXPECT_EQ(layer > 0 ? selectedObject_overlay : selectedObject_underlay, 7);
    }
}

}  // namespace
