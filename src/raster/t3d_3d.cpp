// The software rasteriser's 3-D drawing. Until the z pipeline hands over polygons and lines there is
// nothing to fill or draw, and no texture has a copy to release.
#include "raster/t3d_3d.h"

void Draw_t3d_3d_polygon8() {}
void Draw_t3d_3d_polygon16() {}
void Draw_t3d_3d_polygon24() {}
void Draw_t3d_3d_textured_polygon8() {}
void Draw_t3d_3d_textured_polygon16() {}
void Draw_t3d_3d_textured_polygon24() {}
void Draw_t3d_3d_transparent_textured_polygon8() {}
void Draw_t3d_3d_transparent_textured_polygon16() {}
void Draw_t3d_3d_transparent_textured_polygon24() {}

void Draw_t3d_3d_line8() {}
void Draw_t3d_3d_line16() {}
void Draw_t3d_3d_line24() {}

void Set_t3d_material(material_type*, bool) {}

void Delete_t3d_texture(z_texture_type*) {}
