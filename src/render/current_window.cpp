// The current video window.
#include "render/current_window.h"

#include "foundation/exit.h"
#include "host/host_window.h"
#include "platform/microseconds.h"
#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"

namespace {

// Times a frame of the current window for the -bench report.
void Time_frame(backend_window* window) {
  double seconds = double(Microseconds() / 1000) / 1000.0;
  // Zero stands for no frame timed yet, so just the first timed frame sets the start, while the
  // end time and the count move on with each one.
  if (window->first_frame_time == 0) window->first_frame_time = seconds;
  window->last_frame_time = seconds;
  window->frames_shown++;
}

}  // namespace

// Ids start at 1, which leaves 0 free to mean that no window is current.
int32_t Get_video_window() { return current_window_ptr ? current_window_ptr->id : 0; }

int32_t GetNumWindows() { return window_number; }

void Set_double_buffer(bool flag) {
  double_buffer = flag;
  backend.Set_double_buffer(flag);
}

void Set_persistent_display(bool flag) {
  persistent_display = flag;
  backend.Set_persistent_display(flag);
}

void Set_video_dither(bool flag) {
  dithering = flag;
  backend.Set_dither(flag);
}

void Set_dynamic_color_selection() {
  dynamic_color_selection = true;
  backend.Set_dynamic_color_selection();
}

void Set_normal_color_selection() {
  dynamic_color_selection = false;
  backend.Set_normal_color_selection();
}

void Show_video_window() {
  // The backend is called before the null test, so it gets the call even when no window is
  // current.
  backend.Show_window();
  backend_window* window = current_window_ptr;
  // A partial picture is shown but neither timed nor counted, so -bench and -frames see complete
  // frames only.
  if (!window || window->host_window->Showing_partial_picture()) return;
  if (g_benchmark) Time_frame(window);
  // A g_num_frames of 0 means no limit, and the short circuit then leaves the counter alone. With
  // 3, the third complete frame ends the run.
  if (g_num_frames != 0 && ++g_frames_shown == g_num_frames) OVExit(0);
}

void Update_video_window() { backend.Update_window(); }

OVHostWindow* get_current_window_hwnd() { return current_window_ptr ? current_window_ptr->host_window : nullptr; }

int32_t get_current_window_width() { return current_window_ptr ? current_window_ptr->width : g_h_size; }

int32_t get_current_window_height() { return current_window_ptr ? current_window_ptr->height : g_v_size; }

int32_t Get_video_window_by_hwnd(const OVHostWindow* host) {
  // Window_number is itself a valid id, hence the inclusive bound. Entries can be null, so they
  // are tested before use.
  for (int32_t id = 1; id <= window_number; id++) {
    if (window_ptr_array[id] && window_ptr_array[id]->host_window == host) return id;
  }
  return -1;
}

void Convert_global_to_local(int32_t, int32_t*, int32_t*) {}

window_attribute_slots* Window_attribute_slots(int32_t window_id) {
  // The id indexes the table directly, with no range test, so the caller must pass one that lies
  // inside it.
  backend_window* window = window_ptr_array[window_id];
  return window ? &window->attribute_data : nullptr;
}
