// The GL state changes of a hidden-line or shaded picture; depth changes keep the backend's cached flags.
#include <GL/gl.h>

#include "display/array_passes.h"
#include "display/ogl_state.h"

void Begin_overlay_stencil() {
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void Mask_overlays() {
  Set_gl_depth_write(true);
  glClear(GL_DEPTH_BUFFER_BIT);
  glStencilFunc(GL_EQUAL, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void End_overlay_stencil() {
  glDisable(GL_STENCIL_TEST);
  Set_gl_depth_test(false);
}

void Enable_depth_test() { Set_gl_depth_test(true); }

void Disable_fragment_program() { glDisable(GL_FRAGMENT_PROGRAM_ARB); }
