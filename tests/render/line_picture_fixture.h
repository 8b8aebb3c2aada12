// The wall pictures of the line-picture tests: a 64 x 48 window (or one of another size) on the software renderer
// or on OpenGL (an EGL pbuffer, no display), a yellow wall, and counts of pixels and of lines that lie more than a
// pixel apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture_window.h"
#include "raytrace/unit_lists.h"
#include "render/backend_window.h"
#include "host/frame_tracking.h"
#include "modeller/grid_prims.h"
#include "render/attributes.h"
#include "render/kind_colors.h"
#include "render/materials.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/z_buffers.h"

namespace linepictures {

constexpr color_type kYellow{1, 1, 0};
constexpr uint32_t kYellowPixel = 0xffff00;

// A wall picture on the software renderer, or on OpenGL (an EGL pbuffer, no display).
class LinePictures : public PictureWindowTest {
 protected:
  LinePictures() { use_opengl_ = true; }
  void SetUp() override {}
  void TearDown() override {
    if (!open_) return;
    open_ = false;
    Release_pictures();
    VideoTest::TearDown();
  }

  void Open(const char* renderer, pixel_type size = {64, 48}) {
    TearDown();
    VideoTest::SetUp();
    open_ = true;
    window_ = z_buffer_ = parity_ = scan_buffer_ = 0;
    g_strForcedRenderer = renderer;
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = size;
    Set_window_viewing();
    Init_window("line pictures", &window_);
    Look_at_walls();
  }

  // Asks for a pick of the layer's objects, with the id as the one to look for, at the window's middle.
  static void Ask_pick_in_the_middle(int32_t layer, int32_t id) {
    selectedObject_overlay = selectedObject_underlay = -1;
    (layer > 0 ? picking_overlay : picking_underlay) = true;
    (layer > 0 ? pickingObjects_overlay : pickingObjects_underlay)->pushObject(id);
    s_GlobalMouseX = 32;
    s_GlobalMouseY = 24;
  }

  // Gives the attributes a material of red diffuse and ambient colours.
  static void Set_red_material(object_attributes_type* top) {
    material_type* material = New_material({1, 0, 0}, {}, 0, {1, 0, 0}, {}, {}, {}, nullptr, false);
    Set_material_attributes(top, material);
    Free_material(material);
  }

  // A yellow square of half-width 1 at depth 5 facing the eye, lit from the eye, all of its edges drawn in the
  // picture's mode; with a sphere, a sphere of radius 0.5 in front of its left half.
  // With red, the wall (and sphere) also have a red material.
  static void Build_wall(render_mode_type mode, float brightness = 0.5f, bool sphere = false, bool red = false) {
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    Set_edge_mode_attributes(top, all_edges);
    Set_color_attributes(top, kYellow);
    if (red) Set_red_material(top);
    std::vector<object_inst_type*> prims = {Init_parallelogram({-1, 5, -1}, {2, 0, 0}, {0, 0, 2}),
                                            Init_point_light(brightness, false)};
    if (sphere) prims.push_back(Init_sphere({-0.5f, 4, 0}, 0.5f, 0, 360, -90, 90));
    Frame_of(prims);
  }

  // Draws a frame with the facets and returns the picture shown.
  std::vector<uint32_t> Draw(int32_t picture_facets) {
    facets = picture_facets;
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    return recording_host_.frames.empty() ? std::vector<uint32_t>{} : recording_host_.frames.back();
  }

  static uint32_t At(const std::vector<uint32_t>& frame, int h, int v) { return frame[size_t(v) * 64 + size_t(h)]; }

  // The pixels of the colour in the frame, and in its inner square (the wall's middle, 12 pixels across).
  static int Count(const std::vector<uint32_t>& frame, uint32_t value) {
    int n = 0;
    for (uint32_t p : frame) n += p == value;
    return n;
  }
  static int Inner_count(const std::vector<uint32_t>& frame, uint32_t value) {
    int n = 0;
    for (int v = 18; v < 30; v++)
      for (int h = 26; h < 38; h++) n += At(frame, h, v) == value;
    return n;
  }

  // The pixels of the colour in a that have none of it in b within one pixel.
  static int Outside_band(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t value) {
    int n = 0;
    for (int v = 0; v < 48; v++)
      for (int h = 0; h < 64; h++) {
        if (At(a, h, v) != value) continue;
        bool near = false;
        for (int dv = -1; dv <= 1 && !near; dv++)
          for (int dh = -1; dh <= 1 && !near; dh++) {
            int hh = h + dh, vv = v + dv;
            near = hh >= 0 && hh < 64 && vv >= 0 && vv < 48 && At(b, hh, vv) == value;
          }
        n += !near;
      }
    return n;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
  bool open_ = false;
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
};

}  // namespace linepictures
