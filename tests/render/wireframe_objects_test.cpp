// Point-plot and wireframe objects inside hidden-line, shaded and shaded-line pictures look the same on OpenGL as
// on the software renderer: the same points, edges or outline, in the object's own colours, unlit.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "line_picture_fixture.h"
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
  bool red;  // with a red material
};

class WireframeObjects : public LinePictures {
 protected:
  // The primitives, made with the object's look in yellow, drawn in a picture of the picture's mode with 8 facets
  // on the renderer.
  std::vector<uint32_t> Picture(const char* renderer, const object_look& look, render_mode_type picture,
                                const std::function<std::vector<object_inst_type*>()>& prims) {
    Open(renderer);
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, look.mode);
    Set_edge_mode_attributes(top, look.edges);
    Set_edge_orientation_attributes(top, look.orientation);
    Set_outline_kind_attributes(top, look.outline);
    Set_color_attributes(top, kYellow);
    if (look.red) Set_red_material(top);
    std::vector<object_inst_type*> objects = prims();
    objects.push_back(Init_point_light(0.5f, false));
    Frame_of(objects);
    Set_render_mode_attributes(top, picture);
    return Draw(8);
  }

  // The frame with the pixels within one step of the colour in every channel made the colour (the renderers
  // round halves apart).
  static std::vector<uint32_t> Snapped(std::vector<uint32_t> frame, uint32_t colour) {
    for (uint32_t& p : frame) {
      bool near = true;
      for (int shift : {0, 8, 16}) near = near && std::abs(int(p >> shift & 255) - int(colour >> shift & 255)) <= 1;
      if (near) p = colour;
    }
    return frame;
  }
  // The frame with every pixel other than the background (the corner's colour) made kDrawn.
  static std::vector<uint32_t> Mask(std::vector<uint32_t> frame) {
    const uint32_t background = frame[0];
    for (uint32_t& p : frame) p = p == background ? 0 : kDrawn;
    return frame;
  }
  static constexpr uint32_t kDrawn = 1;

  // The pixels other than the background (the corner's colour).
  static int Drawn(const std::vector<uint32_t>& frame) {
    return int(frame.size()) - Count(frame, frame[0]);
  }
};

std::vector<object_inst_type*> Wall() { return {Init_parallelogram({-1, 5, -1}, {2, 0, 0}, {0, 0, 2})}; }
std::vector<object_inst_type*> Block() {
  return {Init_block({-0.2f, 5.0f, -1.1f}, {1.0f, 0.6f, 0.3f}, {-0.8f, 1.0f, 0.2f}, {0.0f, -0.5f, 1.4f})};
}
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
std::vector<object_inst_type*> Two_points() {
  points_type* points = New_points();
  Add_point_vertex(points, {-0.5f, 5, 0.2f});
  Add_point_vertex(points, {0.6f, 5, -0.3f});
  return {Init_points(points)};
}
std::vector<object_inst_type*> Sphere() { return {Init_sphere({0, 5, 0}, 1.2f, 0, 360, -90, 90)}; }

// On OpenGL a point-plot or wireframe object in a hidden-line, shaded or shaded-line picture shows what the
// software renderer shows, within a pixel: every point, or the surface's own edges of the object's orientation
// (no inner edge of the triangles OpenGL fills faces with, and the back edges too with all), in the object's
// colour, unlit, a material's colour too.
TEST_F(WireframeObjects, OnOpenGLTheyShowTheSoftwareRenderersPointsAndEdgesInTheirColour) {
  const struct {
    const char* name;
    std::vector<object_inst_type*> (*prims)();
  } shapes[] = {{"wall", Wall},         {"block", Block}, {"sphere", Sphere},
                {"points", Points},     {"lines", Lines}, {"two points", Two_points}};
  const struct {
    render_mode_type mode;
    edge_orientation_type orientation;
  } looks[] = {{pointplot, front_edges}, {wireframe, front_edges}, {wireframe, all_orientations}};
  for (const auto& shape : shapes)
    for (const auto& l : looks)
      for (bool red : {false, true})
        for (render_mode_type picture : {hidden_line, shaded, shaded_line}) {
          SCOPED_TRACE(testing::Message() << shape.name << " mode " << l.mode << " orientation " << l.orientation
                                          << " material " << red << " picture " << picture);
          object_look look{l.mode, all_edges, l.orientation, subtle_outline, red};
          const std::vector<uint32_t> software = Picture("t3d", look, picture, shape.prims);
          const std::vector<uint32_t> frame = Picture("ogl", look, picture, shape.prims);
          ASSERT_EQ(frame.size(), 64u * 48u);
          EXPECT_GE(Count(software, kYellowPixel), 2);
          EXPECT_EQ(Drawn(software), Count(software, kYellowPixel));
          EXPECT_EQ(Drawn(frame), Count(frame, kYellowPixel)) << "nothing but the object's colour";
          EXPECT_EQ(Outside_band(frame, software, kYellowPixel), 0) << "nothing the software path lacks";
          EXPECT_EQ(Outside_band(software, frame, kYellowPixel), 0) << "all that the software path draws";
        }
}

