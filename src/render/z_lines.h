// Z points and lines: the pending point set and polyline chain drawn with the depth test (points strictly
// nearer, line pixels nearer or equal), lines by a Bresenham walk interpolating depth and, in
// gouraud_z_mode, colour; thick lines as one quadrilateral per segment through the polygon scan converter.
// Each operation consumes its pending list unless the window draws z itself and the backend takes it.
#pragma once

#include "render/z_vertices.h"

// Draws and consumes z_point_list.
void Draw_z_points();

// Draws and consumes the chain z_line_list.
void Draw_z_line();

// Draws the chain z_line_list with segments width pixels to each side, and consumes it.
void Draw_z_thick_line(float width);

// One segment in screen positions from a to b, of the list's kind, in the current z and parity modes.
void Draw_z_segment(z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b);

// The quadrilateral of one thick segment: width to each side and width beyond each capped end (a square of
// side 2 x width around a when the ends share a position and both are capped). An end that clipping made is
// not capped, so the line stops at the clipping boundary. A cap's corners take the depth the segment reaches
// there, so that the quadrilateral's depths along the line are the line's own (a face under it is pushed back by
// only a pixel of its slope).
void Thick_segment_corners(vector_type a, vector_type b, float width, bool cap_a, bool cap_b,
                           vector_type corners[4]);
