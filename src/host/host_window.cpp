// The host's window as the engine sees it.
#include "host/host_window.h"

// Publishes the window pointer shared by the host and engine threads, and settles the window's
// size once within the picture limits.
std::atomic<OVHostWindow*> mainWindow{nullptr};

bool OVIsWindowVisible() { return true; }

bool Picture_size_in_range(int64_t width, int64_t height) {
  // Sides are checked first, so the product stays at most 2^28 and cannot overflow.
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

void OVHostWindow::Fix_size(int32_t width, int32_t height) {
  if (size_fixed_) return;
  size_fixed_ = true;
  // Passing 1 tests one axis alone: 20000 x 600 becomes 640 x 600.
  size_.h = Picture_size_in_range(width, 1) ? width : kDefaultHostWindowSize.h;
  size_.v = Picture_size_in_range(1, height) ? height : kDefaultHostWindowSize.v;
  // 16384 x 16384 passes per axis but has too many pixels, so it becomes 640 x 480.
  if (!Picture_size_in_range(size_.h, size_.v)) size_ = kDefaultHostWindowSize;
  Show();
}

void OVHostWindow::Present_frame(const uint32_t*, int32_t, int32_t, int32_t) {}

// A count, not a flag, lets partial shows nest.
OVPartialShow::OVPartialShow(OVHostWindow* window) : window_(window) {
  if (window_) window_->partial_shows_++;
}

OVPartialShow::~OVPartialShow() {
  if (window_) window_->partial_shows_--;
}
