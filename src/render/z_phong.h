// Per-pixel Phong drawing: polygons and lines whose vertices carry the shading point, normal, texture and
// texture axes are interpolated across and shaded at every visible pixel with Shade_point or
// Shade_edge_point. Neither drawer looks at the window's z hardware or the z mode.
#pragma once

#include "render/z_vertices.h"

// Scans the edge table End_z_polygon built, shading every visible pixel, and empties it.
void Phong_z_polygon();

// Draws and consumes the chain z_line_list.
void Phong_z_line();

// One segment under not_parity.
void Phong_shade_not_parity_line(z_vertex_type* a, z_vertex_type* b);

// Draw and consume the pending point set or line chain as Draw_z_points and Phong_z_line do.
void Phong_z_points();
void Phong_z_thick_line(float width);
