// Picking on the OpenGL path.
#include "display/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>

#include "render/backend_window.h"
#include "display/depth_slices.h"
#include "display/layered_object.h"
#include "display/ogl_drawing.h"
#include "render/video_settings.h"
#include "host/frame_tracking.h"
#include "render/attributes.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

constexpr double kPickSide = 4;

// The mouse in the picture's pixels from its top left, clamped to 0 below, kept in mouseX and mouseY.
void Sample_pick_point() {
  float x = 0, y = 0;
  Get_mouse(&x, &y);
  mouseX = int32_t(std::max(x, 0.0f));
  mouseY = int32_t(std::max(y, 0.0f));
}

// The selection pass under way: its buffer, the ids asked about and the result of the hits read so far.
struct selection_pass {
  std::array<GLuint, kSelectionBufferWords> buffer{};
  const PickingObjects* listed;
  float kept_depth;  // the depth before the pass, kept when nothing is hit
  int32_t id;
  float depth;
};
selection_pass* s_pass = nullptr;

void Enter_selection(selection_pass* pass) {
  pass->buffer.fill(0);
  glSelectBuffer(GLsizei(pass->buffer.size()), pass->buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
}

// Leaves selection mode; hits drawn since it was entered replace the result of those before them.
void Leave_selection(selection_pass* pass) {
  GLint hits = glRenderMode(GL_RENDER);
  if (hits == 0) return;
  pass->id = -1;
  pass->depth = pass->kept_depth;
  Pick_hit(pass->buffer, hits, *pass->listed, &pass->id, &pass->depth);
}

// Runs one selection pass of draw and reads its result into id and depth.
template <class F>
void Selection_pass(F draw, const PickingObjects& listed, int32_t* id, float* depth) {
  Sample_pick_point();
  selection_pass pass{{}, &listed, *depth, -1, *depth};
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The viewport is the picture's place in the window (in the plug-in, the area's place in its port).
  gluPickMatrix(viewport[0] + double(mouseX), viewport[1] + double(viewport[3]) - mouseY, kPickSide, kPickSide,
                viewport);
  if (current_window_ptr) Mult_ogl_projection(Whole_depth_range(current_window_ptr->projection));
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 0, 0, 1, 0, 0, 0, 1);
  Enter_selection(&pass);
  s_pass = &pass;
  processPicking = true;
  draw();
  processPicking = false;
  s_pass = nullptr;
  Leave_selection(&pass);
  *id = pass.id;
  *depth = pass.depth;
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

void Next_pick_layer() {
  if (!s_pass) return;
  Leave_selection(s_pass);
  Enter_selection(s_pass);
}

void PushNameID(int32_t id) { glPushName(GLuint(id == 1 ? kPickingIdOne : id)); }

void PopNameID() { glPopName(); }

void ResetGlobalPickingVars() {
  picking_shape = picking_overlay = picking_underlay = false;
  pickingObjects_shape->reset();
  pickingObjects_overlay->reset();
  pickingObjects_underlay->reset();
}
