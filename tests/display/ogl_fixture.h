// Test fixture for the OpenGL backend: the video layer with OpenGL available and no display (an EGL pbuffer
// under Mesa's software renderer), and helpers that draw and read pictures back.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "display/rasterizers.h"
#include "render/surface_data.h"
#include "render/z_pipeline.h"
#include "video_fixture.h"

namespace ogltest {

// A picture read back: rows packed, 0x00RRGGBB.
struct picture_type {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t h, int32_t v) const { return pixels[size_t(v) * size_t(width) + size_t(h)]; }
};

class OglTest : public videotest::VideoTest {
 protected:
  OglTest() { use_opengl_ = true; }

  // Opens a window (double-buffered or not) through the named rasteriser ("" for the first that works),
  // makes it current and clears it to black with white as the drawing colour.
  int32_t Open_cleared(const char* renderer, int32_t width, int32_t height, bool double_buffered = true) {
    g_strForcedRenderer = renderer;
    Set_double_buffer(double_buffered);
    int32_t id = Open_current(width, height);
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    backend.Set_color(1, 1, 1);
    return id;
  }

  // Shows the current window and returns the frame it presented.
  picture_type Shown() {
    Show_video_window();
    picture_type picture;
    picture.width = current_window_ptr->width;
    picture.height = current_window_ptr->height;
    if (!recording_host_.frames.empty()) picture.pixels = recording_host_.frames.back();
    return picture;
  }

  // Starts the layer afresh (OpenGL still available).
  void Restart() {
    TearDown();
    SetUp();
  }

  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};          // no X server
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};  // no Wayland compositor
#if defined(__SANITIZE_ADDRESS__)
  // Mesa's softpipe under AddressSanitizer: the leak checker's stop of the threads at exit faults now and then
  // in a process that drew through llvmpipe.
  ovtest::ScopedEnv softpipe_{"GALLIUM_DRIVER", "softpipe"};
#endif

  // A perspective projection of the current window with a vertical field of view in degrees.
  void Load_perspective(float degrees, float near = 0.5f, float far = 100.0f) {
    backend_projection p{};
    p.h_max = current_window_ptr->width;
    p.v_max = current_window_ptr->height;
    p.field_of_view = float(degrees * std::numbers::pi / 180);
    p.aspect_ratio = float(p.h_max) / float(p.v_max);
    p.near = near;
    p.far = far;
    backend.Set_3d_projection(p);
  }

  // Sends an eye-space polygon of one colour through the z pipeline to the backend, unclipped, as a surface
  // whose points OpenGL projects.
  void Draw_polygon(const std::vector<vector_type>& corners, color_type color) {
    Null_project_points_to_points();
    Disable_z_clipping();
    vertex_color = color;
    Begin_z_polygon();
    for (const vector_type& corner : corners) Add_z_vertex(&corner);
    backend.Draw_3d_polygon();
  }

  // The axis-aligned square of side 2 * half facing the eye at depth y.
  static std::vector<vector_type> Square(float y, float half) {
    return {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
  }
};

// The columns and rows of a picture that hold a colour: first and last of each (-1 when none).
struct extent_type {
  int left = -1, right = -1, top = -1, bottom = -1;
};
inline extent_type Lit(const picture_type& p, uint32_t colour) {
  extent_type e;
  for (int v = 0; v < p.height; v++)
    for (int h = 0; h < p.width; h++) {
      if (p.At(h, v) != colour) continue;
      if (e.left < 0 || h < e.left) e.left = h;
      e.right = std::max(e.right, h);
      if (e.top < 0) e.top = v;
      e.bottom = v;
    }
  return e;
}

// Pixels that are not black, as one flag per pixel.
inline std::vector<bool> Mask(const picture_type& picture) {
  std::vector<bool> mask;
  for (uint32_t pixel : picture.pixels) mask.push_back(pixel != 0);
  return mask;
}

}  // namespace ogltest
