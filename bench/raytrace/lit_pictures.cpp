// The pictures of the lit scenes.
#include "lit_pictures.h"

#include <fstream>

#include "foundation/coord_axes.h"
#include "povray_peer.h"
#include "render/backend_window.h"
#include "render/camera.h"
#include "render/video_settings.h"

using picture_diff::frame_type;

// Brings our picture and povray's into one frame form and compares them. Ours is copied from the
// current window's frame buffer, top byte cleared; povray's is read back from the file it wrote.
frame_type Window_frame() {
  const backend_window& w = *current_window_ptr;
  const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
  frame_type frame{w.width, w.height, {}};
  // Rows are frame_stride pixels apart, which may exceed the width, so the index cannot use
  // w.width.
  for (int y = 0; y < w.height; y++)
    for (int x = 0; x < w.width; x++) frame.pixels.push_back(pixels[y * w.frame_stride + x] & 0xffffff);
  return frame;
}

double Povray_lit_picture(const lit_scene& scene, pixel_type size, int runs, const std::string& folder,
                          frame_type* picture) {
  coord_axes_type eye;
  Trans_to_axes(&eye, &eye_trans);
  const std::string text = Lit_scene_pov(scene, eye.inverse, size), file = folder + "/povray.ppm";
  std::ofstream(folder + "/" + scene.name + ".pov") << text;
  const double seconds = Povray_trace_times(text, size, runs, file).cpu;
  // A valid time is not enough: a picture that cannot be read back also counts as failure.
  if (seconds < 0 || !Read_povray_picture(file, &picture->width, &picture->height, &picture->pixels)) return -1;
  return seconds;
}

lit_mismatch Compare_lit_pictures(const frame_type& ours, const frame_type& theirs) {
  // Both comparisons get the same background pixel, which tells covered pixels from empty ones.
  const double background[3] = {kLitBackground.red, kLitBackground.green, kLitBackground.blue};
  const uint32_t pixel = picture_diff::Pixel_of(background);
  return {picture_diff::Compare_coverage(ours, theirs, pixel), picture_diff::Compare_colors(ours, theirs, pixel, 10)};
}
