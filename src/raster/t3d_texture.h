// The software rasteriser's textures: the selection of the current window's texture and the textured polygon
// fillers (opaque, or keeping only texels of alpha 128 and more).
//
// A window holds one reference on its current texture. The image drawn is resolved at every use: the
// texture's image, or the decoded image of the download it stands for. A texture still loading counts as no
// texture until a later selection finds it complete.
#pragma once

#include <cstdint>

struct material_type;
class z_texture_type;

// Slot 29: makes the material's complete texture the current window's texture (nothing when it already is),
// or lets go of the current one when there is no such texture; then reinstalls slot 24. The flag is not used.
void Set_t3d_material(material_type* material, bool with_lighting);

// Slot 2: a window whose current texture is being deleted lets go of it.
void Delete_t3d_texture(z_texture_type* texture);

// Slot 24 with a texture: fill the pending polygon with texels times the list or vertex colour, per pixel
// depth (24 also serves 32). The transparent fillers draw only texels whose alpha is 128 or more. Without a
// texture image they fill as the untextured fillers do.
void Draw_t3d_3d_textured_polygon8();
void Draw_t3d_3d_textured_polygon16();
void Draw_t3d_3d_textured_polygon24();
void Draw_t3d_3d_transparent_textured_polygon8();
void Draw_t3d_3d_transparent_textured_polygon16();
void Draw_t3d_3d_transparent_textured_polygon24();
