// Surfaces lit by the backend: the scene lights handed to the backend, and the drawing of a surface with
// per-vertex normals in place of computed colours. Taken only when the graphics pipeline's backend-lighting
// flag is set, which needs a backend light limit above the number of scene lights; every backend reports 0.
#pragma once

#include "render/render_modes.h"

struct surface_type;
struct trans_stack_type;

// When the light list changed: clears the backend's lights, adds every scene light in list order, sets
// the ambient light and marks the list unchanged.
void Setup_backend_lighting();

// Draws one surface for backend lighting; no backend reaches it, so it reports an internal error.
void Backend_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip,
                           bool flat);
