// Picking on the OpenGL path: a selection pass draws the scene, or one layer queue, again through a pick
// matrix of 4 x 4 pixels around the mouse with every selectable object under its selection id as a
// selection name, and the hit nearest to the eye gives the result. The requests, id lists and results are
// the render state's picking variables. Engine thread only; a GL context must be current.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/transform.h"

struct PickingObjects;
struct view_object_inst_type;
enum visibility_type : int32_t;

// The selection-buffer size in words.
constexpr int kSelectionBufferWords = 1024;

// The three passes: the scene (drawn from root, partially visible, under the unit transformation whatever
// is given), the overlay queue and the underlay queue; results in the shape, overlay and underlay variables.
void ProcessPicking_shape(view_object_inst_type* root, visibility_type visibility, const trans_type* trans);
void ProcessPicking_overlay();
void ProcessPicking_underlay();

// In a selection pass, ends the hits of one layer: any hit of the layers drawn after it covers them.
void Next_pick_layer();

// Pushes id as a selection name (1 as 5001); pops the top name.
void PushNameID(int32_t id);
void PopNameID();

// Clears the three requests and empties the three id lists.
void ResetGlobalPickingVars();

// Reads the hit records of a selection pass that returned hits: the record with the smallest minimum depth
// (the first of equal ones), whose names, outermost first, each replace *id when listed. A negative hit
// count leaves both results alone; otherwise *id starts at -1 and *depth becomes the hit's minimum / 2^32.
void Pick_hit(std::span<const uint32_t> buffer, int32_t hits, const PickingObjects& listed, int32_t* id,
              float* depth);
