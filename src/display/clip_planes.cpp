// User clipping planes on the OpenGL path.
#include "display/clip_planes.h"

#include <GL/gl.h>

#include <algorithm>

#include "modeller/clipping.h"

namespace {
constexpr int kGlClipPlanes = 6;
}

void addClipPlane(const clipping_plane_type* list) {
  glMatrixMode(GL_MODELVIEW);
  int k = 0;
  for (const clipping_plane_type* plane = list; plane; plane = plane->next, k++) {
    const vector_type& p = plane->plane.point;
    const vector_type& n = plane->plane.normal;
    GLenum gl = GL_CLIP_PLANE0 + GLenum(std::min(k, kGlClipPlanes - 1));
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    if (k < kGlClipPlanes) glEnable(gl);
    const GLdouble equation[4] = {n.x, n.y, n.z, 0};
    glClipPlane(gl, equation);
    glPopMatrix();
  }
}

void disableClipPlanes() {
  for (int k = 0; k < kGlClipPlanes; k++) glDisable(GL_CLIP_PLANE0 + GLenum(k));
}

void DrawClipPlane(const clipping_plane_type*) {}
