// The vertex-array path of the render traversal: a surface's fill and edges through OpenGL, the overlay and
// underlay passes before the main walk, the translucent, toolbar and overlay passes after it, and the picks
// of the frame. The traversal calls them through its display calls. Engine thread only.
#pragma once

#include "render/attributes.h"

struct surface_type;
struct trans_type;
struct view_object_inst_type;

// The edges of wireframe, hidden-line and shaded-line surfaces, under the traversal's top transformation;
// hidden: the lines of a line picture, drawn in the lines walk.
void Draw_array_edges(surface_type* surface, const object_attributes_type& a, bool hidden);

// Draws a surface by its render mode, filling its arrays first; true for hidden-line and shaded-line
// surfaces, whose lines wait for the lines walk.
bool Draw_array_surface(surface_type* surface, const trans_type& object_trans, const object_attributes_type& a,
                        bool lit);

// The lit overlay and underlay passes, inside the overlay stencil.
void Draw_layer_passes();

// The translucent, toolbar and transparent overlay passes; then the depth test back on and the picking
// and layer queues emptied.
void Draw_after_passes();

// The picks requested for the frame: of the shapes under root, of the overlay and of the underlay.
void Run_picking(view_object_inst_type* root);