// A wireframe object with outline or silhouette edges on OpenGL shows the software renderer's lines, within a
// pixel: silhouette and hard edges in the object's colour, unlit; in an outline of all orientations the hard
// edges behind too, and in a bold outline of the front those in the colour halfway to the background. A
// surface with no edges shows its points, in every edge mode.
TEST_F(WireframeObjects, OnOpenGLOutlinesAndSilhouettesShowTheSoftwareRenderersLinesInTheirColours) {
  Look_at_walls();  // the background the weak colour is halfway to
  const color_type weak = Weak_edge_color(kYellow);
  const uint32_t weak_pixel = uint32_t(weak.red * 255 + 0.5f) << 16 | uint32_t(weak.green * 255 + 0.5f) << 8 |
                              uint32_t(weak.blue * 255 + 0.5f);
  const struct {
    const char* name;
    std::vector<object_inst_type*> (*prims)();
    int corners;  // weak pixels that may lie further apart, where a weak line ends at a bold one
  } shapes[] = {{"wall", Wall, 0},   {"block", Block, 2},   {"sphere", Sphere, 4},
                {"lines", Lines, 0}, {"points", Points, 0}, {"two points", Two_points, 0}};
  for (const auto& shape : shapes)
    for (edge_mode_type edges : {outline_edges, silhouette_edges})
      for (edge_orientation_type orientation : {front_edges, all_orientations})
        for (outline_kind_type kind : {subtle_outline, bold_outline})
          for (bool red : {false, true}) {
            if (edges == silhouette_edges && kind == bold_outline) continue;  // the same picture
            SCOPED_TRACE(testing::Message() << shape.name << " edges " << edges << " orientation " << orientation
                                            << " outline " << kind << " material " << red);
            object_look look{wireframe, edges, orientation, kind, red};
            const std::vector<uint32_t> software = Snapped(Picture("t3d", look, shaded, shape.prims), weak_pixel);
            const std::vector<uint32_t> frame = Snapped(Picture("ogl", look, shaded, shape.prims), weak_pixel);
            ASSERT_EQ(frame.size(), 64u * 48u);
            EXPECT_GE(Count(software, kYellowPixel), 2);
            EXPECT_EQ(Drawn(frame), Count(frame, kYellowPixel) + Count(frame, weak_pixel)) << "unlit";
            EXPECT_EQ(Outside_band(frame, software, kYellowPixel), 0) << "nothing the software path lacks";
            EXPECT_EQ(Outside_band(software, frame, kYellowPixel), 0) << "all that the software path draws";
            EXPECT_EQ(Outside_band(Mask(frame), Mask(software), kDrawn), 0);
            EXPECT_EQ(Outside_band(Mask(software), Mask(frame), kDrawn), 0);
            EXPECT_EQ(Count(frame, weak_pixel) != 0, Count(software, weak_pixel) != 0);
            EXPECT_LE(Outside_band(frame, software, weak_pixel), shape.corners);
            EXPECT_LE(Outside_band(software, frame, weak_pixel), shape.corners);
          }
}

}  // namespace
