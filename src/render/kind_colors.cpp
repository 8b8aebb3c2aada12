// The default colours of the primitive kinds.
#include "render/kind_colors.h"

#include <initializer_list>

// Holds a default colour for each primitive kind as a plain global, and puts them all to black in
// one call.
color_type sphere_color, cylinder_color, cone_color, paraboloid_color, hyperboloid1_color, hyperboloid2_color,
    plane_color, disk_color, ring_color, triangle_color, parallelogram_color, polygon_color, torus_color,
    block_color, shaded_triangle_color, shaded_polygon_color, mesh_color, blob_color, point_color, line_color,
    volume_color;

void Init_kind_colors() {
  // The loop goes through pointers so that it writes the globals themselves. A colour added to the
  // definitions needs an entry here too, or this call leaves it unchanged.
  for (color_type* c : {&sphere_color, &cylinder_color, &cone_color, &paraboloid_color, &hyperboloid1_color,
                        &hyperboloid2_color, &plane_color, &disk_color, &ring_color, &triangle_color,
                        &parallelogram_color, &polygon_color, &torus_color, &block_color, &shaded_triangle_color,
                        &shaded_polygon_color, &mesh_color, &blob_color, &point_color, &line_color,
                        &volume_color}) {
    *c = black_color;
  }
}
