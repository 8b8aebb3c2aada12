// The pending polygon of the z pipeline as the software rasteriser's fillers take it.
//
// With clipping on, the polygon and each hole are clipped and projected one by one before the holes are
// merged: clipping and projection work on the list they are given alone, and the merge needs every ring in
// screen positions.
#include "raster/t3d_polygon.h"

#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_holes.h"
#include "render/z_pipeline.h"

namespace {

// Clips and projects one list of a chain by itself.
void Clip_and_project_alone(z_vertex_list_type* list) {
  z_vertex_list_type* next = list->next;
  list->next = nullptr;
  Clip_and_project_z_polygon(list, current_viewport_ptr, current_projection_ptr);
  list->next = next;
}

// Clips and projects the polygon and each of its holes; a hole that clipping leaves without area is dropped.
void Clip_and_project_with_holes() {
  Clip_and_project_alone(z_polygon_list);
  for (z_vertex_list_type** link = &z_hole_list; *link;) {
    z_vertex_list_type* hole = *link;
    Clip_and_project_alone(hole);
    if (hole->vertex_number >= 3) {
      link = &hole->next;
      continue;
    }
    *link = hole->next;
    hole->next = nullptr;
    Free_z_vertex_list(&hole);
  }
}

}  // namespace

void Draw_t3d_pending_polygon(z_triangle_type* triangles, const t3d_triangle_drawer& draw) {
  if (!z_polygon_list) {
    if (z_hole_list) Free_z_vertex_lists(&z_hole_list);
    return;
  }
  if (z_clipping_enabled) Clip_and_project_with_holes();
  Remove_z_holes(z_polygon_list, &z_hole_list);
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
