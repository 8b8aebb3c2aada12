// The GL layer over SDL2 and EGL.
#include "platform/gl_layer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <SDL.h>

#include <cstring>
#include <mutex>

namespace {

// Contexts created, and the test switch that makes creation fail.
int32_t s_creations = 0;
bool s_failing = false;

// The surfaceless display once a context has initialised it, and the pbuffer contexts alive on it, which
// Release_display may end only when there are none.
std::mutex s_DisplayLock;
EGLDisplay s_Display = EGL_NO_DISPLAY;
int32_t s_DisplayUsers = 0;

constexpr int kDepthBits = 16;
constexpr int kStencilBits = 2;

// The configuration asked of EGL: RGBA with depth and stencil, drawable as a pbuffer, desktop OpenGL.
constexpr EGLint kEglConfig[] = {
    EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
    EGL_DEPTH_SIZE, kDepthBits, EGL_STENCIL_SIZE, kStencilBits, EGL_NONE};

// The compatibility profile matches the one Set_sdl_window_attributes asks of SDL, so drawing code
// meets the same OpenGL on both paths.
constexpr EGLint kEglContext[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                  EGL_NONE};

}  // namespace

// Each handle keeps its empty value until it is made, which lets the destructor undo a creation
// that stopped at any step.
struct OVGLContext::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;  // the surfaceless display, initialised
  EGLConfig config = nullptr;           // the chosen configuration
  EGLContext context = EGL_NO_CONTEXT;  // the context
  EGLSurface pbuffer = EGL_NO_SURFACE;  // the drawable, or none
  int32_t width = 0, height = 0;        // the pbuffer's size
};

bool Is_software_renderer(const char* renderer) {
  // The names are searched for as substrings because the renderer string carries more text around
  // them; a null string counts as not software.
  return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

void OVGLContext::Set_sdl_window_attributes() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

std::unique_ptr<OVGLContext> OVGLContext::Create(SDL_Window* window, int32_t width, int32_t height) {
  if (s_failing) return nullptr;
  std::unique_ptr<OVGLContext> context(new OVGLContext);
  bool made = window ? context->Create_sdl(window) : context->Create_egl(width, height);
  // Returning here destroys the half-made context, whose destructor releases whatever the failed
  // step left behind.
  if (!made) return nullptr;
  // glGetString needs a current context, which both creation paths leave behind on success.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return nullptr;
  context->accelerated_ = !Is_software_renderer(renderer);
  s_creations++;
  return context;
}

bool OVGLContext::Create_sdl(SDL_Window* window) {
  // Setting window_ is what sends the later calls down the SDL path; egl_ stays null there.
  window_ = window;
  sdl_context_ = SDL_GL_CreateContext(window);
  return sdl_context_ && SDL_GL_MakeCurrent(window, sdl_context_) == 0;
}

bool OVGLContext::Create_egl(int32_t width, int32_t height) {
  egl_ = std::make_unique<Egl>();
  Egl& e = *egl_;
  {
    // Initialising and counting happen under one lock, so Release_display cannot terminate the
    // display between the two.
    std::lock_guard<std::mutex> hold(s_DisplayLock);
    e.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, nullptr, nullptr)) {
      // An empty display marks this context as uncounted: the destructor then returns before it
      // lowers s_DisplayUsers.
      e.display = EGL_NO_DISPLAY;
      return false;
    }
    s_Display = e.display;
    // From here on every failure is balanced by the destructor, which lowers the count again.
    s_DisplayUsers++;
  }
  EGLint found = 0;
  // eglChooseConfig succeeds even when nothing matches, so the number found is checked too.
  if (!eglChooseConfig(e.display, kEglConfig, &e.config, 1, &found) || found < 1) return false;
  // The bound API is per-thread and starts as OpenGL ES, so it must be set before eglCreateContext
  // for a desktop context.
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  e.context = eglCreateContext(e.display, e.config, EGL_NO_CONTEXT, kEglContext);
  return e.context != EGL_NO_CONTEXT && Make_current(width, height);
}

bool OVGLContext::Make_pbuffer(int32_t width, int32_t height) {
  Egl& e = *egl_;
  if (e.pbuffer != EGL_NO_SURFACE && e.width == width && e.height == height) return true;
  // EGL only defers the destruction of a surface that is still current, so the old pbuffer is
  // released first. Make_current binds the context again afterwards.
  eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (e.pbuffer != EGL_NO_SURFACE) eglDestroySurface(e.display, e.pbuffer);
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  e.pbuffer = eglCreatePbufferSurface(e.display, e.config, size);
  // The size is stored even when creation failed; the reuse test also asks for a pbuffer, so the
  // next call tries again.
  e.width = width;
  e.height = height;
  return e.pbuffer != EGL_NO_SURFACE;
}

bool OVGLContext::Make_current(int32_t width, int32_t height) {
  // A window has its own size, so width and height are ignored on this path.
  if (window_) return SDL_GL_MakeCurrent(window_, sdl_context_) == 0;
  if (!Make_pbuffer(width, height)) return false;
  return eglMakeCurrent(egl_->display, egl_->pbuffer, egl_->pbuffer, egl_->context) == EGL_TRUE;
}

void OVGLContext::Release_current() {
  if (window_) {
    SDL_GL_MakeCurrent(window_, nullptr);
  } else if (egl_ && egl_->display != EGL_NO_DISPLAY) {
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

void OVGLContext::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

OVGLContext::~OVGLContext() {
  // Deleting a context that is still current would be deferred, so it is released first.
  Release_current();
  if (sdl_context_) SDL_GL_DeleteContext(sdl_context_);
  if (!egl_ || egl_->display == EGL_NO_DISPLAY) return;
  if (egl_->pbuffer != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->pbuffer);
  if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
  std::lock_guard<std::mutex> hold(s_DisplayLock);
  // The count drops only after the surface and context are gone, so zero means that no context of
  // this layer remains on the display.
  s_DisplayUsers--;
}

bool OVGLContext::Release_display() {
  std::lock_guard<std::mutex> hold(s_DisplayLock);
  if (s_DisplayUsers > 0) return false;
  if (s_Display != EGL_NO_DISPLAY) eglTerminate(s_Display);
  // Clearing the handle makes a repeated call succeed without terminating twice; the next
  // Create_egl fetches and initialises the display again.
  s_Display = EGL_NO_DISPLAY;
  return true;
}

int32_t OVGLContext::Creations() { return s_creations; }

void OVGLContext::Set_failing(bool failing) { s_failing = failing; }

void OVGLContext::Reset_counts() {
  s_creations = 0;
  s_failing = false;
}
