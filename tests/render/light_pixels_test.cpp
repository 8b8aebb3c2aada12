// The colours that the frame's lights give a wall, pixel by pixel, on every renderer that reads them: the software
// z-buffer and the ray tracer light by the lights' own falloff and cone, OpenGL by its fixed-function attenuation
// and cutoff. Each renderer shares the light list with another, and the first two share the light sum too, so
// comparing them finds no fault common to both: the colours expected here are worked out from the lights'
// definitions, for each pixel of the wall.
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "expected_pixels.h"

namespace {

using namespace expectedpixels;

using rgb = std::array<double, 3>;

rgb Rgb(color_type c) { return {c.red, c.green, c.blue}; }

double Dot(vector_type a, vector_type b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

double Length(vector_type v) { return std::sqrt(Dot(v, v)); }

vector_type Unit(vector_type v) { return v * float(1 / Length(v)); }

enum light_kind { distant, point, spot };

// A light of the scene: its kind, its place and its colour.
struct light_spec {
  light_kind kind;
  vector_type at{};      // where it stands (point and spot)
  vector_type aim{};     // toward the light (distant), the way it shines (spot)
  float brightness = 1;  // the constructor's brightness
  float scale = 1;       // the scale it is placed with, which multiplies the brightness
  float spot_angle = 0;  // the full cone, in degrees
  color_type color{1, 1, 1};
};

// A scene: a square wall 4 across at depth 6, facing the eye or turned away from it, and its lights.
struct light_scene {
  const char* name;
  color_type wall;
  std::vector<light_spec> lights;
  color_type ambient{};
  bool turned_away = false;  // the wall's normal points away from the eye
  float min_ray_weight = 0;  // 0: every point and spot light reaches everywhere
};

constexpr double kDepth = 6, kHalfWidth = 2;

object_inst_type* Light_of(const light_spec& l) {
  switch (l.kind) {
    case distant:
      return Init_distant_light(l.aim, l.brightness, false);
    case point:
      return Init_point_light(l.brightness, false);
    case spot:
      return Init_spot_light(l.aim, l.brightness, l.spot_angle, false);
  }
  return nullptr;
}

void Build(const light_scene& scene) {
  object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
  ambient_color = scene.ambient;
  min_ray_weight = scene.min_ray_weight;
  Set_color_attributes(top, scene.wall);
  // The unit square placed by a frame whose third axis is slanted: the wall is the square 4 across at depth 6,
  // and only the inverse transpose of the frame gives its normal.
  const float side = scene.turned_away ? -2 : 2;
  Place(Init_plane({0, 0, 0}, {0, 0, 1}), {{0, float(kDepth), 0}, {2, 0, 0}, {0, 0, side}, {0.8f, -side / 2, 0.3f}});
  for (const light_spec& l : scene.lights) {
    Set_color_attributes(top, l.color);
    Place(Light_of(l), Placement(l.at, l.scale));
  }
}

// A light as the frame copies it: its colour made unit length, that length carried into the brightness, and
// the intensity the colour times the brightness (distant) or its square (point and spot).
struct copied_light {
  light_kind kind;
  vector_type location, direction;  // direction: unit, toward the light (distant), the way it shines (spot)
  rgb intensity;
  double cos_half_angle;  // the cosine of half the cone
  double cos_cutoff;      // the cosine of OpenGL's cutoff: half the cone, 90 degrees at most
  double range_squared;   // beyond it, a point or spot light lights nothing
};

copied_light Copied(const light_spec& l, float least_weight) {
  const rgb c = Rgb(l.color);
  const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  const double brightness = double(l.brightness) * l.scale * length;
  const double k = l.kind == distant ? brightness : brightness * brightness;
  const double half_angle = l.spot_angle * kPi / 360;
  copied_light copy{l.kind,
                    l.at,
                    l.kind == point ? vector_type{} : Unit(l.aim),
                    {},
                    std::cos(half_angle),
                    std::cos(std::min(half_angle, kPi / 2)),
                    1e300};
  for (int i = 0; i < 3; i++) copy.intensity[i] = c[i] / length * k;
  if (l.kind != distant && least_weight > 0) copy.range_squared = brightness / least_weight;
  return copy;
}

// How much of a light's intensity reaches the point of the wall, by the renderer's rules, before the angle of
// incidence. The software lights fade with the square of the distance and ramp from the cone's axis to its
// edge, and reach no point beyond their range; OpenGL fades them by 1 / (0.75 + d + 2 d²), cuts its cone off at
// half the angle and knows no range.
double Reach(const copied_light& l, vector_type p, vector_type toward, double d, renderer_type renderer) {
  if (l.kind == distant) return 1;
  if (renderer == ogl_renderer) {
    double cut = l.kind == spot && -Dot(toward, l.direction) < l.cos_cutoff ? 0 : 1;
    return cut / (0.75 + d + 2 * d * d);
  }
  vector_type from = p - l.location;
  if (Dot(from, from) >= l.range_squared) return 0;
  if (l.kind == point) return 1 / (d * d);
  double c = -Dot(toward, l.direction), k = l.cos_half_angle;
  return c > k ? (c - k) / (1 - k) / (d * d) : 0;
}

// The colour of the wall at a point: its colour times the ambient light and the lights' diffuse sum, the
// normal turned toward the eye; each channel clipped to 1.
rgb Wall_color(const light_scene& scene, const std::vector<copied_light>& lights, vector_type p,
               renderer_type renderer) {
  const vector_type normal{0, -1, 0};
  rgb sum = Rgb(scene.ambient);
  for (const copied_light& l : lights) {
    vector_type to = l.kind == distant ? l.direction : l.location - p;
    double d = Length(to);
    vector_type toward = to * float(1 / d);
    double cosine = Dot(normal, toward);
    if (cosine <= 0) continue;
    double reach = Reach(l, p, toward, d, renderer) * cosine;
    for (int i = 0; i < 3; i++) sum[i] += l.intensity[i] * reach;
  }
  rgb color = Rgb(scene.wall);
  for (int i = 0; i < 3; i++) color[i] = std::min(color[i] * sum[i], 1.0);
  return color;
}

// Where on the wall a pixel's colour may come from: anywhere in the pixel (within rounding) where it is lit point
// by point; any corner or the middle of the wall's cells that the pixel touches where it is lit by cell (OpenGL
// lights the corners and blends between them, the software renderer's face shading lights each cell once). The
// software renderer's blended runs end on the colour of the column after them, so there a pixel may also take
// the next column's colour, and one column's change more.
enum sampling_type { in_the_pixel, at_the_cells, at_the_cells_and_next_column };

constexpr int kPlaneFacets = 16;  // the wall's cells: 32 across, an eighth of a unit
constexpr double kCell = 2 * kHalfWidth / (2 * kPlaneFacets);

// The least and the most of each channel over some colours.
struct color_range {
  rgb least{1, 1, 1}, most{0, 0, 0};

  void Add(const rgb& c) {
    for (int i = 0; i < 3; i++) least[i] = std::min(least[i], c[i]), most[i] = std::max(most[i], c[i]);
  }
  void Add(const color_range& r) {
    Add(r.least);
    Add(r.most);
  }
};

using wall_colors = std::function<rgb(vector_type)>;

// Each cell's colours at its corners, the middles of its sides and its middle, cell (i, j) at j * 2f + i.
std::vector<color_range> Cell_ranges(const wall_colors& color) {
  std::vector<color_range> cells(size_t(4 * kPlaneFacets * kPlaneFacets));
  for (int j = 0; j < 2 * kPlaneFacets; j++)
    for (int i = 0; i < 2 * kPlaneFacets; i++)
      for (double a : {0.0, 0.5, 1.0})
        for (double b : {0.0, 0.5, 1.0})
          cells[size_t(j * 2 * kPlaneFacets + i)].Add(
              color({float(-kHalfWidth + (i + a) * kCell), float(kDepth), float(-kHalfWidth + (j + b) * kCell)}));
  return cells;
}

// The colours a pixel may take: those at its samples, or those of the cells it (and the next column) touches.
color_range Expected_range(int h, int v, sampling_type sampling, const wall_colors& color,
                           const std::vector<color_range>& cells) {
  color_range range;
  if (sampling == in_the_pixel) {
    for (double a : {-0.05, 0.5, 1.05})
      for (double b : {-0.05, 0.5, 1.05}) range.Add(color(On_depth({h + a, v + b}, kDepth)));
    return range;
  }
  const int columns = sampling == at_the_cells ? 1 : 2;
  vector_type low = On_depth({double(h), double(v + 1)}, kDepth);
  vector_type high = On_depth({double(h + columns), double(v)}, kDepth);
  auto cell = [](double x) { return std::clamp(int(std::floor((x + kHalfWidth) / kCell)), 0, 2 * kPlaneFacets - 1); };
  for (int i = cell(low.x); i <= cell(high.x); i++)
    for (int j = cell(low.z); j <= cell(high.z); j++) range.Add(cells[size_t(j * 2 * kPlaneFacets + i)]);
  return range;
}

// How far past the colours of its samples a pixel may lie, in 255ths: 2, and one column's change of a blend
// across the cells where the blend may reach a column on.
double Slack(sampling_type sampling, double least, double most) {
  const double cell_pixels = kCell / kDepth * Eye_distance();
  return 2 + (sampling == at_the_cells_and_next_column ? 255 * (most - least) / cell_pixels : 0);
}

// One picture of a scene: the renderer, its shading and where the colours come from.
struct run_type {
  renderer_type renderer;
  shading_type shading;
  sampling_type sampling;
};

const run_type kRuns[] = {
    {t3d_renderer, pixel_shading, in_the_pixel},  {t3d_renderer, vertex_shading, at_the_cells_and_next_column},
    {t3d_renderer, face_shading, at_the_cells},   {traced_renderer, pixel_shading, in_the_pixel},
    {ogl_renderer, vertex_shading, at_the_cells}, {ogl_renderer, face_shading, at_the_cells},
};

class LightPixels : public ExpectedPixels {
 protected:
  // The pixels of the wall, a pixel in from its outline, whose channels lie more than 2 of 255 outside the
  // range of the colours the run may give them; the first few described in report.
  int Wrong_pixels(const light_scene& scene, const run_type& run, std::string* report) {
    std::vector<copied_light> lights;
    for (const light_spec& l : scene.lights) lights.push_back(Copied(l, scene.min_ray_weight));
    const std::vector<uint32_t> frame = Picture(run.renderer, shaded, run.shading, kPlaneFacets, [&] { Build(scene); });
    const position_type low = Position_of({float(-kHalfWidth), float(kDepth), float(kHalfWidth)});
    const position_type high = Position_of({float(kHalfWidth), float(kDepth), float(-kHalfWidth)});
    const wall_colors color = [&](vector_type p) { return Wall_color(scene, lights, p, run.renderer); };
    const std::vector<color_range> cells =
        run.sampling == in_the_pixel ? std::vector<color_range>{} : Cell_ranges(color);
    int wrong = 0;
    std::ostringstream out;
    for (int v = std::max(int(low.v) + 1, 0); v < std::min(int(high.v) - 1, kHeight); v++)
      for (int h = int(low.h) + 1; h < int(high.h) - 1; h++) {
        const auto [least, most] = Expected_range(h, v, run.sampling, color, cells);
        uint32_t pixel = Pixel_at(frame, h, v);
        bool ok = true;
        for (int i = 0; i < 3; i++) {
          double slack = Slack(run.sampling, least[i], most[i]);
          ok &= Channel(pixel, i) >= 255 * least[i] - slack && Channel(pixel, i) <= 255 * most[i] + slack;
        }
        if (ok) continue;
        if (wrong++ < 4)
          out << " (" << h << ", " << v << ") is " << std::hex << pixel << std::dec << ", expected from "
              << int(255 * least[0]) << "/" << int(255 * least[1]) << "/" << int(255 * least[2]) << " to "
              << int(255 * most[0]) << "/" << int(255 * most[1]) << "/" << int(255 * most[2]) << ";";
      }
    *report = out.str();
    return wrong;
  }
};

const light_scene kScenes[] = {
    {.name = "a distant light from the upper right",
     .wall = {1, 0.8f, 0.6f},
     .lights = {{.kind = distant, .aim = {0.6f, -1, 0.5f}, .brightness = 0.9f, .color = {1, 0.5f, 0.25f}}},
     .ambient = {0.1f, 0.1f, 0.1f}},
    {.name = "a point light in front of the wall, off its middle",
     .wall = {1, 1, 0.5f},
     .lights = {{.kind = point, .at = {0.5f, 3.5f, 0.3f}, .brightness = 1.2f, .color = {1, 1, 0.6f}}},
     .ambient = {0.05f, 0.05f, 0.05f}},
    {.name = "a point light whose brightness is its placement's scale",
     .wall = {0.8f, 0.9f, 1},
     .lights = {{.kind = point, .at = {-0.8f, 4, -0.5f}, .scale = 0.7f}}},
    {.name = "a spot light from the eye along the view",
     .wall = {1, 1, 1},
     .lights = {{.kind = spot, .aim = {0, 1, 0}, .brightness = 2.5f, .spot_angle = 30}},
     .ambient = {0.1f, 0.1f, 0.1f}},
    {.name = "a spot light shining down across the wall",
     .wall = {1, 0.9f, 0.8f},
     .lights = {{.kind = spot,
                 .at = {-1, 3, 1.5f},
                 .aim = {0.8f, 3, -1.5f},
                 .brightness = 2,
                 .spot_angle = 50,
                 .color = {0.5f, 1, 1}}},
     .ambient = {0.05f, 0.05f, 0.05f}},
    {.name = "a spot light wider than a hemisphere, shining across the view",
     .wall = {1, 1, 1},
     .lights = {{.kind = spot, .at = {0, 2, 0}, .aim = {1, 0, 0}, .brightness = 2, .spot_angle = 240}},
     .ambient = {0.1f, 0.1f, 0.1f}},
    {.name = "a point light on a wall turned away from the eye",
     .wall = {0.9f, 0.9f, 0.9f},
     .lights = {{.kind = point, .at = {0.4f, 4, -0.2f}}},
     .ambient = {0.1f, 0.1f, 0.1f},
     .turned_away = true},
    {.name = "three point lights whose ranges end on the wall, and a distant light",
     .wall = {1, 1, 1},
     .lights = {{.kind = point, .at = {-1.2f, 5.5f, 0}, .brightness = 0.5f, .color = {1, 0, 0}},
                {.kind = point, .at = {0, 4.5f, 0}, .brightness = 1.5f, .color = {0, 1, 0}},
                {.kind = point, .at = {1, 5.5f, 0.5f}, .color = {0, 0, 1}},
                {.kind = distant, .aim = {0, -1, 1}, .brightness = 0.2f}},
     .min_ray_weight = 0.5f},
};

// Every pixel of the wall has the colour that the lights give it, within 2 of 255 per channel, on every
// renderer and in every shading.
TEST_F(LightPixels, EachPixelOfAWallHasTheColourItsLightsGiveIt) {
  for (const run_type& run : kRuns)
    for (const light_scene& scene : kScenes) {
      SCOPED_TRACE(testing::Message() << scene.name << ", " << Renderer_name(run.renderer) << " shading "
                                      << run.shading);
      std::string report;
      EXPECT_EQ(Wrong_pixels(scene, run, &report), 0) << report;
    }
}

}  // namespace
