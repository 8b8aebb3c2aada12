// The host window when there is no display: nothing appears on screen, and with the environment variable
// ORV_FRAME_DIR set to a folder each completed picture shown is written there as frame-NNNNN.png.
#pragma once

#include <string>

#include "host/host_window.h"

class OVHeadlessWindow : public OVHostWindow {
 public:
  // Reads ORV_FRAME_DIR.
  OVHeadlessWindow();

  // Writes the frame into the frame folder, if any, unless a partial show lasts.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

 private:
  std::string frame_dir_;  // where frames are written; empty: nowhere
};
