// The software rasteriser's 3-D drawing: polygon fillers, lines and the material they draw with.
#pragma once

struct material_type;
struct z_texture_type;

// Slot 24: fill the pending polygons, plain, textured or with a transparent texture, per pixel depth.
void Draw_t3d_3d_polygon8();
void Draw_t3d_3d_polygon16();
void Draw_t3d_3d_polygon24();
void Draw_t3d_3d_textured_polygon8();
void Draw_t3d_3d_textured_polygon16();
void Draw_t3d_3d_textured_polygon24();
void Draw_t3d_3d_transparent_textured_polygon8();
void Draw_t3d_3d_transparent_textured_polygon16();
void Draw_t3d_3d_transparent_textured_polygon24();

// Slot 25: draw the pending lines with the depth test, per pixel depth.
void Draw_t3d_3d_line8();
void Draw_t3d_3d_line16();
void Draw_t3d_3d_line24();

// Slot 29: selects the material (and its texture) for the following 3-D drawing.
void Set_t3d_material(material_type* material, bool lighting_colors);

// Slot 2: releases the rasteriser's copy of a texture.
void Delete_t3d_texture(z_texture_type* texture);
