// The texture of the current window as the software z pipeline shows it: the scan converters multiply the
// colour of a textured polygon's pixel by the texel at its texture coordinates (nearest texel, wrapped, as
// the software rasteriser's textured fillers pick it). The texture is the one the backend's material slot
// selected for the surface being drawn.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

class image_type;
class z_texture_type;

// One texel.
struct texel_type {
  uint8_t r, g, b;  // colour
  uint8_t a;        // alpha, 255 without an alpha plane
};

// The image a texture draws, or null.
const image_type* Texture_image(const z_texture_type* texture);

// The texel nearest to texel coordinates (u, v): column trunc(u + 0.5) and row trunc(v + 0.5) of the
// coordinates wrapped into the image; black (and opaque) without pixels.
texel_type Texel(const image_type& image, float u, float v);

// The texel of the current window's texture nearest to (u, v), wrapped into the image; black (and opaque)
// without a texture or pixels.
void GetTexel_NearestWrap(float u, float v, unsigned char* r, unsigned char* g, unsigned char* b);
void GetTransparentTexel_NearestWrap(float u, float v, unsigned char* r, unsigned char* g, unsigned char* b,
                                     unsigned char* a);

// Whether the current window has a texture to show.
bool Z_texture_shown();

// Multiplies the colour by the texel at texture coordinates (u, v) (0..1 across the image); false, and the
// colour unchanged, for a texel that a translucent texture leaves out (alpha below 128).
bool Z_textured_color(const vector_type& texture, color_type* color);
