// Shaded-line pictures of closed shapes cut open toward the eye by a clipping plane, on the software renderer and
// on OpenGL at 200 x 200: through the cut both show the lines of the shape's far side, with solid clipping on or
// off, in every edge mode.
#include <functional>

#include "shaded_pictures.h"

namespace {

using linepictures::kYellow;
using linepictures::kYellowPixel;

class CutLinePictures : public shadedpictures::ShadedPictures {
 protected:
  void TearDown() override {
    doSolidClipping = true;
    ShadedPictures::TearDown();
  }

  // The pixels in the edge colour of a shaded-line picture of the shape, yellow under a grey ambient light,
  // that a plane through (0, 5, 0) cuts, keeping its far side.
  int Edge_pixels(const char* renderer, edge_mode_type edges, bool solid,
                  const std::function<object_inst_type*()>& shape) {
    object_attributes_type* top = Open_picture(renderer, shaded_line);
    Set_edge_mode_attributes(top, edges);
    Set_color_attributes(top, kYellow);
    Frame_of({Init_clipping_plane({0, 5, 0}, {0, -1, 0}), shape()});
    doSolidClipping = solid;
    return Count(Draw(16), kYellowPixel);
  }
};

TEST_F(CutLinePictures, OpenGlShowsTheLinesThroughTheCutThatTheSoftwareRendererShows) {
  const struct {
    const char* name;
    std::function<object_inst_type*()> make;
  } shapes[] = {
      {"sphere", [] { return Init_sphere({0, 5, 0}, 1.5f, 0, 360, -90, 90); }},
      {"block", [] { return Init_block({-1, 4, -1}, {2, 0, 0.3f}, {0, 2, 0}, {-0.3f, 0, 2}); }},
  };
  for (const auto& shape : shapes)
    for (edge_mode_type edges : {all_edges, silhouette_edges})
      for (bool solid : {true, false}) {
        SCOPED_TRACE(testing::Message() << shape.name << (edges == all_edges ? " all edges" : " silhouette")
                                        << (solid ? " solid clipping" : ""));
        int software = Edge_pixels("t3d", edges, solid, shape.make);
        int opengl = Edge_pixels("ogl", edges, solid, shape.make);
        EXPECT_GT(software, 150);
        EXPECT_NEAR(opengl, software, software / 50);
      }
}

}  // namespace
