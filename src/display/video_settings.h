// The video layer's settings that the engine start-up reads and the standard options write.
#pragma once

#include <cstdint>
#include <string>

struct backend_window;

// The current display window; null when none is open.
extern backend_window* current_window_ptr;

// The default picture width and height in pixels; the options -width and -height set them.
extern int32_t g_h_size;
extern int32_t g_v_size;

// Each window times its shown frames and reports the rate when it closes: the option -bench.
extern bool g_benchmark;

// Showing this many frames ends the run; 0 is no limit: the option -frames.
extern int32_t g_num_frames;

// The rasteriser that opening a window asks for by name; empty when none is forced.
extern std::string g_strForcedRenderer;

// No window, no sizes, no benchmark, no frame limit, no forced rasteriser.
void Init_video_settings();

// Whether the current window's last backend projection is perspective.
bool is_projection_perspective();
