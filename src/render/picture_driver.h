// The picture driver and the render state that the interpreter reads and writes around a picture. A
// stand-in for the renderer's driver: it keeps the windows' and buffers' ids and the frame state, records
// every request (render_calls.h) and draws nothing.
#pragma once

#include <cstdint>

#include "render/render_state.h"

// Forgets the windows and buffers opened and the recorded calls.
void Init_picture_driver();

// Rebuilds the projection, viewport and eyes of the current window from the viewing settings.
void Set_window_viewing();

// Selects the window whose id *window_id holds, or opens one and stores its id there (ids from 1).
void Init_window(const char* name, int32_t* window_id);

// Draws one frame of the current picture; opens its z-buffer the first time (*z_buffer 0) and keeps its
// id there. The spare slot and the scan buffer slot are not touched. Applet shaders may run meanwhile.
void Draw_picture(int32_t* z_buffer, int32_t* spare, int32_t* scan_buffer);
