// The GL layer: one OpenGL compatibility-profile context with an RGBA, double-buffered configuration of at
// least 16 depth bits and 2 stencil bits. It draws into the host's SDL window when there is one, else into
// an EGL pbuffer of the window's size on Mesa's surfaceless platform (no display needed), made again when
// the size changes. Only the engine thread makes, uses and destroys a context. The surfaceless display, shared
// by every pbuffer context, stays initialised until Release_display ends it.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

class OVGLContext {
 public:
  // Sets the SDL attributes that a window drawn through this layer needs; call before the window is made.
  static void Set_sdl_window_attributes();

  // A context drawing into window (made with SDL_WINDOW_OPENGL), or into a width x height pbuffer when
  // window is null; current on return. Null when none can be had.
  static std::unique_ptr<OVGLContext> Create(SDL_Window* window, int32_t width, int32_t height);

  // Makes no context current, then destroys this one.
  ~OVGLContext();
  OVGLContext(const OVGLContext&) = delete;
  OVGLContext& operator=(const OVGLContext&) = delete;

  // Makes the context current on its drawable, a pbuffer of width x height pixels; false when it cannot.
  bool Make_current(int32_t width, int32_t height);

  // Makes no context current.
  void Release_current();

  // Presents the back buffer (a pbuffer has nothing to present).
  void Swap();

  // Whether the renderer is a hardware one (not Mesa's llvmpipe or softpipe).
  bool Accelerated() const { return accelerated_; }

  // Ends the surfaceless display once no context of this layer lives on it, and with it the driver's screen and
  // its threads; the next context initialises it again. False, and nothing done, while a context lives. Any
  // thread, once the threads that made contexts have destroyed them.
  static bool Release_display();

  // Contexts created since the start or the last Reset_counts.
  static int32_t Creations();

  // Test switch: while set, Create fails as if no OpenGL could be had.
  static void Set_failing(bool failing);

  // Zero creations, not failing.
  static void Reset_counts();

 private:
  struct Egl;  // the EGL display, configuration, context and pbuffer
  OVGLContext() = default;
  bool Create_sdl(SDL_Window* window);
  bool Create_egl(int32_t width, int32_t height);
  bool Make_pbuffer(int32_t width, int32_t height);

  SDL_Window* window_ = nullptr;  // the SDL window drawn into, or null for a pbuffer
  void* sdl_context_ = nullptr;   // the SDL GL context, or null
  std::unique_ptr<Egl> egl_;      // the EGL objects, or null with an SDL window
  bool accelerated_ = false;      // a hardware renderer
};

// Whether a GL_RENDERER string names one of Mesa's software renderers.
bool Is_software_renderer(const char* renderer);
