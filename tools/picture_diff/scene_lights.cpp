// The lights of a scene.
#include "scene_lights.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "scene_census.h"

namespace picture_diff {

namespace {

// Each light kind other than distant_light counts as near, so a kind added later would too.
bool Near_light(const node_type& node) { return node.kind == light_node && node.light.kind != distant_light; }

void Darken(node_type* group) {
  for (node_type& member : group->members) {
    if (Near_light(member)) std::fill(std::begin(member.light.color), std::end(member.light.color), 0.0);
    if (member.kind == group_node) Darken(&member);
  }
}

void Cast_no_shadows(node_type* group) {
  for (node_type& member : group->members) {
    if (member.kind == light_node) member.light.shadows = false;
    if (member.kind == group_node) Cast_no_shadows(&member);
  }
}

// Collects pointers into the scene's own nodes, not copies, so they hold only while that scene
// stays alive and unchanged.
void Near_light_colors(const node_type& group, std::vector<const double*>* colors) {
  for (const node_type& member : group.members) {
    if (Near_light(member)) colors->push_back(member.light.color);
    if (member.kind == group_node) Near_light_colors(member, colors);
  }
}

// Whether two colours are multiples of each other: their cross product is 0 (within rounding).
bool Proportional(const double* p, const double* q) {
  double x = p[1] * q[2] - p[2] * q[1], y = p[2] * q[0] - p[0] * q[2], z = p[0] * q[1] - p[1] * q[0];
  double lengths = std::hypot(p[0], p[1], p[2]) * std::hypot(q[0], q[1], q[2]);
  // The cross product's length is the product of both lengths times the sine of the angle between
  // them, so the test bounds that angle whatever the brightness: (1, 0.5, 0) and (2, 1, 0) give 0
  // and pass, (1, 0, 0) and (0, 1, 0) give 1 against 1e-6 and fail.
  return std::hypot(x, y, z) <= 1e-6 * lengths;
}

}  // namespace

scene_type Dark_near_lights(const scene_type& scene) {
  scene_type dark = scene;
  Darken(&dark.root);
  return dark;
}

scene_type Shadowless_lights(const scene_type& scene) {
  scene_type shadowless = scene;
  Cast_no_shadows(&shadowless.root);
  return shadowless;
}

// With the picture's switch off, the census is not taken.
bool Casts_shadows(const scene_type& scene) { return scene.picture.shadows && Census(scene).shadow_light; }

bool Near_lights_of_one_hue(const scene_type& scene) {
  std::vector<const double*> colors;
  Near_light_colors(scene.root, &colors);
  // Without near lights the result is true, and colors[0] is not read because the lambda never
  // runs.
  return std::all_of(colors.begin(), colors.end(), [&colors](const double* c) { return Proportional(c, colors[0]); });
}

}  // namespace picture_diff
