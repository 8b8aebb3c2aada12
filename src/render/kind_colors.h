// The colours that instances of each primitive kind show when their attributes set none. They start black;
// the model natives set each from the applet before they construct an instance of its kind.
#pragma once

#include "foundation/vector.h"

inline constexpr color_type black_color{0.0f, 0.0f, 0.0f};
inline constexpr color_type white_color{1.0f, 1.0f, 1.0f};

extern color_type sphere_color, cylinder_color, cone_color, paraboloid_color, hyperboloid1_color,
    hyperboloid2_color, plane_color, disk_color, ring_color, triangle_color, parallelogram_color, polygon_color,
    torus_color, block_color, shaded_triangle_color, shaded_polygon_color, mesh_color, blob_color, point_color,
    line_color, volume_color;

// Sets every kind's colour to black.
void Init_kind_colors();
