// The real OpenGL and GLU calls of the physics debug view.
#include "natives/physics_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/backend_window.h"
#include "display/ogl_state.h"
#include "display/ogl_transport.h"
#include "render/video_settings.h"

namespace {

CPhysicsGL s_RealGL;
// Never null: it starts at the real calls and Install puts them back for null, so Current can
// dereference it unchecked.
CPhysicsGL* s_CurrentGL = &s_RealGL;

// A new quadric with GLU's defaults, released after one drawing.
struct Quadric {
  // gluNewQuadric gives null when memory runs out, so Sphere and Cylinder test object and then
  // draw nothing.
  Quadric() : object(gluNewQuadric()) {}
  ~Quadric() {
    if (object) gluDeleteQuadric(object);
  }
  GLUquadric* object;
};

}  // namespace

// Begin hands its argument to glBegin unchanged, so the header's plain numbers must equal OpenGL's
// own.
static_assert(CPhysicsGL::kLines == GL_LINES && CPhysicsGL::kQuads == GL_QUADS);

// The order matters: the window pointer is tested before z_hardware is read through it.
bool CPhysicsGL::Ready() { return current_window_ptr && current_window_ptr->z_hardware && Is_context_valid(); }

// With lighting off, the wires show the plain colour given to Color, and normals have no effect.
void CPhysicsGL::Wire_mode(bool on) {
  Set_gl_depth_test(!on);
  Set_gl_lighting(!on);
  glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void CPhysicsGL::Push_matrix() { glPushMatrix(); }
void CPhysicsGL::Pop_matrix() { glPopMatrix(); }
void CPhysicsGL::Mult_matrix(const double matrix[16]) { glMultMatrixd(matrix); }
void CPhysicsGL::Translate(float x, float y, float z) { glTranslatef(x, y, z); }
void CPhysicsGL::Rotate(float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); }
void CPhysicsGL::Scale(float x, float y, float z) { glScalef(x, y, z); }
void CPhysicsGL::Color(float red, float green, float blue) { glColor3f(red, green, blue); }
void CPhysicsGL::Begin(unsigned primitive) { glBegin(primitive); }
void CPhysicsGL::End() { glEnd(); }
void CPhysicsGL::Normal(float x, float y, float z) { glNormal3f(x, y, z); }
void CPhysicsGL::Vertex(double x, double y, double z) { glVertex3d(x, y, z); }

void CPhysicsGL::Sphere(double radius, int slices, int stacks) {
  Quadric quadric;
  if (quadric.object) gluSphere(quadric.object, radius, slices, stacks);
}

// Equal radii at both ends give straight sides; GLU draws them from z = 0 to z = height, without
// end caps.
void CPhysicsGL::Cylinder(double radius, double height, int slices, int stacks) {
  Quadric quadric;
  if (quadric.object) gluCylinder(quadric.object, radius, radius, height, slices, stacks);
}

CPhysicsGL& CPhysicsGL::Current() { return *s_CurrentGL; }

// Ownership stays with the caller, so gl must outlive its use here; passing the returned pointer
// back restores the earlier state.
CPhysicsGL* CPhysicsGL::Install(CPhysicsGL* gl) {
  CPhysicsGL* previous = s_CurrentGL;
  s_CurrentGL = gl ? gl : &s_RealGL;
  return previous;
}
