// The z-buffer surface shaders of shaded pictures: one surface's colours (or, for pixel shading, its
// per-pixel inputs) computed in world coordinates, its faces, else edges, else vertices fed to the z
// pipeline. With clip the pipeline clips eye-space positions; without, it receives projected ones. The
// transformation stack's top maps the object into eye space; it is left as found.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"
#include "render/render_modes.h"

struct surface_type;
struct trans_stack_type;
struct vertex_type;

// The colour of edge lines (the object's) and of pseudo edges (half of it for subtle outlines).
extern color_type edge_color;
extern color_type pseudo_edge_color;

// Sets both edge colours from the current attributes and the outline kind.
void Set_edge_colors(outline_kind_type outline);

void Flat_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Gouraud_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Phong_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);

// Feeds one vertex with its per-pixel inputs: for smooth shading the candidate normal facing against facing,
// the texture, axes and saved world position; at the point's eye-space (or projected) position.
void Phong_z_vertex(vertex_type* vertex, surface_shading_type shading, vector_type facing);
void Phong_z_visible_vertex(vertex_type* vertex, surface_shading_type shading, vector_type facing);
