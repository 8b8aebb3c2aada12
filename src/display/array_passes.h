// The vertex-array renderer's entry points and its layer, transparent, toolbar and picking passes: least
// versions that draw nothing and record each call (drawing_calls.h); FillSurfaceArrays marks the surface's
// arrays filled, so they are filled once. And the GL state changes of a hidden-line or shaded picture, which
// do nothing without a current context.
#pragma once

#include <cstdint>

#include "foundation/transform.h"

struct surface_type;
struct trans_stack_type;
struct object_attributes_type;
struct view_object_inst_type;
enum visibility_type : int32_t;

// Arrays and drawing of one surface.
void FillSurfaceArrays(surface_type* surface, trans_type object_trans);
void DrawSurface(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                 bool back);
void DrawSilhouette(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                    bool software, bool edges, bool silhouettes);
void EnablePolygonOffset();
void DisablePolygonOffset();

// Lights and materials of the array renderer.
void setLights();
bool castShadow();
bool HasTwoMaterials(const object_attributes_type& attributes);
bool HasTwoMaterialsNoTextures(const object_attributes_type& attributes);

// Layered objects, transparent surfaces and the toolbar.
void AddUnderlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);
void AddOverlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);
void DrawOverlayObjects();
void DrawUnderlayObjects();
void DrawOverlayObjectsTransparent();
void ResetOverlayObjects();
void ResetUnderlayObjects();
void DrawSurfaceTranparent();
void DrawToolbar();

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
