// The texture of the current window as the software z pipeline shows it: the scan converters multiply the
// colour of a textured polygon's pixel by the texel at its texture coordinates (nearest texel, wrapped, as
// the software rasteriser's textured fillers pick it). The texture is the one the backend's material slot
// selected for the surface being drawn.
#pragma once

#include "foundation/vector.h"

// Whether the current window has a texture to show.
bool Z_texture_shown();

// Multiplies the colour by the texel at texture coordinates (u, v) (0..1 across the image); false, and the
// colour unchanged, for a texel that a translucent texture leaves out (alpha below 128).
bool Z_textured_color(const vector_type& texture, color_type* color);
