// The host's window as the engine sees it: the front end sets it up and clears it to stop the engine.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/vector.h"

struct SDL_Window;

// The largest picture side and pixel count accepted anywhere (windows, frame buffers, images).
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t(1) << 25;

// Whether a picture of width x height pixels lies within those limits (each side at least 1).
bool Picture_size_in_range(int64_t width, int64_t height);

// The size a host window takes when neither the command line nor the applet gives one.
constexpr pixel_type kDefaultHostWindowSize = {640, 480};

// The screen reported by a window that has no display of its own.
constexpr pixel_type kHeadlessScreenSize = {1024, 768};

// The window that the host gives the engine. This base has no display of its own: it reports the headless
// screen and presents nothing; platform windows override what they show.
class OVHostWindow {
 public:
  OVHostWindow(bool is_headless) : headless(is_headless) {}
  virtual ~OVHostWindow() = default;

  // Fixes the window's size on the first call, per axis from the given width and height (the command line's
  // or else the applet's, 0 when neither gave one), else from the default; a side out of range takes the
  // default side, and a size of too many pixels the default size; then shows the window. Later calls
  // change nothing.
  void Fix_size(int32_t width, int32_t height);

  // Engine thread: shows the window at its fixed size and returns once it is on screen (at once without a
  // display, or once the host has stopped the engine).
  virtual void Show() {}

  // The SDL window on screen, or null without a display. The host thread makes it before the engine starts,
  // hidden, with SDL_WINDOW_OPENGL and the GL attributes RGBA 8-8-8-8, double buffer, depth of at least 16
  // and stencil of at least 2; it lives as long as this object. The engine thread may make a GL context on
  // it, make that current and swap it; everything else about the window is the host thread's.
  virtual SDL_Window* Sdl_window() const { return nullptr; }

  // The size in pixels of what is on screen: the SDL window's as the host last saw it (its fixed size once
  // Show has returned), or the fixed size without a display.
  virtual pixel_type Window_size() const { return size_; }

  // The window's size in pixels; 0 x 0 until it is fixed.
  pixel_type Size() const { return size_; }

  // The size of the screen the window is on.
  virtual pixel_type Screen_size() const { return kHeadlessScreenSize; }

  // Shows a completed frame of 0x00RRGGBB pixels, row by row from the top, stride pixels a row. Frames
  // shown while a partial show lasts are not completed pictures. The base shows nothing.
  virtual void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

  // Any thread: asks the host's event loop to run soon (the plug-in's posted null event). The base does
  // nothing.
  virtual void Wake_host() {}

  // Whether the frames shown now are no completed pictures (an OVPartialShow lives).
  bool Showing_partial_picture() const { return partial_shows_ > 0; }

  bool headless;  // there is no display: nothing is shown on screen

 private:
  friend class OVPartialShow;
  pixel_type size_ = {0, 0};  // fixed by Fix_size
  bool size_fixed_ = false;   // Fix_size has run
  int partial_shows_ = 0;     // live OVPartialShow objects
};

// While it lives, the shows of the host window are no completed pictures: they are neither counted against
// -frames nor written as frames (a show before a trace, for one).
class OVPartialShow {
 public:
  explicit OVPartialShow(OVHostWindow* window);
  ~OVPartialShow();
  OVPartialShow(const OVPartialShow&) = delete;
  OVPartialShow& operator=(const OVPartialShow&) = delete;

 private:
  OVHostWindow* window_;  // the window marked, or null
};

// The host window; null once the host has stopped the engine (and before a front end has set one up).
// Atomic: the host thread clears it while the engine thread reads it.
extern std::atomic<OVHostWindow*> mainWindow;

// Whether the host window is visible; always true on this platform, so pictures are always opened.
bool OVIsWindowVisible();
