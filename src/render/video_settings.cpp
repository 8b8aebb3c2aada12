// The video layer's globals.
#include "render/video_settings.h"

#include <cassert>

#include "render/backend_window.h"

// Holds the video layer's shared state and resets part of it for a new run.
backend_window* window_ptr_array[kMaxVideoWindows + 1] = {};
int32_t window_number = 0;
backend_window* current_window_ptr = nullptr;
bool use_z_hardware = false;
bool double_buffer = false;
bool persistent_display = false;
bool dithering = false;
bool dynamic_color_selection = false;
int32_t h_screen_size = 0;
int32_t v_screen_size = 0;
pixel_type g_screen_size = {0, 0};
int32_t dibDepth = 0;
bool useBestDibDepth = false;
bool useDibPalette = false;
bool usePalette = false;
backend_caps g_backend_caps = {};
int32_t g_frames_shown = 0;

// The window table, window_number and the defaults for new windows are left as they are.
void Init_video_settings() {
  current_window_ptr = nullptr;
  g_h_size = 0;
  g_v_size = 0;
  g_benchmark = false;
  g_num_frames = 0;
  g_frames_shown = 0;
  g_strForcedRenderer.clear();
}

// With NDEBUG defined the assert is gone, so the caller must make sure a window is current.
bool is_projection_perspective() {
  assert(current_window_ptr);
  return current_window_ptr->projection.orthographic == 0;
}
