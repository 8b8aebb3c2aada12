// Picking on the OpenGL path.
#include "display/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>

#include "display/backend_window.h"
#include "display/layered_object.h"
#include "display/ogl_drawing.h"
#include "display/plugin_rects.h"
#include "display/video_settings.h"
#include "host/frame_tracking.h"
#include "host/host_window.h"
#include "render/attributes.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

constexpr double kPickSide = 4;

// The mouse in the window's pixels, clamped to 0 below, kept in mouseX and mouseY.
void Sample_pick_point() {
  float x = 0, y = 0;
  Get_mouse(&x, &y);
  const backend_window* window = current_window_ptr;
  if (g_Rect.right > g_Rect.left && window && window->host_window) {
    x += float(g_Rect.left);
    y -= float(window->host_window->Size().v - g_Rect.bottom);
  }
  mouseX = int32_t(std::max(x, 0.0f));
  mouseY = int32_t(std::max(y, 0.0f));
}

// Runs one selection pass of draw and reads its result into id and depth.
template <class F>
void Selection_pass(F draw, const PickingObjects& listed, int32_t* id, float* depth) {
  Sample_pick_point();
  *id = -1;
  std::array<GLuint, kSelectionBufferWords> buffer{};
  glSelectBuffer(GLsizei(buffer.size()), buffer.data());
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glRenderMode(GL_SELECT);
  gluPickMatrix(mouseX, viewport[3] - mouseY, kPickSide, kPickSide, viewport);
  if (current_window_ptr) Mult_ogl_projection(current_window_ptr->projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 0, 0, 1, 0, 0, 0, 1);
  glInitNames();
  processPicking = true;
  draw();
  processPicking = false;
  GLint hits = glRenderMode(GL_RENDER);
  Pick_hit(buffer, hits, listed, id, depth);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void Pick_hit(std::span<const uint32_t> buffer, int32_t hits, const PickingObjects& listed, int32_t* id,
              float* depth) {
  if (hits < 0) return;
  *id = -1;
  size_t best = buffer.size();
  for (size_t at = 0; hits > 0 && at + 3 <= buffer.size(); at += 3 + buffer[at], hits--)
    if (best == buffer.size() || buffer[at + 1] < buffer[best + 1]) best = at;
  if (best == buffer.size()) return;
  *depth = float(double(buffer[best + 1]) / 4294967296.0);
  size_t names = std::min<size_t>(buffer[best], buffer.size() - best - 3);
  for (size_t i = 0; i < names; i++) {
    int32_t name = int32_t(buffer[best + 3 + i]);
    if (listed.isPickingObject(name)) *id = name;
  }
}

void ProcessPicking_shape(view_object_inst_type* root, visibility_type, const trans_type*) {
  auto draw = [root] {
    if (root) Render_sub_objects(root, partially_visible, &unit_trans);
  };
  Selection_pass(draw, *pickingObjects_shape,
                 &selectedObject_shape, &selectedObjectDepth_shape);
}

void ProcessPicking_overlay() {
  Selection_pass(DrawOverlayObjects_picking, *pickingObjects_overlay, &selectedObject_overlay,
                 &selectedObjectDepth_overlay);
}

void ProcessPicking_underlay() {
  Selection_pass(DrawUnderlayObjects_picking, *pickingObjects_underlay, &selectedObject_underlay,
                 &selectedObjectDepth_underlay);
}

void PushNameID(int32_t id) { glPushName(GLuint(id == 1 ? kPickingIdOne : id)); }

void PopNameID() { glPopName(); }

void ResetGlobalPickingVars() {
  picking_shape = picking_overlay = picking_underlay = false;
  pickingObjects_shape->reset();
  pickingObjects_overlay->reset();
  pickingObjects_underlay->reset();
}
