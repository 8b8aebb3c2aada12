// The OpenGL backend's cached state, its mode switches and the set-up of contexts and windows.
#include "display/ogl_state.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "render/backend_window.h"
#include "display/ogl_batches.h"
#include "display/ogl_lights.h"
#include "display/ogl_materials.h"
#include "render/video_settings.h"
#include "render/render_state.h"

// These start values match a fresh OpenGL context, where the depth mask is on and the other
// tracked states are off.
bool perspective_enabled = false;
bool depth_enabled = false;
bool texture_enabled = false;
bool blend_enabled = false;
bool depth_write_enabled = true;
bool fog_enabled = false;
bool lighting_enabled = false;
int32_t g_stereoBuffer = 0;
bool g_use_vertex_arrays = false;
bool g_use_mipmap = true;
bool shadowFP = false;
int32_t g_max_ogl_lights = 0;

namespace {

// A 2-D switch has run since Init_ogl_state.
bool s_2d_done = false;

void Set_capability(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// Sets a capability and its cached flag when they differ or when forced.
void Switch(GLenum capability, bool* flag, bool on, bool force) {
  if (*flag == on && !force) return;
  Set_capability(capability, on);
  *flag = on;
}

// glGetString returns null when no context is current, which counts as not having the text.
bool Has_text(const GLubyte* text, const char* part) {
  return text && std::strstr(reinterpret_cast<const char*>(text), part);
}

// Swapping bottom and top puts y = 0 at the top: in a 640 by 480 window, (0, 0) is the top left
// corner and (640, 480) the bottom right. The matrix mode is left at modelview. Without a window
// the projection stays the identity.
void Load_pixel_projection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (current_window_ptr) glOrtho(0, current_window_ptr->width, current_window_ptr->height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The new context must be current.
void Set_context_state() {
  glDepthFunc(GL_LEQUAL);
  // Forced, because the cached flags may still describe an earlier context, and an unforced setter
  // would then skip a call this one needs.
  Set_gl_depth_test(true, true);
  Set_gl_texturing(false, true);
  // The blend function is set once here; Set_gl_blending only turns blending on and off.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Set_gl_blending(false, true);
  Set_gl_fog(false);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  // Back faces are lit with their normals reversed, which is why the materials send their colours
  // for both faces.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  const GLfloat ambient[4] = {ambient_color.red, ambient_color.green, ambient_color.blue, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  useNvidia = Has_text(glGetString(GL_VENDOR), "NVIDIA Corporation");
  oglShadow = Has_text(glGetString(GL_EXTENSIONS), "GL_ARB_shadow");
  shadowFP = false;
}

}  // namespace

// Changes only the variables and makes no OpenGL call, so it can run before there is a context.
void Init_ogl_state() {
  perspective_enabled = depth_enabled = texture_enabled = blend_enabled = false;
  fog_enabled = lighting_enabled = false;
  depth_write_enabled = true;
  g_stereoBuffer = 0;
  g_use_vertex_arrays = false;
  g_use_mipmap = true;
  shadowFP = false;
  g_max_ogl_lights = 0;
  s_2d_done = false;
}

void Set_gl_depth_test(bool on, bool force) { Switch(GL_DEPTH_TEST, &depth_enabled, on, force); }
void Set_gl_texturing(bool on, bool force) { Switch(GL_TEXTURE_2D, &texture_enabled, on, force); }
void Set_gl_blending(bool on, bool force) { Switch(GL_BLEND, &blend_enabled, on, force); }
void Set_gl_lighting(bool on, bool force) { Switch(GL_LIGHTING, &lighting_enabled, on, force); }

// The depth mask is not a glEnable capability, so it cannot go through Switch.
void Set_gl_depth_write(bool on, bool force) {
  if (depth_write_enabled == on && !force) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depth_write_enabled = on;
}

// Unlike the other setters it compares nothing and calls OpenGL each time.
void Set_gl_fog(bool on) {
  Set_capability(GL_FOG, on);
  fog_enabled = on;
}

void OGL2D(bool force) {
  // An enabled depth test shows that 3-D mode ran since the last switch. It has to be read before
  // the next lines turn it off.
  force = force || !s_2d_done || depth_enabled;
  s_2d_done = true;
  Set_gl_depth_test(false, force);
  Set_gl_texturing(false, force);
  // When nothing forces the switch, the old projection is kept. A change of window or of its size
  // is not noticed here, so the caller must pass force then.
  if (perspective_enabled || force) Load_pixel_projection();
  perspective_enabled = false;
  fog_enabled = false;
  Set_gl_lighting(false, force);
}

void OGL3D(bool force) {
  // With the depth test already on, depth writes stay as the last material left them unless
  // forced. The fog below is set on every call.
  if (!depth_enabled || force) {
    Set_gl_depth_test(true, true);
    Set_gl_depth_write(true, true);
  }
  // Zero means no fog, and leaving here also keeps it out of the division below.
  if (fog_factor == 0) {
    Set_gl_fog(false);
    return;
  }
  const GLfloat color[4] = {background_color.red, background_color.green, background_color.blue, 1};
  glFogfv(GL_FOG_COLOR, color);
  glFogi(GL_FOG_MODE, GL_EXP);
  // GL_EXP fog leaves exp(-density * distance) of the colour, so this density leaves half at a
  // distance of fog_factor. A factor of 100 gives about 0.0069: half remains at 100 and a quarter
  // at 200.
  glFogf(GL_FOG_DENSITY, GLfloat(-std::log(0.5) / fog_factor));
  glHint(GL_FOG_HINT, GL_NICEST);
  Set_gl_fog(true);
}

// The window's pointers are overwritten, so objects it already has must be deleted first.
void Initialize_OpenGL(bool new_context, backend_window* window) {
  if (new_context) Set_context_state();
  if (!window) return;
  window->material_set = new OVMaterialSet(1);
  window->material_set->Add(new OGLMaterial(nullptr, false));
  // Picks the entry just added, as a null material matches the one made without a material. The
  // set thus starts with a current material.
  window->material_set->SetCurrent(nullptr, false);
  window->vertex_buffer = new OGLVertexBuffer;
  window->alpha_buffer = new OGLAlphaVertexBuffer;
  // Stays 0 if the query fails, which gives a light set that accepts no lights.
  GLint lights = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  g_max_ogl_lights = lights;
  window->light_set = new OVLightSet(lights);
  window->z_hardware = true;
}

// The window's context should be current, because deleting an enabled light calls glDisable.
// Nulling the pointers makes a second call harmless.
void Delete_ogl_window_objects(backend_window* window) {
  delete window->material_set;
  delete window->vertex_buffer;
  delete window->alpha_buffer;
  delete window->light_set;
  delete window->fog_color;
  window->fog_color = nullptr;
  window->material_set = nullptr;
  window->vertex_buffer = nullptr;
  window->alpha_buffer = nullptr;
  window->light_set = nullptr;
}
