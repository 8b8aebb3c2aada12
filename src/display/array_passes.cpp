// Least versions of the vertex-array renderer's entry points and passes: they record their calls.
#include "display/array_passes.h"

#include "display/drawing_calls.h"
#include "modeller/b_rep.h"

void FillSurfaceArrays(surface_type* surface, trans_type) {
  surface->vertex_arrays.filled = surface->index_arrays.filled = true;
  Record_drawing_call("FillSurfaceArrays", surface, 0);
}

void DrawSurface(surface_type* surface, trans_stack_type*, const object_attributes_type&, bool back) {
  Record_drawing_call("DrawSurface", surface, back);
}

void DrawSilhouette(surface_type* surface, trans_stack_type*, const object_attributes_type&, bool software, bool,
                    bool) {
  Record_drawing_call("DrawSilhouette", surface, software);
}

bool castShadow() { return false; }
bool HasTwoMaterials(const object_attributes_type&) { return false; }
bool HasTwoMaterialsNoTextures(const object_attributes_type&) { return false; }

void AddUnderlayObject(surface_type* surface, trans_stack_type*, const object_attributes_type&) {
  Record_drawing_call("AddUnderlayObject", surface, 0);
}

void AddOverlayObject(surface_type* surface, trans_stack_type*, const object_attributes_type&) {
  Record_drawing_call("AddOverlayObject", surface, 0);
}

void PushNameID(int32_t id) { Record_drawing_call("PushNameID", nullptr, id); }

void ProcessPicking_shape(view_object_inst_type* root, visibility_type, const trans_type*) {
  Record_drawing_call("ProcessPicking_shape", root, 0);
}

void EnablePolygonOffset() { Record_drawing_call("EnablePolygonOffset", nullptr, 0); }
void DisablePolygonOffset() { Record_drawing_call("DisablePolygonOffset", nullptr, 0); }
void setLights() { Record_drawing_call("setLights", nullptr, 0); }
void DrawOverlayObjects() { Record_drawing_call("DrawOverlayObjects", nullptr, 0); }
void DrawUnderlayObjects() { Record_drawing_call("DrawUnderlayObjects", nullptr, 0); }
void DrawOverlayObjectsTransparent() { Record_drawing_call("DrawOverlayObjectsTransparent", nullptr, 0); }
void ResetOverlayObjects() { Record_drawing_call("ResetOverlayObjects", nullptr, 0); }
void ResetUnderlayObjects() { Record_drawing_call("ResetUnderlayObjects", nullptr, 0); }
void DrawSurfaceTranparent() { Record_drawing_call("DrawSurfaceTranparent", nullptr, 0); }
void DrawToolbar() { Record_drawing_call("DrawToolbar", nullptr, 0); }
void PopNameID() { Record_drawing_call("PopNameID", nullptr, 0); }
void ProcessPicking_overlay() { Record_drawing_call("ProcessPicking_overlay", nullptr, 0); }
void ProcessPicking_underlay() { Record_drawing_call("ProcessPicking_underlay", nullptr, 0); }
void ResetGlobalPickingVars() { Record_drawing_call("ResetGlobalPickingVars", nullptr, 0); }
