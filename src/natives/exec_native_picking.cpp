// The picking natives over the render state's picking variables and the window's depth buffer.
#include "natives/exec_native_picking.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "render/backend_window.h"
#include "display/ogl_transport.h"
#include "render/video_settings.h"
#include "foundation/budgets.h"
#include "interpreter/data_stack.h"
#include "foundation/engine_lock.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "foundation/stack_mutex.h"
#include "render/attributes.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"

namespace {

CPickingGL s_RealGL;
CPickingGL* s_CurrentGL = &s_RealGL;

// The frame of "is_shape_touched" that carries the layer.
constexpr long kSlotsWithLayer = 3;
// A depth at or above this is the background.
constexpr float kFarthestTouch = 0.99999f;

// The eye depth of window depth d in a perspective projection from glNear to glFar.
float Perspective_depth(float d) { return 1.0f / (1.0f / glNear + (1.0f / glFar - 1.0f / glNear) * d); }

// The distance from the eye along the ray through pixel to the eye depth z; z itself before any picture
// has set up a projection.
float Distance_along_ray(pixel_type pixel, float z) {
  if (!current_projection_ptr) return z;
  vector_type d = Project_pixel_to_ray(pixel).direction;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * z / d.y;
}

// The distance from the eye to window depth d at pixel: along the ray through the pixel in perspective, and
// evenly from the near to the far plane in an orthographic view.
float Distance_at(pixel_type pixel, float d) {
  if (!is_projection_perspective()) return (glFar - glNear) * d + glNear;
  return Distance_along_ray(pixel, Perspective_depth(d));
}

// The selected id of a pass that hit nothing.
constexpr int32_t kNothingSelected = -1;

// Ends the run: one more id would take the picking list past its memory budget.
[[noreturn]] void Refuse_picking_id(int64_t count) {
  std::string message = "is_shape_touched was called for more than " + std::to_string(count) +
                        " shapes in one frame, the most the memory budget allows (setting " +
                        kMemoryFloorSetting + ").";
  Runtime_error(message.c_str());
}

// One layer's test over its request flag, id list and last result.
bool Layer_touched(int32_t id, float* distance, bool* request, PickingObjects* listed, int32_t selected,
                   float depth) {
  *request = true;
  if (!listed->pushObject(id)) Refuse_picking_id(listed->count);
  if (id != selected || selected == kNothingSelected) return false;
  *distance = Distance_at({mouseX, mouseY}, depth);
  return true;
}

}  // namespace

bool CPickingGL::Ready() { return current_window_ptr && current_window_ptr->z_hardware && Is_context_valid(); }

float CPickingGL::Read_depth(int32_t x, int32_t y) {
  GLfloat depth = 1.0f;
  // The picture lies at the viewport (in the plug-in, the area's place in its port).
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  int64_t h = int64_t(viewport[0]) + x, v = int64_t(viewport[1]) + y;
  if (h < INT32_MIN || h > INT32_MAX || v < INT32_MIN || v > INT32_MAX) return depth;
  glReadPixels(GLint(h), GLint(v), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

CPickingGL& CPickingGL::Current() { return *s_CurrentGL; }

CPickingGL* CPickingGL::Install(CPickingGL* gl) {
  CPickingGL* previous = s_CurrentGL;
  s_CurrentGL = gl ? gl : &s_RealGL;
  return previous;
}

bool IsNormalShapeTouched(int32_t id, float* distance) {
  return Layer_touched(id, distance, &picking_shape, pickingObjects_shape, selectedObject_shape,
                       selectedObjectDepth_shape);
}

bool IsOverlayShapeTouched(int32_t id, float* distance) {
  return Layer_touched(id, distance, &picking_overlay, pickingObjects_overlay, selectedObject_overlay,
                       selectedObjectDepth_overlay);
}

bool IsUnderlayShapeTouched(int32_t id, float* distance) {
  return Layer_touched(id, distance, &picking_underlay, pickingObjects_underlay, selectedObject_underlay,
                       selectedObjectDepth_underlay);
}

void Eval_is_shape_touched() {
  long counter = 1;
  float distance = -1.0f;
  int32_t id = Get_integer_param(&counter);
  int32_t layer = Stack_frame_height() >= kSlotsWithLayer ? Get_integer_param(&counter) : 0;
  if (id == 1) id = kPickingIdOne;
  bool touched = false;
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  // Without OpenGL no picking pass runs: nothing is registered and nothing is touched.
  if (CPickingGL::Current().Ready()) {
    if (layer < 0) {
      touched = IsUnderlayShapeTouched(id, &distance);
    } else if (layer > 0) {
      touched = IsOverlayShapeTouched(id, &distance);
    } else {
      touched = IsNormalShapeTouched(id, &distance);
    }
  }
  Set_local_scalar(counter, distance);
  Push_boolean_operand(touched);
}

void Eval_is_any_shape_touched() {
  long counter = 1;
  float distance = -1.0f;
  vector_type point = Get_vector_param(&counter);
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  float h = (point.x * 0.5f + 0.5f) * float(window_size.h), v = (point.y * 0.5f + 0.5f) * float(window_size.v);
  // A point without a pixel in the integer range (or not a number) reads outside the window.
  auto in_range = [](float f) { return std::fabs(f) < 2e9f; };
  pixel_type pixel = in_range(h) && in_range(v) ? pixel_type{int32_t(h), int32_t(v)} : pixel_type{-1, -1};
  CPickingGL& gl = CPickingGL::Current();
  float d = gl.Ready() ? gl.Read_depth(pixel.h, pixel.v) : 1.0f;
  bool touched = d > 0.0f && d < kFarthestTouch;
  if (touched) distance = Distance_at(pixel, d);
  Set_local_scalar(counter, distance);
  Push_boolean_operand(touched);
}
