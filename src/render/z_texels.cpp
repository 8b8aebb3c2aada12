// The current window's texture in the software z pipeline, and nearest texel lookup.
#include "render/z_texels.h"

#include <algorithm>
#include <cmath>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "render/z_texture.h"
#include "host/images.h"

namespace {

// A texel coordinate brought into the image in one step: above max into (0, max], below 0 into [0, max).
// Not a number, and any coordinate along an axis of one texel, gives 0.
float Wrap(float u, int32_t max) {
  // An axis of one texel has max 0, and fmod by 0 would give a NaN. A NaN passes both comparisons
  // below, so it is caught here before it could reach the integer conversion in Texel.
  if (max <= 0 || std::isnan(u)) return 0;
  float size = float(max);
  if (u > size) {
    u = std::fmod(u, size);
    // A whole multiple of size lands on the far edge, not on 0: with max 3, u = 7.5 gives 1.5
    // while u = 6 gives 3.
    return u > 0 ? u : size;
  }
  if (u < 0) {
    u = std::fmod(u, size) + size;
    // For u = -3 and max 3 the sum is 3 itself, and a tiny negative u can round up to it; both
    // become 0, keeping the result below size.
    return u < size ? u : 0;
  }
  return u;
}

texel_type Current_texel(float u, float v) {
  const image_type* image = current_window_ptr ? Texture_image(current_window_ptr->current_texture) : nullptr;
  return image ? Texel(*image, u, v) : texel_type{0, 0, 0, 255};
}

const z_texture_type* Shown_texture() {
  const z_texture_type* texture = current_window_ptr ? current_window_ptr->current_texture : nullptr;
  return texture && texture->image ? texture : nullptr;
}

}  // namespace

const image_type* Texture_image(const z_texture_type* texture) {
  return texture && texture->image ? &texture->image->Effective() : nullptr;
}

texel_type Texel(const image_type& image, float u, float v) {
  if (!image.pixels) return {0, 0, 0, 255};
  // Wrap leaves w within 0..max, so adding a half and truncating rounds to the nearest index: 1.4
  // gives 1, 1.5 gives 2.
  auto index = [](float w, int32_t max) { return std::clamp(int32_t(std::trunc(w + 0.5f)), 0, max); };
  int64_t row = index(Wrap(v, image.max_v), image.max_v), column = index(Wrap(u, image.max_h), image.max_h);
  // The 64-bit row keeps the product with width from overflowing in a large image.
  int64_t at = row * image.width + column;
  const uint8_t* rgb = image.pixels + at * 3;
  return {rgb[0], rgb[1], rgb[2], image.alpha ? image.alpha[at] : uint8_t(255)};
}

void GetTexel_NearestWrap(float u, float v, unsigned char* r, unsigned char* g, unsigned char* b) {
  texel_type t = Current_texel(u, v);
  *r = t.r, *g = t.g, *b = t.b;
}

void GetTransparentTexel_NearestWrap(float u, float v, unsigned char* r, unsigned char* g, unsigned char* b,
                                     unsigned char* a) {
  texel_type t = Current_texel(u, v);
  *r = t.r, *g = t.g, *b = t.b, *a = t.a;
}

bool Z_texture_shown() { return Shown_texture() != nullptr; }

bool Z_textured_color(const vector_type& texture, color_type* color) {
  const z_texture_type* shown = Shown_texture();
  // Without a texture the answer is true and the colour stays as it is, so an untextured pixel is
  // not mistaken for one left out.
  if (!shown) return true;
  const image_type& image = shown->image->Effective();
  unsigned char r, g, b, a;
  // Scaling by the last index puts 1.0 on the last texel: with max_h 3, x = 0.5 becomes 1.5 and
  // picks column 2.
  GetTransparentTexel_NearestWrap(texture.x * float(image.max_h), texture.y * float(image.max_v), &r, &g, &b, &a);
  // Alpha is a cut-off, not a blend: 127 leaves the pixel out, 128 multiplies it in full. It must
  // be tested before the colour is written.
  if (shown->transparent && a < 128) return false;
  *color = {color->red * float(r) / 255.0f, color->green * float(g) / 255.0f, color->blue * float(b) / 255.0f};
  return true;
}
