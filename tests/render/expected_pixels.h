// Pictures of small scenes drawn through each renderer into a 160 x 120 window, and the mapping between world
// points and pixels with which the tests work out the pixels they expect: the eye at the origin looking along
// y, z up, 60 degrees across the window's diagonal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "line_picture_fixture.h"

namespace expectedpixels {

constexpr int kWidth = 160, kHeight = 120;
constexpr double kPi = 3.14159265358979323846;

// The renderers: the software z-buffer, OpenGL, and the ray tracer (a shaded picture with no facets).
enum renderer_type { t3d_renderer, ogl_renderer, traced_renderer };

inline const char* Renderer_name(renderer_type renderer) {
  switch (renderer) {
    case t3d_renderer:
      return "t3d";
    case ogl_renderer:
      return "ogl";
    case traced_renderer:
      return "traced";
  }
  return "";
}

// A position in the window, in pixels from its top left corner: h to the right, v down. Pixel (h, v) covers
// the square from (h, v) to (h + 1, v + 1).
struct position_type {
  double h, v;
};

// The image plane's distance in pixels: half the window's diagonal over the tangent of half the field of view.
inline double Eye_distance() { return std::hypot(kWidth, kHeight) / 2 / std::tan(30 * kPi / 180); }

// Where a world point in front of the eye falls.
inline position_type Position_of(vector_type p) {
  const double d = Eye_distance();
  return {kWidth / 2.0 + p.x / p.y * d, kHeight / 2.0 - p.z / p.y * d};
}

// The world point at a window position on the plane y = depth.
inline vector_type On_depth(position_type q, double depth) {
  const double d = Eye_distance();
  return {float((q.h - kWidth / 2.0) * depth / d), float(depth), float((kHeight / 2.0 - q.v) * depth / d)};
}

// A channel of a pixel, 0 red, 1 green, 2 blue.
inline int Channel(uint32_t pixel, int channel) { return int(pixel >> (16 - 8 * channel)) & 0xff; }

inline uint32_t Pixel_at(const std::vector<uint32_t>& frame, int h, int v) {
  return frame[size_t(v) * kWidth + size_t(h)];
}

// A placement at a point, scaled evenly.
inline trans_type Placement(vector_type at, float scale = 1) {
  return {at, {scale, 0, 0}, {0, scale, 0}, {0, 0, scale}};
}

// Declares the primitive in an object of its own, placed in the frame's root.
inline void Place(object_inst_type* prim, const trans_type& placement) {
  object_decl_type* object = New_object();
  Inst_geom_prim(prim);
  End_object();
  Inst_geom_object(object, placement);
}

class ExpectedPixels : public linepictures::LinePictures {
 protected:
  // The picture of the scene that build declares into the frame's root, drawn by the renderer in the render mode
  // and shading with the facets (the ray tracer draws shaded with none), over a black background, without ambient
  // light and with lights that reach everywhere unless build sets otherwise. Pictures drawn one after the other
  // by the same renderer share its window.
  std::vector<uint32_t> Picture(renderer_type renderer, render_mode_type mode, shading_type picture_shading,
                                int32_t picture_facets, const std::function<void()>& build) {
    if (!open_ || renderer != renderer_) Open(renderer == ogl_renderer ? "ogl" : "t3d", {kWidth, kHeight});
    renderer_ = renderer;
    background_color = ambient_color = black_color;
    min_ray_weight = 0;
    render_mode = renderer == traced_renderer ? shaded : mode;
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, render_mode);
    Set_shading_attributes(top, picture_shading);
    object_decl_type* root = Open_frame();
    build();
    Close_frame(root);
    std::vector<uint32_t> frame = Draw(renderer == traced_renderer ? 0 : picture_facets);
    EXPECT_EQ(frame.size(), size_t(kWidth) * kHeight) << "no picture";
    frame.resize(size_t(kWidth) * kHeight);
    return frame;
  }

 private:
  renderer_type renderer_ = t3d_renderer;  // the renderer of the window open
};

}  // namespace expectedpixels
