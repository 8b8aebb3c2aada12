// The stereo settings of a run and the anaglyph of the two eyes' pictures.
#include "render/stereo.h"

#include <algorithm>
#include <utility>

#include "foundation/vector.h"
#include "render/kind_colors.h"
#include "render/render_state.h"

bool g_bUseStereo = false;
float g_StereoEyeSeparation = 0.0f;

namespace {

constexpr color_type kLeftRed = {1, 0, 0};
constexpr color_type kRightCyan = {0, 1, 1};

// The left eye's picture of the frame being drawn, while the right eye's is drawn.
struct left_picture_type {
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top; empty when none is kept
  int32_t width = 0, height = 0;
};
left_picture_type s_LeftPicture;

// One 8-bit channel of the anaglyph, truncated as the window layer truncates a colour.
uint32_t Channel(float left_weight, uint32_t left, float right_weight, uint32_t right) {
  float value = left_weight * float(left) + right_weight * float(right);
  return value >= 255.0f ? 255u : value > 0.0f ? uint32_t(value) : 0u;
}

uint32_t Anaglyph_pixel(const color_type& lc, uint32_t left, const color_type& rc, uint32_t right) {
  return Channel(lc.red, left >> 16 & 0xff, rc.red, right >> 16 & 0xff) << 16 |
         Channel(lc.green, left >> 8 & 0xff, rc.green, right >> 8 & 0xff) << 8 |
         Channel(lc.blue, left & 0xff, rc.blue, right & 0xff);
}

}  // namespace

void Init_stereo_settings() {
  g_bUseStereo = false;
  g_StereoEyeSeparation = 0.0f;
  s_LeftPicture = {};
}

void Anaglyph_colors(color_type* left, color_type* right) {
  bool unbound = left_color == black_color && right_color == black_color;
  *left = unbound ? kLeftRed : left_color;
  *right = unbound ? kRightCyan : right_color;
}

color_type Anaglyph_color(color_type left_seen, color_type right_seen) {
  color_type lc, rc;
  Anaglyph_colors(&lc, &rc);
  return left_seen * lc + right_seen * rc;
}

void Keep_left_eye_picture(std::vector<uint32_t> pixels, int32_t width, int32_t height) {
  s_LeftPicture = {std::move(pixels), width, height};
}

bool Compose_anaglyph(std::vector<uint32_t>* right, int32_t width, int32_t height) {
  left_picture_type left = std::exchange(s_LeftPicture, {});
  if (left.pixels.empty() || left.width != width || left.height != height || left.pixels.size() != right->size())
    return false;
  color_type lc, rc;
  Anaglyph_colors(&lc, &rc);
  std::transform(left.pixels.begin(), left.pixels.end(), right->begin(), right->begin(),
                 [&](uint32_t l, uint32_t r) { return Anaglyph_pixel(lc, l, rc, r); });
  return true;
}
