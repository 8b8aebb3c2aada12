// Viewports: the view volume of a projection, against which bounds are culled and lines clipped.
#pragma once

#include "modeller/clipping.h"
#include "render/projections.h"

// The view volume of a projection.
struct viewport_type {
  projection_kind_type kind;  // the mapping kind of its projection: always perspective
  pyramid_type pyramid;       // apex at the eye, corners at depth 1 (x right, y forward, z up)
  pyramid_type clip_pyramid;  // a copy of pyramid
};

// The viewport of the picture being drawn; null until a picture's viewing is set up.
extern viewport_type* current_viewport_ptr;

// Frees the current viewport and clears the pointer.
void Init_viewports();

// The view volume of a projection: the image-plane rectangle at depth 1 that maps onto its screen box,
// widened by a quarter pixel on each side.
viewport_type* New_viewport(projection_type* projection);

// The pyramid from the eye through (-h, 1, -v), (h, 1, -v), (-h, 1, v) and (h, 1, v).
pyramid_type To_view_pyramid(float h, float v);

// Frees the viewport and clears the pointer; a null pointer is left alone.
void Free_viewport(viewport_type** viewport);
