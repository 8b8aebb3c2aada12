// A headless picture window for the tests: the object and picture units started on the software renderer and
// a window of a chosen size opened with the default viewing. Also the one-object frames the picture tests draw.
#pragma once

#include <cstdint>
#include <vector>

#include "../display/video_fixture.h"
#include "render/video_settings.h"
#include "raytrace/unit_lists.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

// The pixel of the wall pictures' background, (0.25, 0.5, 1) in bytes.
constexpr uint32_t kWallBackground = 0x3f7fff;

class PictureWindowTest : public videotest::VideoTest {
 protected:
  // Run from a derived SetUp after VideoTest::SetUp.
  void Open_picture_window(pixel_type size, const char* name) {
    g_strForcedRenderer = "t3d";
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = size;
    Set_window_viewing();
    Init_window(name, &window_);
  }

  // The eye at the origin looking along y, 60 degrees across, over the wall pictures' background; parallelograms
  // are white.
  static void Look_at_walls() {
    eye_coords_kind = right_handed;
    eye_point = zero_vector;
    lookat_point = {0, 1, 0};
    field_of_view = 60.0f;
    background_color = {0.25f, 0.5f, 1.0f};
    parallelogram_color = white_color;
  }

  // The current window's pixels, row by row from the top.
  static std::vector<uint32_t> Window_pixels() {
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    std::vector<uint32_t> frame;
    for (int y = 0; y < w.height; y++)
      for (int x = 0; x < w.width; x++) frame.push_back(pixels[y * w.frame_stride + x]);
    return frame;
  }

  // Ends the pictures as the end of a run does, before the next one starts the units again.
  static void Release_pictures() {
    Init_state_vars();
    Free_lights();
    Release_preview();
  }

  int32_t window_ = 0;  // the picture window
};

// Opens a frame's group and its root object; what is declared next goes into the root.
inline object_decl_type* Open_frame() {
  Begin_object_group(1);
  return New_object();
}

// Ends the root object, places it and ends the frame's group.
inline void Close_frame(object_decl_type* scene, const trans_type& placement = unit_trans) {
  End_object();
  Inst_geom_object(scene, placement);
  End_object_group();
}

// A frame whose root holds the primitives alone, placed by the transformation; returns the root.
inline object_decl_type* Frame_of(const std::vector<object_inst_type*>& prims,
                                  const trans_type& placement = unit_trans) {
  object_decl_type* scene = Open_frame();
  for (object_inst_type* prim : prims) Inst_geom_prim(prim);
  Close_frame(scene, placement);
  return scene;
}
