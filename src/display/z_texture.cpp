// Textures: none exist until the texture natives make them, so there is nothing to release.
#include "display/z_texture.h"

void z_texture_type::CleanupTextures() {}
