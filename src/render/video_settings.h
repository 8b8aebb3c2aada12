// The video layer's globals: the window table, the current window, the defaults for new windows, the screen
// and the software rasteriser's pixel depth; the settings that the standard options write come with it.
#pragma once

#include <cstdint>

#include "host/standard_options.h"
#include "render/backend.h"

struct backend_window;

// Window ids run 1..kMaxVideoWindows; entry 0 of the table is never used.
constexpr int32_t kMaxVideoWindows = 64;

// The open windows by id; a closed window leaves its entry empty (ids are never reused).
extern backend_window* window_ptr_array[kMaxVideoWindows + 1];

// How many ids were handed out since Init_video.
extern int32_t window_number;

// The current display window; null when none is current.
extern backend_window* current_window_ptr;

// The current window's z-hardware flag.
extern bool use_z_hardware;

// The defaults copied into each new window.
extern bool double_buffer;
extern bool persistent_display;
extern bool dithering;
extern bool dynamic_color_selection;

// The platform's screen size in pixels.
extern int32_t h_screen_size;
extern int32_t v_screen_size;
extern pixel_type g_screen_size;

// The software rasteriser's pixel depth (8, 16, 24 or 32; 0 until a window chooses one) and its palette
// switches.
extern int32_t dibDepth;
extern bool useBestDibDepth;
extern bool useDibPalette;
extern bool usePalette;

// The capabilities of the window last opened or made current.
extern backend_caps g_backend_caps;

// Frames shown since the start, counted while g_num_frames is not 0.
extern int32_t g_frames_shown;

// No window, no sizes, no benchmark, no frame limit, no forced rasteriser.
void Init_video_settings();

// True unless the current window's last projection was orthographic; a window must be current.
bool is_projection_perspective();
