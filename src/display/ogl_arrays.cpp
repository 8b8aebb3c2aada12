// Backend slots 35 to 40 of a window that OpenGL draws.
#include "display/ogl_arrays.h"

#include <GL/gl.h>

#include "render/backend.h"
#include "render/backend_window.h"
#include "display/ogl_state.h"
#include "render/video_settings.h"

namespace {

// Gives OpenGL the caller's client arrays and draws triangles, quads and lines from them by index.
// The setters pass on pointers to tightly packed floats, which glDrawElements reads at draw time,
// so the arrays must be set first and stay alive until the draw. A draw without indices returns
// before it touches OpenGL's mode; another enters 3-D mode, draws and marks the window changed,
// which Show_ogl_window needs to swap its buffers.
void Draw_elements(GLenum mode, int count, const unsigned* indices) {
  if (count <= 0 || !indices) return;
  OGL3D(false);
  glDrawElements(mode, count, GL_UNSIGNED_INT, indices);
  if (current_window_ptr) current_window_ptr->changed = true;
}

}  // namespace

void Install_ogl_arrays() {
  backend.SetVertexArray = Set_ogl_vertex_array;
  backend.SetNormalArray = Set_ogl_normal_array;
  backend.SetTextureArray = Set_ogl_texture_array;
  backend.DrawTriangleArray = Draw_ogl_triangle_array;
  backend.DrawQuadArray = Draw_ogl_quad_array;
  backend.DrawLineArray = Draw_ogl_line_array;
}

void Set_ogl_vertex_array(float* vertices) { glVertexPointer(3, GL_FLOAT, 0, vertices); }
void Set_ogl_normal_array(float* normals) { glNormalPointer(GL_FLOAT, 0, normals); }
void Set_ogl_texture_array(float* coordinates) { glTexCoordPointer(2, GL_FLOAT, 0, coordinates); }
void Draw_ogl_triangle_array(int count, const unsigned* indices) { Draw_elements(GL_TRIANGLES, count, indices); }
void Draw_ogl_quad_array(int count, const unsigned* indices) { Draw_elements(GL_QUADS, count, indices); }
void Draw_ogl_line_array(int count, const unsigned* indices) { Draw_elements(GL_LINES, count, indices); }
