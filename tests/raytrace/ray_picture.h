// A ray-traced picture's setting for the tests: a headless picture window (160 × 120 unless a derived fixture
// sets another size before SetUp) on the software renderer, its projection and viewport, an eye placed by hand, and a scene declaration placed in the world.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "../render/picture_window.h"
#include "ray_decls.h"
#include "raytrace/intersect.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/raytrace_units.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/attributes.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/view_builder.h"

class RayPicture : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window(picture_size_, "ray picture");
    min_object_complexity = 5;
    facets = 0;
  }
  void TearDown() override {
    draw_voxels = false;  // set by a picture's octree builds, it would have later builds draw into no window
    Free_boxel_space();
    Init_precalc();
    Release_preview();  // the view objects and the cached unit tessellations, as a run's end releases them
    Init_state_vars();
    VideoTest::TearDown();
  }

  // The window's own eye 10 units in front of the origin, looking at it, over a light blue background, shaded.
  static void Look_at_origin_shaded() {
    eye_point = {0, -10, 0};
    lookat_point = zero_vector;
    Set_window_viewing();
    background_color = {0.25f, 0.5f, 1.0f};
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), shaded);
  }

  // Which pixels of the picture drawn now (traced with facets 0, through the z-buffer otherwise) differ from
  // the background (the picture's first pixel unless given), row by row.
  std::vector<bool> Coverage(const uint32_t* given_background = nullptr) {
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    const uint32_t background = given_background ? *given_background : pixels[0];
    std::vector<bool> covered;
    for (int y = 0; y < w.height; y++)
      for (int x = 0; x < w.width; x++) covered.push_back(pixels[y * w.frame_stride + x] != background);
    return covered;
  }

  // The pictures traced (facets 0) and drawn through the z-buffer at the facets, of the frames that frame()
  // makes; expects no covered pixel of either beyond reach pixels of the other's, and returns the counts of
  // covered pixels traced and drawn.
  std::pair<int, int> Expect_traced_as_drawn(const std::function<void()>& frame, int drawn_facets = 32, int reach = 1,
                                             const uint32_t* background = nullptr);

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
  pixel_type picture_size_{160, 120};  // the window's size, read by SetUp

  // The eye at a world point, turned by an angle (degrees) about the up axis.
  static void Look_from(vector_type eye, float degrees) {
    const float a = degrees * 3.14159265f / 180;
    const vector_type x{std::cos(a), std::sin(a), 0}, y{-std::sin(a), std::cos(a), 0}, z{0, 0, 1};
    eye_trans = {-(x * eye.x + y * eye.y + z * eye.z), x, y, z};
  }
};

// The covered pixels of a (of a width × height picture) with no covered pixel of b within reach pixels.
inline int Strays(const std::vector<bool>& a, const std::vector<bool>& b, int width, int height, int reach = 1) {
  int strays = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      if (!a[y * width + x]) continue;
      bool near = false;
      for (int ny = std::max(y - reach, 0); ny <= std::min(y + reach, height - 1); ny++)
        for (int nx = std::max(x - reach, 0); nx <= std::min(x + reach, width - 1); nx++) near |= b[ny * width + nx];
      strays += !near;
    }
  return strays;
}

inline std::pair<int, int> RayPicture::Expect_traced_as_drawn(const std::function<void()>& frame, int drawn_facets,
                                                              int reach, const uint32_t* background) {
  facets = 0;
  frame();
  const std::vector<bool> traced = Coverage(background);
  facets = drawn_facets;
  frame();
  const std::vector<bool> drawn = Coverage(background);
  const int w = picture_size_.h, h = picture_size_.v;
  EXPECT_EQ(Strays(traced, drawn, w, h, reach), 0) << "traced beyond the drawn";
  EXPECT_EQ(Strays(drawn, traced, w, h, reach), 0) << "drawn beyond the traced";
  return {int(std::count(traced.begin(), traced.end(), true)), int(std::count(drawn.begin(), drawn.end(), true))};
}

// One frame whose root places, by placing, a group of the shapes.
inline void Group_frame(const std::vector<object_inst_type*>& shapes, const trans_type& placing) {
  object_decl_type* scene = Open_frame();
  object_decl_type* group = New_object();
  for (object_inst_type* shape : shapes) Inst_geom_prim(shape);
  End_object();
  Inst_geom_object(group, placing);
  Close_frame(scene);
}

// Closes the open declaration and places it as the scene, its unit cube spanning ±4 (wider than the view of
// an eye 7 units from its near side, so objects cross the window's edges).
inline void End_scene() {
  ray_object_decl_type* top = current_raytracing_decl_ptr;
  End_ray_object_decl();
  Ray_place(top, Ray_frame({0, 0, 0}, 4));
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
}


// Copies the frame just ended for the ray tracer, its octrees built from the eye, and ends the group.
inline void Trace_frame() {
  Make_precalc();
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
  Next_object_group();
}
