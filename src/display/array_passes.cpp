// Least versions of the vertex-array renderer's layer and picking passes: they record their calls.
#include "display/array_passes.h"

#include "display/drawing_calls.h"
#include "modeller/b_rep.h"

// Passes on the surface pointer with 0 as the number; the transformation stack and attributes are
// ignored, and nothing is drawn or queued here.
void AddUnderlayObject(surface_type* surface, trans_stack_type*, const object_attributes_type&) {
  Record_drawing_call("AddUnderlayObject", surface, 0);
}

void AddOverlayObject(surface_type* surface, trans_stack_type*, const object_attributes_type&) {
  Record_drawing_call("AddOverlayObject", surface, 0);
}

// The id travels as the recorded number, with a null pointer because no object is involved.
void PushNameID(int32_t id) { Record_drawing_call("PushNameID", nullptr, id); }

// The root takes the pointer's place in the record; visibility and transformation are dropped, so
// the record cannot tell calls apart by them.
void ProcessPicking_shape(view_object_inst_type* root, visibility_type, const trans_type*) {
  Record_drawing_call("ProcessPicking_shape", root, 0);
}

// From here down the calls have no arguments, so each passes null and 0 and is told apart by its
// name alone.
void DrawOverlayObjects() { Record_drawing_call("DrawOverlayObjects", nullptr, 0); }
void DrawUnderlayObjects() { Record_drawing_call("DrawUnderlayObjects", nullptr, 0); }
void DrawOverlayObjectsTransparent() { Record_drawing_call("DrawOverlayObjectsTransparent", nullptr, 0); }
void ResetOverlayObjects() { Record_drawing_call("ResetOverlayObjects", nullptr, 0); }
void ResetUnderlayObjects() { Record_drawing_call("ResetUnderlayObjects", nullptr, 0); }
void PopNameID() { Record_drawing_call("PopNameID", nullptr, 0); }
void ProcessPicking_overlay() { Record_drawing_call("ProcessPicking_overlay", nullptr, 0); }
void ProcessPicking_underlay() { Record_drawing_call("ProcessPicking_underlay", nullptr, 0); }
void ResetGlobalPickingVars() { Record_drawing_call("ResetGlobalPickingVars", nullptr, 0); }
