// Textures: reference counts of their holders; no backend copies exist yet, so there is nothing to release.
#include "display/z_texture.h"

void z_texture_type::AddRef() { references++; }

void z_texture_type::Release() { references--; }

void z_texture_type::CleanupTextures() {}

void z_texture_type::UpdateTextures() {}
