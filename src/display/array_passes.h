// The vertex-array renderer's entry points: its arrays, surface drawing, lights and materials, the layer and
// picking passes (included here), and the GL state changes of a hidden-line or shaded picture, which do
// nothing without a current context.
#pragma once

#include <cstdint>

#include "display/array_lights.h"
#include "display/layered_object.h"
#include "display/picking.h"
#include "display/surface_drawing.h"
#include "modeller/vertex_arrays.h"
#include "foundation/transform.h"

// GL state of a picture: the overlay stencil (clear, enable, always write 1), the mask of the main pass
// (clear depth, draw where no overlay is), the end of the masked passes (stencil and depth tests off), the
// depth test back on, and fragment programs off.
void Begin_overlay_stencil();
void Mask_overlays();
void End_overlay_stencil();
void Enable_depth_test();
void Disable_fragment_program();
