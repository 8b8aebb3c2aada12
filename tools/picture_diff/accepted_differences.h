// The comparisons of a scene's pictures and the one table of differences between renderers that the rules
// of the player require. A comparison that a row of the table names for a scene is not made; every other
// disagreement is a fault.
#pragma once

#include <vector>

#include "scene.h"
#include "scene_shrink.h"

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
// are compared only where each renderer's colour rule is known (the surfaces of shaded pictures, and OpenGL's
// of shaded-line pictures between their lines, no fog; OpenGL's against the z-buffer's without shadows, as
// OpenGL draws none).
bool Comparison_applies(const scene_type& scene, comparison_type comparison);

// What a row excuses: the whole comparison, or only the differing pixels of the shapes it concerns (within a
// pixel of where either renderer draws them alone), or only the differing pixels that lie in features thinner than a
// pixel (a pixel whose two neighbours on one line through it both differ from it in coverage, or two such
// features side by side that the other frame shows nearby; anywhere, also in the frame of the one shape that
// covers the pixel, drawn alone), anywhere or only in the frame's outermost rows
// and columns, or only gaps (uncovered pixels between covered ones); or, for line pictures, only the pixels
// of the software path's lines beyond the ends of OpenGL's, of a line thin in both frames met at other pixels,
// or of a dot the software path draws alone; or only the pixels between clipped curved surfaces and the same
// shrunk inside their facets, or only the pixels of a line hidden at other pixels by another shape's nearer
// outline, or only short pieces of a line let through another shape's face at other pixels, or only the pixels
// of one shape's surface that lie in a feature of it thinner than a pixel (the thin_excuse_type kinds of
// frame_compare.h); or only the pixels that the scene's point and spot lights change, where the light they
// add has the same hue in both frames (see Excuse_lit_pixels).
enum excuse_scope_type : int {
  whole_comparison,
  shape_pixels,
  thin_features,
  thin_features_at_border,
  thin_gaps,
  line_ends,
  thin_lines,
  lone_dots,
  facet_bands,
  hidden_lines,
  lit_pixels,
  line_pieces,
  thin_surfaces
};

// The scope's words in the table's report ("" for the whole comparison).
const char* Scope_name(excuse_scope_type scope);

// A difference the rules require: which comparisons it excuses, how much of them, in which scenes, and why.
struct accepted_difference_type {
  const char* name;                         // a short name for reports
  unsigned comparisons;                     // the comparisons it excuses, one bit per comparison_type
  excuse_scope_type scope;                  // all of each, or only thin features
  bool (*holds)(const scene_type& scene);   // whether the scene shows it
  // With shape_pixels: whether it concerns a shape standing there.
  bool (*concerns)(const shape_type& shape, shape_place_type place);
  const char* reason;                       // the rule, in words
};

// The rows that excuse a comparison of a scene with that scope.
std::vector<const accepted_difference_type*> Accepted_differences(const scene_type& scene,
                                                                 comparison_type comparison, excuse_scope_type scope);

// The first of them, or null.
const accepted_difference_type* Accepted_difference(const scene_type& scene, comparison_type comparison,
                                                    excuse_scope_type scope);

// The table, for the report of every row.
int Accepted_difference_count();
const accepted_difference_type& Accepted_difference_row(int row);

}  // namespace picture_diff
