// The current window's texture in the software z pipeline.
#include "render/z_texels.h"

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "display/z_texture.h"
#include "raster/t3d_texture.h"
#include "host/images.h"

namespace {

const z_texture_type* Shown_texture() {
  const z_texture_type* texture = current_window_ptr ? current_window_ptr->current_texture : nullptr;
  return texture && texture->image ? texture : nullptr;
}

}  // namespace

bool Z_texture_shown() { return Shown_texture() != nullptr; }

bool Z_textured_color(const vector_type& texture, color_type* color) {
  const z_texture_type* shown = Shown_texture();
  if (!shown) return true;
  const image_type& image = shown->image->Effective();
  unsigned char r, g, b, a;
  GetTransparentTexel_NearestWrap(texture.x * float(image.max_h), texture.y * float(image.max_v), &r, &g, &b, &a);
  if (shown->transparent && a < 128) return false;
  *color = {color->red * float(r) / 255.0f, color->green * float(g) / 255.0f, color->blue * float(b) / 255.0f};
  return true;
}
