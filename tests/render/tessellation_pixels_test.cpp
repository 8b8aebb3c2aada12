// Face-shaded pictures of curved primitives on the two renderers that draw the modeller's tessellation, the
// software z-buffer and OpenGL. Both draw the same facets, so comparing them finds no fault of the tessellation:
// here every pixel is checked against the facets worked out from the grids' definitions (rows, columns, poles and
// sweeps), each facet in the colour a distant light gives its plane.
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "facet_model.h"

namespace {

using namespace expectedpixels;
using namespace facetmodel;

// A curved primitive at a facet count: how it is made, its grid, and the transformation that its constructor
// gives the unit shape for those parameters (about the z axis: radii on x and y, half the length or the tube's
// radius on z).
struct shape_case {
  const char* name;
  int32_t facets;
  std::function<object_inst_type*()> make;
  std::function<node_grid(int facets)> grid;
  trans_type unit_to_object;
  trans_type placement;
};

const color_type kShapeColor{1, 0.7f, 0.4f};
const color_type kAmbient{0.15f, 0.15f, 0.15f};
const vector_type kTowardLight{0.3f, -1, 0.6f};
constexpr float kBrightness = 0.8f;  // white: its intensity is the brightness in each channel

// A torus of outer radius 1.8 and inner radius 0.8 about z: its tube's radius is r of the unit torus's 1.
constexpr double kTubeRatio = (1 - 0.8 / 1.8) / 2;
const trans_type kTorusFrame = Scaled(1.8f, 1.8f, float(1.8 * kTubeRatio));

const shape_case kShapes[] = {
    {.name = "a torus at 5 facets",
     .facets = 5,
     .make = [] { return Init_torus({}, {0, 0, 1}, 0.8f, 1.8f, 0, 360, 0, 360); },
     .grid = [](int f) { return Torus_grid(f, kTubeRatio, 0, 360, 0, 360); },
     .unit_to_object = kTorusFrame,
     .placement = Turned(-35, 10, {0, 6, 0})},
    {.name = "a torus swept in both directions at 3 facets",
     .facets = 3,
     .make = [] { return Init_torus({}, {0, 0, 1}, 0.8f, 1.8f, 40, 290, 20, 300); },
     .grid = [](int f) { return Torus_grid(f, kTubeRatio, 40, 290, 20, 300); },
     .unit_to_object = kTorusFrame,
     .placement = Turned(-50, 0, {0.2f, 6, 0})},
    {.name = "a sphere at 5 facets",
     .facets = 5,
     .make = [] { return Init_sphere({}, 1.6f, 0, 360, -90, 90); },
     .grid = [](int f) { return Sphere_grid(f, 0, 360, -90, 90); },
     .unit_to_object = Scaled(1.6f, 1.6f, 1.6f),
     .placement = Turned(-25, 10, {0, 6, 0})},
    {.name = "a sphere swept in longitude and latitude at 4 facets",
     .facets = 4,
     .make = [] { return Init_sphere({}, 1.6f, 20, 300, -50, 70); },
     .grid = [](int f) { return Sphere_grid(f, 20, 300, -50, 70); },
     .unit_to_object = Scaled(1.6f, 1.6f, 1.6f),
     .placement = Turned(-20, -30, {0, 6, 0})},
    {.name = "a cone open at both ends at 4 facets",
     .facets = 4,
     .make = [] { return Init_cone({0, 0, -1.2f}, {0, 0, 1.2f}, 1.3f, 0.5f, 0, 360); },
     .grid = [](int f) { return Cone_grid(f, 0.5 / 1.3, 0, 360); },
     .unit_to_object = Scaled(1.3f, 1.3f, 1.2f),
     .placement = Turned(-40, 15, {0, 6, 0})},
    {.name = "a cylinder swept over 200 degrees at 3 facets",
     .facets = 3,
     .make = [] { return Init_cylinder({0, 0, 1.2f}, {0, 0, -1.2f}, 1.2f, 0, 200); },
     .grid = [](int f) { return Cone_grid(f, 1, 0, 200); },
     .unit_to_object = Scaled(1.2f, 1.2f, 1.2f),
     .placement = Turned(-30, 120, {0, 6, 0})},
    {.name = "a disk swept over 300 degrees at 4 facets",
     .facets = 4,
     .make = [] { return Init_disk({}, {0, 0, 1}, 1.6f, 30, 330); },
     .grid = [](int f) { return Disk_grid(f, 30, 330); },
     .unit_to_object = Scaled(1.6f, 1.6f, 1),
     .placement = Turned(-60, 0, {0, 6, 0})},
};

// The colour a distant white light from kTowardLight and the ambient light give a facet of this normal.
std::array<double, 3> Facet_color(vector_type normal) {
  const double lit = std::max(0.0, double(Dot_product(normal, kTowardLight)) / Vector_length(kTowardLight));
  const double c[3] = {kShapeColor.red, kShapeColor.green, kShapeColor.blue};
  std::array<double, 3> color;
  for (int i = 0; i < 3; i++) color[i] = std::min(1.0, c[i] * (kAmbient.red + kBrightness * lit));
  return color;
}

bool Near(uint32_t pixel, const std::array<double, 3>& color) {
  for (int i = 0; i < 3; i++)
    if (std::abs(Channel(pixel, i) - 255 * color[i]) > 2) return false;
  return true;
}

// The facets of a shape as the grids put them, the colour of each, and which of them the eye meets where.
struct expected_facets {
  std::vector<triangle_type> triangles;
  std::vector<std::array<double, 3>> colors;
  Sample_picture samples;

