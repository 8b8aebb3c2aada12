// The pending polygon of the z pipeline as the software rasteriser's fillers take it.
//
// Holes are merged before clipping, as the z-buffer's own polygon path does: clipping and projection work on
// the polygon's list alone, so holes merged afterwards would still be in eye space.
#include "raster/t3d_polygon.h"

#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_holes.h"
#include "render/z_pipeline.h"

void Draw_t3d_pending_polygon(z_triangle_type* triangles, const t3d_triangle_drawer& draw) {
  if (!z_polygon_list) {
    if (z_hole_list) Free_z_vertex_lists(&z_hole_list);
    return;
  }
  Remove_z_holes(z_polygon_list, &z_hole_list);
  if (z_clipping_enabled) Clip_and_project_z_polygon(z_polygon_list, current_viewport_ptr, current_projection_ptr);
  Triangulate_z_polygons(z_polygon_list, triangles);
  z_vertex_list_kind_type kind = z_polygon_list->kind;
  color_type color = z_polygon_list->color;
  for (z_triangle_type* t = triangles; t; t = t->next) {
    if (!t->in_use) continue;
    z_vertex_type* vertices[3] = {t->a, t->b, t->c};
    draw(vertices, kind, color);
  }
  Recycle_z_triangles(triangles);
  Free_z_vertex_lists(&z_polygon_list);
}
