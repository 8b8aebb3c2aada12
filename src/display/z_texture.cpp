// Reference counts of textures.
#include "display/z_texture.h"

void z_texture_type::AddRef() { references++; }

void z_texture_type::Release() { references--; }
