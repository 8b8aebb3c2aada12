// The host window on a display.
#include "platform/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/errors.h"
#include "platform/frame_writer.h"
#include "platform/sdl_video.h"

namespace {

// Carries the engine's show and frame requests to the host thread, where the SDL window calls are
// made. The engine side stores a request under lock_ and wakes the host loop; Serve_requests then
// takes it out under the lock and calls SDL with the lock released. Show waits until its request
// has been served, whereas Present_frame leaves its copy and returns at once.
constexpr const char* kWindowTitle = "Orvantium 3D Player";

// How long the engine sleeps at most before it looks again for a stop while it waits for the host.
constexpr std::chrono::milliseconds kStopLook{10};

// Falls back to the headless size when SDL reports no usable desktop mode.
pixel_type Desktop_size() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w < 1 || mode.h < 1) return kHeadlessScreenSize;
  return {mode.w, mode.h};
}

}  // namespace

OVSdlWindow::OVSdlWindow() : OVHostWindow(false) {
  if (const char* dir = std::getenv("ORV_FRAME_DIR")) frame_dir_ = dir;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultHostWindowSize.h,
                             kDefaultHostWindowSize.v, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    OVError(kErrStartup, 0, __FILE__, __LINE__, "The player's window could not be made: %s\n", SDL_GetError());
    return;
  }
  window_id_ = SDL_GetWindowID(window_);
  screen_size_ = Desktop_size();
}

OVSdlWindow::~OVSdlWindow() {
  if (window_) SDL_DestroyWindow(window_);
}

void OVSdlWindow::Show() {
  std::unique_lock<std::mutex> hold(lock_);
  fixed_size_ = Size();  // the host reads it from here, not from the base that this thread writes
  if (is_shown_) return;
  show_wanted_ = true;
  hold.unlock();
  Wake_sdl_host();
  // The wait runs in short slices so that it also ends when mainWindow has become null without a
  // show.
  hold.lock();
  while (!is_shown_ && mainWindow.load() != nullptr) shown_.wait_for(hold, kStopLook);
}

pixel_type OVSdlWindow::Window_size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return is_shown_ ? window_size_ : fixed_size_;
}

void OVSdlWindow::Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  if (!frame_dir_.empty() && !Showing_partial_picture())
    Write_numbered_frame(frame_dir_, pixels, width, height, stride);
  {
    std::lock_guard<std::mutex> hold(lock_);
    frame_.resize(size_t(width) * size_t(height));
    // Rows are packed without the gaps of the source: with width 100 and stride 128, row 2 is read
    // from pixel 256 and written at 200. A frame still waiting is overwritten, so only the latest
    // is drawn.
    for (int32_t row = 0; row < height; row++)
      std::copy_n(pixels + size_t(row) * size_t(stride), width, frame_.begin() + size_t(row) * size_t(width));
    frame_size_ = {width, height};
  }
  Wake_sdl_host();
}

void OVSdlWindow::Show_now() {
  SDL_ShowWindow(window_);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  std::lock_guard<std::mutex> hold(lock_);
  window_size_ = {width, height};
  is_shown_ = true;
  shown_.notify_all();
}

// The show goes first, so a frame waiting with it is drawn at the window's new size.
void OVSdlWindow::Serve_requests() {
  Serve_show();
  Serve_frame();
}

void OVSdlWindow::Note_size(int32_t width, int32_t height) {
  std::lock_guard<std::mutex> hold(lock_);
  window_size_ = {width, height};
}

void OVSdlWindow::Serve_show() {
  pixel_type size;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!show_wanted_) return;
    size = fixed_size_;
  }
  // Without a usable fixed size the window opens at the default one.
  if (size.h < 1 || size.v < 1) size = kDefaultHostWindowSize;
  SDL_SetWindowSize(window_, size.h, size.v);
  SDL_ShowWindow(window_);
  std::lock_guard<std::mutex> hold(lock_);
  window_size_ = size;
  show_wanted_ = false;
  is_shown_ = true;
  shown_.notify_all();
}

void OVSdlWindow::Serve_frame() {
  std::vector<uint32_t> pixels;
  pixel_type size;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The swap takes the pixels without copying them, so the engine is held up only briefly.
    pixels.swap(frame_);
    size = frame_size_;
    // Marks the frame as taken; a further wake without a new frame ends at the size test below.
    frame_size_ = {0, 0};
  }
  if (size.h < 1 || size.v < 1) return;
  // Fetched anew for each frame, since a resize invalidates the window's surface.
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  // This surface only borrows the pixels, so the vector must outlive it.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size.h, size.v, 32, size.h * 4,
                                                         SDL_PIXELFORMAT_RGB888);
  if (screen && frame) {
    SDL_BlitSurface(frame, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  // Only the frame's surface is freed; the window owns the other.
  SDL_FreeSurface(frame);
}
