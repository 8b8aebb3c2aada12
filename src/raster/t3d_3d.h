// The software rasteriser's depth-tested 3-D drawing of the z pipeline's pending primitives: the flat and
// Gouraud polygon fillers and the lines (the textured fillers are in t3d_texture.h). Each consumes what it
// draws and returns the lists to the pools.
#pragma once

// Slot 24 without a texture: fill the pending polygon in the list colour, or in the vertex colours of a
// colour-per-vertex list, per pixel depth (24 also serves 32).
void Draw_t3d_3d_polygon8();
void Draw_t3d_3d_polygon16();
void Draw_t3d_3d_polygon24();

// Slot 25: draw the pending lines with the depth test, per pixel depth.
void Draw_t3d_3d_line8();
void Draw_t3d_3d_line16();
void Draw_t3d_3d_line24();
