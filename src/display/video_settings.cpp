// The video layer's settings that the engine start-up reads and the standard options write.
#include "display/video_settings.h"

backend_window* current_window_ptr = nullptr;
int32_t g_h_size = 0;
int32_t g_v_size = 0;
bool g_benchmark = false;
int32_t g_num_frames = 0;
std::string g_strForcedRenderer;

void Init_video_settings() {
  current_window_ptr = nullptr;
  g_h_size = 0;
  g_v_size = 0;
  g_benchmark = false;
  g_num_frames = 0;
  g_strForcedRenderer.clear();
}
