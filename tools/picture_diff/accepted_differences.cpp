// The table of accepted differences. Each row says the rule that makes two renderers differ; a row is added
// only for a difference the player's rules require, never to quiet a fault.
#include "accepted_differences.h"

#include <iterator>

#include "scene_census.h"

namespace picture_diff {

namespace {

bool Point_or_spot_light(const scene_type& scene) {
  census_type census = Census(scene);
  return census.light_kind[point_light] || census.light_kind[spot_light];
}

const accepted_difference_type kAcceptedDifferences[] = {
    {"OpenGL's own light falloff", ogl_colors, Point_or_spot_light,
     "OpenGL fades point and spot lights by its attenuation 1 / (0.75 + d + 2 d²) and a spot light by the "
     "cosine to its axis, where the software lights fade with the square of the distance and ramp linearly "
     "inside the cone"},
};

const char* const kComparisonNames[] = {"ogl-coverage", "ogl-colors", "traced-coverage", "traced-colors"};
static_assert(std::size(kComparisonNames) == comparisons, "one name per comparison");

// Plain diffuse surfaces: no highlights, transparency or mirrors, and no shadows.
bool Lambert_scene(const scene_type& scene) {
  census_type census = Census(scene);
  return !census.specular && !census.transparent && !census.reflective &&
         !(scene.picture.shadows && census.shadow_light);
}

}  // namespace

const char* Comparison_name(comparison_type comparison) { return kComparisonNames[comparison]; }

bool Comparison_applies(const scene_type& scene, comparison_type comparison) {
  bool shaded = scene.picture.render_mode == shaded_mode;
  switch (comparison) {
    case ogl_coverage:
      return true;
    case traced_coverage:
      return shaded;
    case ogl_colors:
    case traced_colors:
      return shaded && Lambert_scene(scene);
    case comparisons:
      break;
  }
  return false;
}

const accepted_difference_type* Accepted_difference(const scene_type& scene, comparison_type comparison) {
  for (const accepted_difference_type& row : kAcceptedDifferences)
    if (row.comparison == comparison && row.holds(scene)) return &row;
  return nullptr;
}

int Accepted_difference_count() { return int(std::size(kAcceptedDifferences)); }

const accepted_difference_type& Accepted_difference_row(int row) { return kAcceptedDifferences[row]; }

}  // namespace picture_diff
