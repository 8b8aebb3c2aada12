// The picture driver: one frame of the current picture, in a fixed order. It resolves the picture's
// attributes into the render state, selects or opens the picture's buffers, brings the view objects and the
// ray-tracing structures up to date, copies the scene's lights, ray traces the picture or draws it once (or
// once per eye), shows the window and ends the frame.
//
// The caller holds g_Lock for the whole of Draw_picture. The window's and buffers' ids live in slots of the
// picture record (0: not opened yet); each frame reuses them.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "render/render_state.h"

struct object_inst_type;

// Forgets the recorded calls (render_calls.h).
void Init_picture_driver();

// Rebuilds the current projection and viewport from window_size and the viewing settings, then the eyes.
void Set_window_viewing();

// Sets the display modes of the window about to be used, then selects the window whose id *window_slot
// holds, or opens one and stores its id there.
void Init_window(const char* name, int32_t* window_slot);

// Draws one frame of the current picture into the current window. A shaded, hidden-line or shaded-line
// picture keeps its z-buffer in *z_buffer_slot and a parity buffer of the same size in *parity_slot; a
// ray-traced one (shaded, facets 0) keeps its scan buffer in *scan_buffer_slot. A line picture with facets 0
// is drawn, not traced. A buffer whose size differs from window_size is resized under the same id.
void Draw_picture(int32_t* z_buffer_slot, int32_t* parity_slot, int32_t* scan_buffer_slot);

// Clears the current window to the background colour and draws the view scene once as seen from eye.
void Render_picture(trans_type eye);

// Adds a light to the light list for every light in the instance list from first or below it, each placed
// by its transformation followed by parent; the brightness is the length of its axes over √3.
void Copy_lights(object_inst_type* first, trans_type parent);
