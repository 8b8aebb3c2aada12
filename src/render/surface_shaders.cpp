// Least software surface renderers: they record their calls.
#include "render/surface_shaders.h"

#include "display/drawing_calls.h"

void Pointplot_z_surface(surface_type* surface, trans_stack_type*, bool clip) {
  Record_drawing_call("Pointplot_z_surface", surface, clip);
}

void Wireframe_z_surface(surface_type* surface, edge_orientation_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Wireframe_z_surface", surface, clip);
}

void Silhouette_z_surface(surface_type* surface, edge_orientation_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Silhouette_z_surface", surface, clip);
}

void Outline_z_surface(surface_type* surface, const object_attributes_type&, edge_orientation_type,
                       outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Outline_z_surface", surface, clip);
}

void Flat_shade_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Flat_shade_surface", surface, clip);
}

void Gouraud_shade_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Gouraud_shade_surface", surface, clip);
}

void Phong_shade_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Phong_shade_surface", surface, clip);
}

void Flat_hide_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Flat_hide_surface", surface, clip);
}

void Gouraud_hide_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Gouraud_hide_surface", surface, clip);
}

void Phong_hide_surface(surface_type* surface, outline_kind_type, trans_stack_type*, bool clip) {
  Record_drawing_call("Phong_hide_surface", surface, clip);
}
