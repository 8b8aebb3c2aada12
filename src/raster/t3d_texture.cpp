// The software rasteriser's textures.
#include "raster/t3d_texture.h"

#include "render/video_settings.h"
#include "render/z_texture.h"
#include "raster/t3d_3d.h"
#include "raster/t3d_backend.h"
#include "raster/t3d_pixels.h"
#include "raster/t3d_polygon.h"
#include "raster/t3d_triangle.h"
#include "host/images.h"
#include "render/materials.h"
#include "render/z_texels.h"

namespace {

// A texel times a colour: each channel's low byte of trunc(texel * colour).
template <class P>
typename P::element Modulated(texel_type t, float r, float g, float b) {
  return P::Bytes(Channel_byte(r, t.r), Channel_byte(g, t.g), Channel_byte(b, t.b));
}

// Pixels of texels times the list colour, or times the interpolated colour that follows the texel
// coordinates when per_vertex is set. Transparent shading keeps only texels of alpha 128 and more.
template <class P, bool transparent, bool per_vertex>
struct texture_shade_type {
  const image_type* image;  // the image drawn
  color_type color;         // the list colour
  void operator()(typename P::element* pixel, uint32_t* entry, uint32_t depth, const float* q) const {
    texel_type t = Texel(*image, q[0], q[1]);
    if (transparent && t.a < 128) return;
    *entry = depth;
    *pixel = per_vertex ? Modulated<P>(t, q[2], q[3], q[4]) : Modulated<P>(t, color.red, color.green, color.blue);
  }
};

template <class P>
void Draw_untextured_polygon() {
  if constexpr (P::depth == 8) Draw_t3d_3d_polygon8();
  else if constexpr (P::depth == 16) Draw_t3d_3d_polygon16();
  else Draw_t3d_3d_polygon24();
}

template <class P, bool transparent>
void Draw_textured_polygon() {
  static z_triangle_type triangles{};
  const image_type* image = Texture_image(current_window_ptr->current_texture);
  if (!image) return Draw_untextured_polygon<P>();
  t3d_target_type<P> target = T3d_target<P>(current_window_ptr);
  t3d_texel_scale_type scale = {float(image->max_h), float(image->max_v)};
  Draw_t3d_pending_polygon(&triangles, [&](z_vertex_type* const* vertices, z_vertex_list_kind_type kind,
                                           const color_type& color) {
    if (kind == gouraud_z_list) {
      texture_shade_type<P, transparent, true> shade{image, color};
      Fill_t3d_triangle<P, t3d_values_type::texture_color>(target, vertices, scale, shade);
    } else {
      texture_shade_type<P, transparent, false> shade{image, color};
      Fill_t3d_triangle<P, t3d_values_type::texture>(target, vertices, scale, shade);
    }
  });
}

}  // namespace

void Set_t3d_material(material_type* material, bool) {
  backend_window* window = current_window_ptr;
  z_texture_type* texture = material ? material->texture : nullptr;
  if (texture && !texture->complete) texture = nullptr;
  if (texture && texture == window->current_texture) return;
  if (texture) texture->transparent = texture->image && texture->image->HaveAlpha();
  if (texture) texture->AddRef();
  z_texture_type* released = window->current_texture;
  window->current_texture = texture;
  Install3DPolygonFunctions(window);
  // Last: the window's reference may be the last one, and the texture's end lets go of it again.
  if (released) released->Release();
}

void Delete_t3d_texture(z_texture_type* texture) {
  if (current_window_ptr && current_window_ptr->current_texture == texture) backend.Set_material(nullptr, false);
}

void Draw_t3d_3d_textured_polygon8() { Draw_textured_polygon<t3d_pixel8, false>(); }
void Draw_t3d_3d_textured_polygon16() { Draw_textured_polygon<t3d_pixel16, false>(); }
void Draw_t3d_3d_textured_polygon24() { Draw_textured_polygon<t3d_pixel32, false>(); }
void Draw_t3d_3d_transparent_textured_polygon8() { Draw_textured_polygon<t3d_pixel8, true>(); }
void Draw_t3d_3d_transparent_textured_polygon16() { Draw_textured_polygon<t3d_pixel16, true>(); }
void Draw_t3d_3d_transparent_textured_polygon24() { Draw_textured_polygon<t3d_pixel32, true>(); }
