// Depth-tested points and edge lines of a surface: through the z pipeline, so that nearer surfaces hide
// them, edge-shaded when the object has an edge shader, in eye space with clipping or at projected positions
// without it. The transformation stack's top maps the object into eye space; it is left as found.
#pragma once

#include "foundation/transform.h"
#include "render/attributes.h"
#include "render/render_modes.h"

struct surface_type;
struct trans_stack_type;
struct vertex_type;

// One line between the points of two vertices of the current surface, at their eye-space positions (clipping
// on) or their projected positions (Render_visible_*); in the current z colour, or edge-shaded by the
// object's shading when it has an edge shader. Thick lines (silhouettes) too: in the shading colour they would
// vanish into the faces.
void Render_line(vertex_type* a, vertex_type* b);
void Render_visible_line(vertex_type* a, vertex_type* b);
void Render_thick_line(vertex_type* a, vertex_type* b, float width);
void Render_visible_thick_line(vertex_type* a, vertex_type* b, float width);

// The surface drawers; with clip the z pipeline clips eye-space positions, without it receives projections.
void Pointplot_z_surface(surface_type* surface, trans_stack_type* stack, bool clip);
void Wireframe_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                         bool clip);
void Outline_z_surface(surface_type* surface, object_attributes_type attributes, edge_orientation_type orientation,
                       outline_kind_type outline, trans_stack_type* stack, bool clip);

// Collects the surface's silhouette and front hard edges into its EdgeArray. On a backend without vertex
// arrays it then draws what it collected through the z pipeline and resets the array.
void Silhouette_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                          bool clip);

// Transform or project only the points an outline or a silhouette line can end at.
void Transform_outline_points(surface_type* surface, trans_type t);
void Project_outline_points(surface_type* surface);
void Transform_silhouette_points(surface_type* surface, trans_type t);
void Project_silhouette_points(surface_type* surface);
