// The software rasteriser's flat and Gouraud polygon fillers, one per pixel format.
#include "raster/t3d_3d.h"

#include "render/video_settings.h"
#include "raster/t3d_pixels.h"
#include "raster/t3d_polygon.h"
#include "raster/t3d_triangle.h"

namespace {

// Every pixel in one value.
template <class P>
struct flat_shade_type {
  // Converted once per polygon, so the call for each pixel only stores it.
  typename P::element value;  // the list colour's pixel value
  void operator()(typename P::element* pixel, uint32_t* entry, uint32_t depth, const float*) const {
    *entry = depth;
    *pixel = value;
  }
};

// Every pixel in its interpolated colour.
template <class P>
struct gouraud_shade_type {
  void operator()(typename P::element* pixel, uint32_t* entry, uint32_t depth, const float* rgb) const {
    *entry = depth;
    *pixel = P::Value(rgb[0], rgb[1], rgb[2]);
  }
};

template <class P>
void Draw_polygon() {
  // Static, so each pixel format has its own and its contents last from call to call.
  static z_triangle_type triangles{};
  // Taken at each call, so the fill goes to the window that is current when the polygon is drawn.
  t3d_target_type<P> target = T3d_target<P>(current_window_ptr);
  Draw_t3d_pending_polygon(&triangles, [&](z_vertex_type* const* vertices, z_vertex_list_kind_type kind,
                                           const color_type& color) {
    // Gouraud lists carry their colours in the vertices, so red, green and blue are interpolated
    // too; for any other kind the filler is asked for depth alone, and the flat shade ignores its
    // last argument.
    if (kind == gouraud_z_list) {
      gouraud_shade_type<P> shade;
      Fill_t3d_triangle<P, t3d_values_type::color>(target, vertices, {0, 0}, shade);
    } else {
      flat_shade_type<P> shade{P::Value(color.red, color.green, color.blue)};
      Fill_t3d_triangle<P, t3d_values_type::depth>(target, vertices, {0, 0}, shade);
    }
  });
}

}  // namespace

void Draw_t3d_3d_polygon8() { Draw_polygon<t3d_pixel8>(); }
void Draw_t3d_3d_polygon16() { Draw_polygon<t3d_pixel16>(); }
void Draw_t3d_3d_polygon24() { Draw_polygon<t3d_pixel32>(); }
