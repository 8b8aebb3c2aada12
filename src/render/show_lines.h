// Clipped drawing of single eye-space points, lines and boxes straight into the current window, without
// depth: by the current projection's mapping kind, against the current viewport and the user clipping planes.
#pragma once

#include "foundation/vector.h"
#include "modeller/clipping.h"

struct point_data_type;

// Sets the current window's drawing colour.
void Set_line_color(color_type color);

// Draws a point in front of the eye (or any point under fisheye and panoramic mappings) on the kept side of
// every user clipping plane, when its pixel lies inside the window; row 0 and column 0 are never drawn.
void Show_point(vector_type p);

// Draws what the view volume keeps of a segment.
void Show_line(line_type line);

// Draws the segment between two points of the working arrays, clipped to the user clipping planes too; an
// end that no clipping moved is drawn at its point's cached pixel, projected on first use.
void Show_b_rep_line(point_data_type* a, point_data_type* b);

// The twelve edges of a box, corner n = 4i + 2j + k being corners[i][j][k].
void Show_bounding_box(vector_type corners[2][2][2]);
