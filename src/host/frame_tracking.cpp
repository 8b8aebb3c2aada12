// The frame state.
#include "host/frame_tracking.h"

#include "host/device_host.h"
#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/sound_output.h"
#include "host/window_services.h"

// Times frames per window and keeps one mouse sample and one cursor request for the whole engine.
// End_frame refreshes the sample and the current window's tracker, and the getters return what it
// left, so their sources hold still during a frame. GetCurrentTT picks the tracker for both
// writing and reading, so after a change of window the duration is that of the new window.
TimeTracker s_NullTimeTracker(0);
TTWindowAttributeManager s_WindowTimeTrackerManager;
int32_t s_GlobalMouseX = 0;
int32_t s_GlobalMouseY = 0;
bool s_abMouseButton[3] = {};
int32_t s_NextCursor = 1;
std::string s_strNextStatus;

namespace {

constexpr int32_t kHiddenCursor = 8;

void Sample_mouse() { Get_mouse_state(&s_GlobalMouseX, &s_GlobalMouseY, s_abMouseButton); }

}  // namespace

double Seconds_since_start() { return double(Milliseconds_since_init()) / 1000.0; }

void Init_time_tracker_manager() {
  if (!IWindowAttributeManager::IsRegistered(&s_WindowTimeTrackerManager))
    IWindowAttributeManager::Register(&s_WindowTimeTrackerManager);
}

void Init_frame_state() {
  Sample_mouse();
  s_NextCursor = 1;
  // Replaces the start of 0 from the definition, so the first duration without a window counts
  // from this call.
  s_NullTimeTracker = TimeTracker(Seconds_since_start());
}

void End_frame() {
  Set_actual_cursor(s_NextCursor);
  TimeTracker& tracker = *GetCurrentTT();
  double now = Seconds_since_start();
  // The subtraction is done in double and only the small result is narrowed: near 100000 seconds,
  // float steps are about 0.008, too coarse for a 0.016 frame.
  tracker.last_duration = float(now - tracker.frame_start);
  tracker.frame_start = now;
  End_frame_events();
  Sample_mouse();
  SoundUpdate();
}

TimeTracker* GetCurrentTT() {
  int32_t window = Window_services().current_window();
  const IWindowAttributeManager& manager = s_WindowTimeTrackerManager;
  IWindowAttributeData* data = window >= 1 && IWindowAttributeManager::IsRegistered(&manager)
                                   ? IWindowAttributeManager::GetWindowAttributeData(window, manager.ClientID())
                                   : nullptr;
  return data ? static_cast<TimeTracker*>(data) : &s_NullTimeTracker;
}

void Get_frame_duration(float* seconds) { *seconds = GetCurrentTT()->last_duration; }

void Get_mouse(float* x, float* y) { Global_to_local_mouse(s_GlobalMouseX, s_GlobalMouseY, x, y); }

bool Mouse_down(int32_t button) { return button >= 1 && button <= 3 && s_abMouseButton[button - 1]; }

void Set_cursor(int32_t shape) {
  bool known = shape >= 1 && shape <= 9;
  s_NextCursor = known ? shape : 1;
  // Showing comes first so that any request undoes an earlier hide; an unknown shape stops after
  // this.
  Device_host().ShowCursor();
  if (!known) return;
  if (shape == kHiddenCursor)
    Device_host().HideCursor();
  else
    Device_host().SetThemeCursor(shape);
}

void Set_status(const std::string& text) { s_strNextStatus = text; }
