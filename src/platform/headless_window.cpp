// The host window when there is no display.
#include "platform/headless_window.h"

#include <cstdlib>

#include "platform/frame_writer.h"

// Saves shown pictures to a folder read from the environment once, at construction; without a
// folder, presenting does nothing.
OVHeadlessWindow::OVHeadlessWindow() : OVHostWindow(true) {
  if (const char* dir = std::getenv("ORV_FRAME_DIR")) frame_dir_ = dir;
}

void OVHeadlessWindow::Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  // Partial pictures return before Write_numbered_frame, so they use up no frame number.
  if (frame_dir_.empty() || Showing_partial_picture()) return;
  Write_numbered_frame(frame_dir_, pixels, width, height, stride);
}
