// The comparer: a scene drawn headless by t3d and OpenGL at its facets, and by t3d at 32 facets and the ray
// tracer (facets 0), the frames compared as the comparisons and the table of accepted differences say.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "accepted_differences.h"
#include "frame_compare.h"
#include "scene.h"
#include "scene_runs.h"

namespace picture_diff {

// The colour tolerance: channels (0..255) may differ by this much.
constexpr int kColorTolerance = 10;

// A row that excuses thin features, and where.
struct thin_row_type {
  thin_excuse_type kind;
  const accepted_difference_type* row;
};

// One comparison's outcome.
struct finding_type {
  comparison_type comparison = ogl_coverage;
  const accepted_difference_type* excused = nullptr;  // the row that excused it: not compared
  std::vector<thin_row_type> thin_excused;           // the rows that excuse its thin features
  std::vector<const accepted_difference_type*> shape_rows;  // the rows that excuse the pixels of some shapes
  int shape_pixels_excused = 0;                       // differing pixels they left out
  const accepted_difference_type* light_row = nullptr;  // the row that excuses pixels the near lights change
  int lit_pixels_excused = 0;                         // differing pixels it left out
  unsigned thin_scope = no_thin_excuse;               // where they excuse them, one thin_excuse_type bit each
  bool shadowless = false;                            // the z-buffer's drawn with no shadows, as OpenGL's
  bool made = false;                                  // compared
  mismatch_type mismatch;                             // where the frames differ (made comparisons)
};

// A scene's check: the frames by drawing ("t3d", "ogl", "t3d-32", "traced", "traced-inscribed" where the
// traced coverage needed it, "t3d-shadowless" where OpenGL's colours were compared in a scene with shadows, and
// each drawing with "-dark" where the point and spot lights were darkened for a colour comparison) and the
// comparisons.
struct check_type {
  std::string error;                            // a drawing that failed, and why; "" when all were drawn
  std::map<std::string, frame_type> frames;
  std::vector<finding_type> findings;           // one per comparison that applies to the scene

  // Whether a made comparison found differing pixels.
  bool Disagrees() const;
  bool Disagrees(comparison_type comparison) const;
};

// The two drawings a finding compares.
const char* First_drawing(const finding_type& f);
const char* Second_drawing(const finding_type& f);

// Draws and compares a scene; `only`, when not empty, limits the check to those comparisons. The runs'
// files go under the work folder, in a folder of that name.
check_type Check_scene(const scene_type& scene, const run_settings_type& settings, const std::string& name,
                       const std::vector<comparison_type>& only = {});

}  // namespace picture_diff
