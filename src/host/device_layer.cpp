// The device layer over the platform's device host.
#include "host/device_layer.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/device_host.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "host/mac_key_codes.h"
#include "host/script_messages.h"
#include "host/window_services.h"

std::atomic<bool> s_bButton[3];

namespace {

uint64_t s_InitUSeconds = 0;
std::atomic<bool> s_bHasFocus{false};
uint8_t s_MacKeyMap[16] = {};
int32_t s_CurrentCursor = 1;
const void* s_ActiveWin = nullptr;

// The time base, fixed at its first use.
uint32_t s_dwBaseSeconds = 0;
uint64_t s_qwBaseUSeconds = 0;
// Init_devices does not clear this flag, so the time base outlives a restart of the layer.
bool s_bInitialized = false;

// Mac virtual key codes of the modifier keys.
constexpr int32_t kMacShift = 56;
constexpr int32_t kMacCapsLock = 57;
constexpr int32_t kMacOption = 58;
constexpr int32_t kMacControl = 59;

}  // namespace

void Init_devices() {
  // Read before the other start-up steps, so the time they take counts in Milliseconds_since_init.
  s_InitUSeconds = Device_host().Microseconds();
  for (std::atomic<bool>& button : s_bButton) button = false;
  s_bHasFocus = false;
  s_ActiveWin = nullptr;
  s_CurrentCursor = 1;
  Init_event_queue_manager();
  Init_time_tracker_manager();
  Init_event_queues();
  Init_frame_state();
  Window_services().init_display();
}

// The subtraction is unsigned: a device host set after Init_devices must not have a clock that
// reads below s_InitUSeconds, or the result wraps to a huge count. Part milliseconds are dropped.
uint64_t Milliseconds_since_init() { return (Device_host().Microseconds() - s_InitUSeconds) / 1000; }

void Get_seconds(float* seconds) { *seconds = float(double(Milliseconds_since_init()) / 1000.0); }

void OVGetTimeBase(uint32_t* seconds, uint64_t* microseconds) {
  if (!s_bInitialized) {
    s_bInitialized = true;
    // Calendar time minus clock time: at calendar second 1700000000 with the clock at 5000 s the
    // base is 1699995000. Adding a later clock reading gives the calendar time again, so a change
    // of the system's date after the first call does not show in Get_time.
    s_dwBaseSeconds = Device_host().GetDateTime() - uint32_t(Device_host().Microseconds() / 1000000);
    s_qwBaseUSeconds = 0;
  }
  *seconds = s_dwBaseSeconds;
  *microseconds = s_qwBaseUSeconds;
}

void Get_time(float* hours, float* minutes, float* seconds) {
  uint32_t base_seconds;
  uint64_t base_useconds;
  OVGetTimeBase(&base_seconds, &base_useconds);
  // Splits the clock into whole seconds for the calendar and a remainder for the fraction: 5250400
  // microseconds give m = 5250 and s = 5, and the 250 left over add 0.25 to the seconds.
  uint64_t m = (Device_host().Microseconds() - base_useconds) / 1000;
  uint64_t s = m / 1000;
  time_t when = time_t(base_seconds) + time_t(s);
  tm date{};
  localtime_r(&when, &date);
  *hours = float(date.tm_hour);
  *minutes = float(date.tm_min);
  *seconds = float(double(date.tm_sec) + double(m - 1000 * s) / 1000.0);
}

void Sound_beep() { std::fputc('\a', stderr); }

void Get_mouse_state(int32_t* x, int32_t* y, bool* buttons) {
  Device_host().GetMouse(x, y);
  if (buttons)
    for (int i = 0; i < 3; ++i) buttons[i] = s_bButton[i];
}

void Global_to_local_mouse(int32_t x, int32_t y, float* local_x, float* local_y) {
  *local_x = float(x);
  *local_y = float(y);
}

void Register_active_window(const void* port) { s_ActiveWin = port; }

void Set_actual_cursor(int32_t shape) { s_CurrentCursor = shape; }

int32_t Get_current_cursor() { return s_CurrentCursor; }

void Register_focus_event(bool has_focus) { s_bHasFocus = has_focus; }

void Grab_physical_keyboard() {
  // Without the focus the old snapshot is cleared, not kept, so a key held when the focus left
  // does not stay down.
  if (s_bHasFocus)
    Device_host().GetKeys(s_MacKeyMap);
  else
    std::memset(s_MacKeyMap, 0, sizeof s_MacKeyMap);
}

bool Is_physical_key_down(int32_t code) {
  int32_t mac_code;
  switch (code) {
    case 1000: mac_code = kMacShift; break;
    case 1001: mac_code = kMacOption; break;
    case 1002: mac_code = kMacControl; break;
    case 1003: mac_code = kMacCapsLock; break;
    default:
      // The range test comes first because it guards the table index; 255 marks a code that has no
      // key. Other entries must stay below 128, as the snapshot holds 16 bytes of 8 keys.
      if (code < 1 || code > 95 || s_MacKeyCodes[code] == 255) return false;
      mac_code = s_MacKeyCodes[code];
  }
  // Shift, code 56, is bit 0 of byte 7; caps lock, 57, is bit 1 of the same byte.
  return (s_MacKeyMap[mac_code / 8] >> (mac_code % 8)) & 1;
}

void Set_url(const std::string& url, const std::string& target) {
  if (url.empty()) return;
  // The bar is sent even when the target is empty.
  ExeScript("orvantium_rpc_set_url", url + "|" + target);
}

void Set_frame_url(const std::string&, const std::string&) {}
