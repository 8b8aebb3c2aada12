// Depth slices of an OpenGL picture whose scene reaches much further than its nearest object: the depth buffer
// keeps its precision over a limited ratio of far to near bound, so such a scene is drawn slice by slice, from
// the farthest to the nearest, each with its own bounds and a cleared depth buffer. What lies in a nearer slice
// covers what lies in a farther one. Engine thread only.
#pragma once

#include "render/backend.h"

// Narrows the frame's projection to its farthest slice, and keeps the nearer bound for the slices after it.
// A projection that needs no slices (or cannot have them: projected points, orthographic views) is left alone.
void Start_depth_slices(backend_projection* projection);

// Ends the slice just drawn (its translucent surfaces are drawn now) and starts the next nearer one: its bounds
// and a cleared depth buffer. False when the slice was the last; the farthest slice's bounds are then back for
// the passes after the scene.
bool Next_depth_slice();

// The projection with the frame's whole depth range, from the nearest slice's near bound.
backend_projection Whole_depth_range(backend_projection projection);
