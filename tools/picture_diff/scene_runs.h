// Drawing a scene's applet headless: its program text packed by `ovvm pack`, then played by `orvplay` for one
// frame with a renderer, the frame read back from the frame folder.
#pragma once

#include <string>

#include "frames.h"

namespace picture_diff {

// Where the programs are, where runs keep their files and how long one run may take.
struct run_settings_type {
  std::string ovvm;                  // the applet tool
  std::string orvplay;               // the player
  std::string work_folder;           // each run writes its files under here
  double timeout_seconds = 60;       // a run that takes longer is stopped and fails
};

// One drawing: the frame, or why there is none.
struct drawing_type {
  bool drawn = false;
  std::string error;                 // what failed: packing, the player's status and output, or the frame
  frame_type frame;
};

// Packs the program text as NAME.ovvm in the work folder and plays it at width x height with the renderer
// ("t3d" or "ogl").
drawing_type Draw(const run_settings_type& settings, const std::string& name, const std::string& text,
                  const std::string& renderer, int width, int height);

}  // namespace picture_diff
