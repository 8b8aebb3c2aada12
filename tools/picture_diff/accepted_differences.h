// The comparisons of a scene's pictures and the one table of differences between renderers that the rules
// of the player require. A comparison that a row of the table names for a scene is not made; every other
// disagreement is a fault.
#pragma once

#include "scene.h"

namespace picture_diff {

// The comparisons, each between two renderers' frames of the same scene.
enum comparison_type : int {
  ogl_coverage,     // t3d and OpenGL at the scene's facets: covered pixels
  ogl_colors,       // the same two frames: colours inside the surfaces
  traced_coverage,  // t3d at 32 facets and the ray tracer: covered pixels
  traced_colors,    // the same two frames: colours inside the surfaces
  comparisons       // the number of comparisons
};

// The comparison's name in reports ("ogl-coverage" ...).
const char* Comparison_name(comparison_type comparison);

// Whether the comparison applies to a scene at all: the ray tracer draws only shaded pictures, and colours
// are compared only where each renderer's colour rule is known (shaded pictures lit by plain diffuse
// surfaces, no fog).
bool Comparison_applies(const scene_type& scene, comparison_type comparison);

// A difference the rules require: which comparison it excuses, in which scenes, and why.
struct accepted_difference_type {
  const char* name;                         // a short name for reports
  comparison_type comparison;               // the comparison it excuses
  bool (*holds)(const scene_type& scene);   // whether the scene shows it
  const char* reason;                       // the rule, in words
};

// The row that excuses a comparison of a scene, or null when the comparison must agree.
const accepted_difference_type* Accepted_difference(const scene_type& scene, comparison_type comparison);

// The table, for the report of every row.
int Accepted_difference_count();
const accepted_difference_type& Accepted_difference_row(int row);

}  // namespace picture_diff
