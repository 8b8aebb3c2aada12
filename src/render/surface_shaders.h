// The software renderers of one surface: depth-tested points and lines, the z-buffer shaders and the
// hidden-line hiders. Least versions that draw nothing and record each call (display/drawing_calls.h,
// subject: the surface, value: the clip flag).
#pragma once

#include "render/render_modes.h"

struct surface_type;
struct trans_stack_type;
struct object_attributes_type;

// Points and edges of a surface, tested against depth.
void Pointplot_z_surface(surface_type* surface, trans_stack_type* stack, bool clip);
void Wireframe_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                         bool clip);
void Silhouette_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                          bool clip);
void Outline_z_surface(surface_type* surface, const object_attributes_type& attributes,
                       edge_orientation_type orientation, outline_kind_type outline, trans_stack_type* stack,
                       bool clip);

// Filled surfaces, by shading.
void Flat_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Gouraud_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Phong_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);

// Hidden-line surfaces, by shading.
void Flat_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Gouraud_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Phong_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
