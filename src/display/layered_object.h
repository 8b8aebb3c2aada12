// Layered objects of the vertex-array renderer: surfaces on a draw layer, queued by the render traversal in
// an underlay (negative layers) and an overlay (positive layers) queue and drawn in passes of their own,
// lowest layer first, with the depth buffer cleared at every change of layer so that a higher layer covers
// a lower one. Queues are filled while a frame is collected and emptied at its end; each pass sorts its own
// array and leaves the queue as it was. Engine thread only; a GL context must be current for the passes.
#pragma once

#include <cstdint>

#include "render/attributes.h"
#include "render/queued_surfaces.h"

struct surface_type;
struct trans_stack_type;

// The queues' counts and whether the next addition starts a new list (heads and tails:
// firstUnderlayObject/currentUnderlayObject and firstOverlayObject/currentOverlayObject of the traversal).
extern int32_t numUnderlayObjects, numOverlayObjects;
extern bool isFirstUnderlayObject, isFirstOverlayObject;

// Append a node with the surface, the stack's top transformation and a copy of the attributes.
void AddUnderlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);
void AddOverlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);

// The layer passes: the overlay without its translucent objects, the underlay (translucent ones blended in
// place) followed by a depth clear, and the overlay's translucent objects blended at the end of the frame.
void DrawOverlayObjects();
void DrawUnderlayObjects();
void DrawOverlayObjectsTransparent();

// The selection-pass forms: every object with a selection id under its name, unlit, no depth clears.
void DrawUnderlayObjects_picking();
void DrawOverlayObjects_picking();

// Free every node and mark the queue empty; an empty queue is left alone.
void ResetUnderlayObjects();
void ResetOverlayObjects();

int32_t GetNumUnderlayObjects();
int32_t GetNumOverlayObjects();

// Some overlay object's material has a texture marked transparent.
bool IsOverlayObjectsTransparent();

// qsort order of LayeredObject pointers: ascending draw layer (-1, 0 or +1).
int sortLayeredObjects(const void* a, const void* b);
