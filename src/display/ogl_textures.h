// The OpenGL side of textures: the texture object of a material's texture, made on first use in the
// context, rescaled to powers of two within the maximum size, uploaded again while its image loads; and
// backend slots 2 and 29.
#pragma once

#include <cstdint>

class image_type;
struct material_type;
class z_texture_type;

// A texture side: a side that is not a power of two, or above max_size (0: no maximum), becomes the next
// power of two (1 stays 1), halved while it exceeds max_size.
int64_t Ogl_texture_side(int64_t side, int64_t max_size);

// Slot 29: makes the material's complete texture the window's current texture, creating or refreshing its
// texture object; anything else releases the window's texture.
void Set_ogl_material(material_type* material, bool lit);

// Slot 2: deletes the texture's texture object, then the window lets go of it (perhaps ending it).
void Delete_ogl_texture(z_texture_type* texture);

// The context is going, and every texture object it made with it: each texture forgets its name, so that
// the next context makes its own.
void Forget_ogl_texture_names();

// Scales source's pixels (and alpha) into destination's size.
void Rescale_image(image_type* destination, const image_type* source);