  explicit expected_facets(const shape_case& shape)
      : triangles(Cell_triangles(shape.grid(shape.facets), Then(shape.unit_to_object, shape.placement))),
        samples(triangles) {
    for (const triangle_type& t : triangles) colors.push_back(Facet_color(Normal_toward_eye(t)));
  }

  // Whether the pixel shows the colour of a facet met through one of its sample points, or the background
  // where one meets none.
  bool Shows(uint32_t pixel, int h, int v) const {
    for (int s = 0; s < kSamples; s++) {
      int hit = samples.Hit(h, v, s);
      if (hit < 0 ? pixel == 0 : Near(pixel, colors[size_t(hit)])) return true;
    }
    return false;
  }
};

class TessellationPixels : public ExpectedPixels {
 protected:
  // The pixels of the shape's picture that show none of the colours expected at them; the first few described
  // in report.
  int Wrong_pixels(const shape_case& shape, const expected_facets& expected, renderer_type renderer,
                   std::string* report) {
    const std::vector<uint32_t> frame = Picture(renderer, shaded, face_shading, shape.facets, [&] {
      object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
      ambient_color = kAmbient;
      Set_color_attributes(top, kShapeColor);
      Place(shape.make(), shape.placement);
      Set_color_attributes(top, white_color);
      Inst_geom_prim(Init_distant_light(kTowardLight, kBrightness, false));
    });
    int wrong = 0;
    std::ostringstream out;
    for (int v = 0; v < kHeight; v++)
      for (int h = 0; h < kWidth; h++) {
        uint32_t pixel = Pixel_at(frame, h, v);
        if (expected.Shows(pixel, h, v)) continue;
        if (wrong++ >= 4) continue;
        out << " (" << h << ", " << v << ") is " << std::hex << pixel << std::dec;
        int hit = expected.samples.Hit(h, v, kSamples / 2);
        if (hit >= 0) {
          const std::array<double, 3>& c = expected.colors[size_t(hit)];
          out << ", its middle meets a facet of " << int(255 * c[0]) << "/" << int(255 * c[1]) << "/"
              << int(255 * c[2]);
        }
        out << ";";
      }
    *report = out.str();
    return wrong;
  }
};

// Every pixel of a face-shaded picture shows the colour of a facet (or the background) that the eye meets within
// a tenth of a pixel of it: the facets lie where the grids put them, as many rows and columns as the facet count
// asks for, each lit by its own plane's normal.
TEST_F(TessellationPixels, EveryPixelShowsTheFacetTheGridsPutThere) {
  for (const shape_case& shape : kShapes) {
    const expected_facets expected(shape);
    for (renderer_type renderer : {t3d_renderer, ogl_renderer}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", " << Renderer_name(renderer));
      std::string report;
      EXPECT_EQ(Wrong_pixels(shape, expected, renderer, &report), 0) << report;
    }
  }
}

}  // namespace
