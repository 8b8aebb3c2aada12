// The vertex-array renderer's entry points: its arrays, surface drawing, lights and materials (included
// here), the layer and picking passes as least versions that draw nothing and record each call
// (drawing_calls.h), and the GL state changes of a hidden-line or shaded picture, which do nothing without a
// current context.
#pragma once

#include <cstdint>

#include "display/array_lights.h"
#include "display/surface_drawing.h"
#include "display/vertex_arrays.h"
#include "foundation/transform.h"

struct surface_type;
struct trans_stack_type;
struct object_attributes_type;
struct view_object_inst_type;
enum visibility_type : int32_t;

// Layered objects.
void AddUnderlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);
void AddOverlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);
void DrawOverlayObjects();
void DrawUnderlayObjects();
void DrawOverlayObjectsTransparent();
void ResetOverlayObjects();
void ResetUnderlayObjects();

// Picking.
void PushNameID(int32_t id);
void PopNameID();
void ProcessPicking_shape(view_object_inst_type* root, visibility_type visibility, const trans_type* trans);
void ProcessPicking_overlay();
void ProcessPicking_underlay();
void ResetGlobalPickingVars();

// GL state of a picture: the overlay stencil (clear, enable, always write 1), the mask of the main pass
// (clear depth, draw where no overlay is), the end of the masked passes (stencil and depth tests off), the
// depth test back on, and fragment programs off.
void Begin_overlay_stencil();
void Mask_overlays();
void End_overlay_stencil();
void Enable_depth_test();
void Disable_fragment_program();
