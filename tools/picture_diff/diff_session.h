// A session of the comparer: scene entries checked on several threads, one line printed per entry in order,
// each disagreeing scene saved (its text, frames and difference pictures) and shrunk, then a summary.
#pragma once

#include <string>
#include <vector>

#include "scene_runs.h"

namespace picture_diff {

struct session_settings_type {
  run_settings_type run;
  std::string out_folder = "picture-diff-failures";  // where disagreeing scenes are saved
  bool shrink = true;                                // shrink each disagreeing scene
  int jobs = 1;                                      // scenes checked at once
};

// Checks the entries ("SEED" or "SEED:LEAVES"); returns 0 when every scene was drawn and agrees, else 1.
int Run_session(const std::vector<std::string>& entries, const session_settings_type& settings);

}  // namespace picture_diff
