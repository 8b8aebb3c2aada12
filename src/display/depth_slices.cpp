// Depth slices of an OpenGL picture.
#include "display/depth_slices.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "display/ogl_drawing.h"
#include "display/ogl_state.h"
#include "display/surface_drawing.h"
#include "render/backend_window.h"
#include "render/video_settings.h"

namespace {

// At most this many slices; what lies nearer than they reach is cut as by a near plane.
constexpr int kMostSlices = 4;

// The frame's slices: its nearest bound, the farthest slice's bounds and the ratio of far to near bound of
// each slice.
struct slices_type {
  bool on = false;
  float nearest = 0, first_near = 0, first_far = 0, ratio = 1;
};
slices_type s_slices;

// The ratio of far to near bound over which the depth buffer keeps about eight bits of depth at the far bound:
// 65,536 for a 24-bit buffer, and at least kLeastRatio. Window depths are floats: a deeper buffer counts as 24 bits.
constexpr int kLeastDepthBits = 16, kMostDepthBits = 24, kFarBits = 8;
constexpr float kLeastRatio = 1 << (kLeastDepthBits - kFarBits);

float Slice_ratio() {
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  return std::exp2(float(std::clamp(int(bits), kLeastDepthBits, kMostDepthBits) - kFarBits));
}

}  // namespace

void Start_depth_slices(backend_projection* p) {
  s_slices = {};
  if (p->projected || p->orthographic || !(p->near > 0) || !std::isfinite(p->far)) return;
  if (!(p->far / p->near > kLeastRatio)) return;
  float ratio = Slice_ratio();
  if (!(p->far / p->near > ratio)) return;
  float reach = p->far / std::pow(ratio, float(kMostSlices));
  s_slices = {true, std::max(p->near, reach), p->far / ratio, p->far, ratio};
  p->near = s_slices.first_near;
}

bool Next_depth_slice() {
  if (!s_slices.on || !current_window_ptr || backend.Set_3d_projection != Set_ogl_3d_projection) {
    s_slices = {};
    return false;
  }
  DrawSurfaceTranparent();
  float far = current_window_ptr->projection.near;
  if (far <= s_slices.nearest) {
    Set_ogl_depth_bounds(s_slices.first_near, s_slices.first_far);
    s_slices = {};
    return false;
  }
  Set_ogl_depth_bounds(std::max(s_slices.nearest, far / s_slices.ratio), far);
  Set_gl_depth_write(true);
  glClear(GL_DEPTH_BUFFER_BIT);
  return true;
}

backend_projection Whole_depth_range(backend_projection projection) {
  if (s_slices.on) projection.near = s_slices.nearest;
  return projection;
}
