// The depth "is_any_shape_touched" reads through OpenGL: the picture's pixel, counted from the bottom left of
// the picture where OpenGL draws it (in the plug-in, the area's place in its port).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "../foundation/scoped_env.h"
#include "natives/exec_native_picking.h"
#include "platform/gl_layer.h"

namespace {

class PickingDepthRead : public testing::Test {
 protected:
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
#if defined(__SANITIZE_ADDRESS__)
  ovtest::ScopedEnv softpipe_{"GALLIUM_DRIVER", "softpipe"};  // as the OpenGL fixture tests: not llvmpipe
#endif
};

// A picture of 33 x 33 pixels drawn 12 rows up a drawable of 33 x 45, its lower half at depth 0.25.
TEST_F(PickingDepthRead, TheDepthIsReadAtThePicturesPixel) {
  std::unique_ptr<OVGLContext> context = OVGLContext::Create(nullptr, 33, 45);
  if (!context) GTEST_SKIP() << "no OpenGL context";
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, 33, 45);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glViewport(0, 12, 33, 33);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, -0.5f);
  glVertex3f(1, -1, -0.5f);
  glVertex3f(1, 0, -0.5f);
  glVertex3f(-1, 0, -0.5f);
  glEnd();
  glFinish();
  CPickingGL& gl = CPickingGL::Current();
  EXPECT_NEAR(gl.Read_depth(5, 3), 0.25f, 1e-3f) << "the lower half of the picture";
  EXPECT_NEAR(gl.Read_depth(20, 14), 0.25f, 1e-3f);
  EXPECT_EQ(gl.Read_depth(5, 20), 1.0f) << "its upper half";
  EXPECT_EQ(gl.Read_depth(5, 30), 1.0f);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
}

}  // namespace
