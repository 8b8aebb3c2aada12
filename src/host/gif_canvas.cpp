// The GIF decoder's canvas.
#include "host/gif_canvas.h"

#include <algorithm>
#include <cstring>

namespace {
// Composes GIF frames in one RGB buffer with an optional alpha plane beside it. For each further
// frame the caller passes the previous frame's disposal to NewFrame, then draws with DrawImage;
// GetData and GetAlpha copy out the result. The saved copies link the calls: NewFrame stores them
// for one frame and may restore them after a later one.
const unsigned char kWhite[3] = {255, 255, 255};
}

// rgb_ is declared before width_ and height_ and so is initialised first; it must be sized from
// the parameters.
GIFDrawSurface::GIFDrawSurface(int width, int height, const unsigned char* colour, unsigned char alphaBackground)
    : rgb_(size_t(width) * size_t(height) * 3, 0), width_(width), height_(height) {
  SetBackground(colour ? colour : kWhite, alphaBackground);
  NewFrame(2);
}

void GIFDrawSurface::SetBackground(const unsigned char* colour, unsigned char alphaBackground) {
  std::memcpy(background_, colour, 3);
  alpha_background_ = alphaBackground;
  keeps_alpha_ = alphaBackground != 255;
  // Both planes are dropped before the refill, so no alpha of the earlier setting survives. The
  // RGB bytes keep their old colours until the next clear.
  alpha_.clear();
  saved_alpha_.clear();
  if (keeps_alpha_) alpha_.assign(size_t(width_) * size_t(height_), alphaBackground);
}

void GIFDrawSurface::Clear_to_background() {
  for (size_t i = 0; i < rgb_.size(); i += 3) std::memcpy(&rgb_[i], background_, 3);
  // With the saved copy gone, a following disposal 3 clears again unless another value has saved
  // the canvas in between.
  saved_rgb_.clear();
  if (keeps_alpha_) {
    std::fill(alpha_.begin(), alpha_.end(), alpha_background_);
    saved_alpha_.clear();
  }
}

void GIFDrawSurface::NewFrame(int disposal) {
  if (disposal == 2 || (disposal == 3 && saved_rgb_.empty())) {
    Clear_to_background();
  } else if (disposal == 3) {
    rgb_ = saved_rgb_;
    // A copy saved before the canvas kept alpha has no alpha part: the plane stays as it is.
    if (keeps_alpha_ && !saved_alpha_.empty()) alpha_ = saved_alpha_;
  } else {
    // Disposal 1 followed by 3 brings back the canvas as it stood here, without the frame drawn in
    // between.
    saved_rgb_ = rgb_;
    if (keeps_alpha_) saved_alpha_ = alpha_;
  }
}

void GIFDrawSurface::DrawImage(int left, int top, int w, int h, const std::vector<uint8_t>& rgb) {
  Draw(left, top, w, h, rgb, nullptr);
}

void GIFDrawSurface::DrawImage(int left, int top, int w, int h, const std::vector<uint8_t>& rgb,
                               const std::vector<uint8_t>& alpha) {
  Draw(left, top, w, h, rgb, alpha.data());
}

// Frame row k (bottom-up) lands on canvas row height - top - h + k, frame column j on column left + j; rows and
// columns outside the canvas on any side are clipped.
void GIFDrawSurface::Draw(int left, int top, int w, int h, const std::vector<uint8_t>& rgb, const uint8_t* alpha) {
  // With height 10, top 2 and h 3 the first row is 5, so the frame fills canvas rows 5 to 7,
  // counted from the bottom. The 64-bit type keeps extreme offsets from overflowing.
  const int64_t first_row = int64_t(height_) - top - h;
  // With height 10, top 8 and h 3 the first row is -1, so k starts at 1. A frame wholly outside
  // gets an empty range and draws nothing.
  const int64_t k_begin = std::max<int64_t>(0, -first_row);
  const int64_t k_end = std::min<int64_t>(h, int64_t(height_) - first_row);
  const int64_t j_begin = std::max<int64_t>(0, -int64_t(left));
  const int64_t j_end = std::min<int64_t>(w, int64_t(width_) - left);
  for (int64_t k = k_begin; k < k_end; k++) {
    const size_t canvas_row = size_t(first_row + k) * size_t(width_);
    for (int64_t j = j_begin; j < j_end; j++) {
      const size_t from = size_t(k) * size_t(w) + size_t(j);
      // Alpha is a yes-or-no test without blending: 127 skips the pixel, 128 draws it in full.
      if (alpha != nullptr && (alpha[from] & 0x80) == 0) continue;
      const size_t to = canvas_row + size_t(left + j);
      std::memcpy(&rgb_[to * 3], &rgb[from * 3], 3);
      if (keeps_alpha_) alpha_[to] = 255;
    }
  }
}

void GIFDrawSurface::GetData(unsigned char* out) const { std::memcpy(out, rgb_.data(), rgb_.size()); }

void GIFDrawSurface::GetAlpha(unsigned char* out) const {
  if (keeps_alpha_) {
    std::memcpy(out, alpha_.data(), alpha_.size());
  } else {
    std::memset(out, 255, size_t(width_) * size_t(height_));
  }
}
