// The OpenGL backend's cached state: which of depth test, depth writes, texturing, blending, fog and
// lighting are on, so that mode switches touch OpenGL only when something changes; the 2-D pixel mode and
// the 3-D mode; and the set-up of a new context and of a window's OpenGL objects.
//
// Every change of those six states goes through the setters here, so the cached flags always tell the truth
// (a material's activation skips what the flags say is done already). Engine thread only.
#pragma once

#include <cstdint>

struct backend_window;

// Cached OpenGL state; true is enabled.
extern bool perspective_enabled;   // the 3-D matrices are loaded: a 2-D mode switch reloads the pixel ones
extern bool depth_enabled;         // GL_DEPTH_TEST
extern bool texture_enabled;       // GL_TEXTURE_2D
extern bool blend_enabled;         // GL_BLEND
extern bool depth_write_enabled;   // the depth mask (initially true)
extern bool fog_enabled;           // GL_FOG as the 2-D switch last left it
extern bool lighting_enabled;      // GL_LIGHTING

extern int32_t g_stereoBuffer;     // the eye buffer drawn: 0 both, 1 left, 2 right
extern bool g_use_vertex_arrays;   // batches drawn with client arrays (false: immediate calls)
extern bool g_use_mipmap;          // textures may be mipmapped (true)
extern bool shadowFP;              // fragment-program shadows (always false)
extern int32_t g_max_ogl_lights;   // GL_MAX_LIGHTS of the context

// Start values of everything above; also forgets that a 2-D switch ran.
void Init_ogl_state();

// Setters that keep the cached flags true; each calls OpenGL only when the flag changes or force is set.
void Set_gl_depth_test(bool on, bool force = false);
void Set_gl_depth_write(bool on, bool force = false);
void Set_gl_texturing(bool on, bool force = false);
void Set_gl_blending(bool on, bool force = false);
void Set_gl_lighting(bool on, bool force = false);
void Set_gl_fog(bool on);

// Pixel mode for 2-D drawing of the current window: no depth test, textures, fog or lighting, and the
// projection of its pixels (origin at the top left). Forced on the first call and after 3-D mode.
void OGL2D(bool force);

// 3-D mode: depth test and writes on, and the renderer's fog.
void OGL3D(bool force);

// The global OpenGL state of a new context (new_context), and the window's OpenGL objects (window).
void Initialize_OpenGL(bool new_context, backend_window* window);

// Deletes the window's OpenGL objects.
void Delete_ogl_window_objects(backend_window* window);
