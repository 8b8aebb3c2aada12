// The picture driver and the render state that the interpreter reads and writes around a picture. A
// stand-in for the renderer's driver: it keeps the windows' and buffers' ids and the frame state, records
// every request (render_calls.h) and draws nothing.
#pragma once

#include <cstdint>
#include <string>

// An anim is running: the pictures drawn meanwhile are numbered.
extern bool animating;

// The number of the frame being built and drawn.
extern int32_t frame_number;

// The name of the picture's window, from the applet's "window_name".
extern std::string window_name;

// Starts the picture units of a run: the render state (Init_state_vars), no windows or buffers yet.
void Init_picture_units();

// The render state's start values: not rendering, not animating, frame 1, no window name, the mesh
// settings' defaults, and the starting frame 1 unless the command line chose one.
void Init_state_vars();

// Rebuilds the projection, viewport and eyes of the current window from the viewing settings.
void Set_window_viewing();

// Selects the window whose id *window_id holds, or opens one and stores its id there (ids from 1).
void Init_window(const char* name, int32_t* window_id);

// Draws one frame of the current picture; opens its z-buffer the first time (*z_buffer 0) and keeps its
// id there. The spare slot and the scan buffer slot are not touched. Applet shaders may run meanwhile.
void Draw_picture(int32_t* z_buffer, int32_t* spare, int32_t* scan_buffer);
