// The browser's events.
#include "plugin/plugin_events.h"

#include <cstddef>
#include <string>
#include <vector>

#include "display/ogl_transport.h"
#include "display/video_windows.h"
#include "foundation/budgets.h"
#include "foundation/console.h"
#include "foundation/message_queue.h"
#include "host/device_layer.h"
#include "host/host_inbox.h"
#include "host/host_window.h"
#include "host/mac_key_codes.h"
#include "foundation/engine_lock.h"
#include "platform/microseconds.h"
#include "render/display_windows.h"
#include "plugin/np_downloader.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_splash.h"
#include "plugin/plugin_state.h"

namespace {

// Event times: the platform's monotonic clock in seconds when the plug-in takes the event.
double Event_time() { return double(Microseconds()) / 1e6; }

// The event's point in the plug-in's pixels.
void Plugin_point(const NPEvent& event, int32_t* x, int32_t* y) {
  std::lock_guard<std::mutex> hold(m_PluginLock);
  *x = event.where.h - g_Rect.left;
  *y = event.where.v - g_Rect.top;
}

// Marks the button and posts its press or release.
void Send_button(const NPEvent& event, uint32_t state, OVMouseAction action) {
  int32_t button = Engine_button(state);
  if (button == 0) return;
  int32_t x = 0, y = 0;
  Plugin_point(event, &x, &y);
  s_bButton[button - 1] = action == kMousePress;
  Post_mouse_event(Event_time(), action, button, x, y, Mac_modifier_flags(event.modifiers));
}

int16_t Mouse_down(const NPEvent& event) {
  if (g_isMouseDown) sendMouseUp(event);
  g_isMouseDown = true;
  g_lastButtonDown = uint32_t(event.message);
  if (Engine_button(g_lastButtonDown) == 0) return 0;
  Send_button(event, g_lastButtonDown, kMousePress);
  return 1;
}

int16_t Key_down(const NPEvent& event) {
  int32_t key = Engine_key_of_mac_code(int32_t((event.message >> 8) & 0xff));
  if (key == 0) return 0;
  Post_key_event(Event_time(), uint8_t(key), Mac_modifier_flags(event.modifiers));
  return 1;
}

// Whether the engine's window can take a new size now.
bool Engine_window_ready() { return Is_context_valid_C() || Get_video_window_by_hwnd(mainWindow.load()) >= 1; }

// g_Lock and m_PluginLock held.
void Apply_resize() {
  if (!g_needResize || !Engine_window_ready()) return;
  g_needResize = false;
  if (Picture_size_in_range(g_WindowWidth, g_WindowHeight)) {
    Set_window_resize({int32_t(g_WindowWidth), int32_t(g_WindowHeight)});
  }
}

// g_Lock and m_PluginLock held. The page's call kept a message only when it fitted the budget with those
// queued, so the queue takes it; one past a budget lowered since is refused. When the queue cannot take a
// message, that message is dropped, those before it stay pushed and those after it stay pending; the failure
// goes on to the caller.
void Push_pending_messages() {
  size_t pushed = 0;
  try {
    if (g_MessageQueue != nullptr) {
      for (; pushed < g_PendingMessages.size(); pushed++) {
        std::string& message = g_PendingMessages[pushed];
        const size_t size = message.size();
        g_PendingMessageBytes -= Message_cost(message);
        if (!g_MessageQueue->Push(std::move(message))) {
          Report_refused_message(size, g_MessageQueue->Bytes(), g_MessageQueue->Max_bytes());
        }
      }
    }
  } catch (...) {
    g_PendingMessages.erase(g_PendingMessages.begin(), g_PendingMessages.begin() + std::ptrdiff_t(pushed + 1));
    throw;
  }
  g_PendingMessages.clear();
  g_PendingMessageBytes = 0;
  g_QueuedMessageBytes = g_MessageQueue != nullptr ? g_MessageQueue->Bytes() : 0;
}

// Releases g_Lock, taken by its owner, however the scope ends.
struct engine_lock_release {
  engine_lock_release() = default;
  engine_lock_release(const engine_lock_release&) = delete;
  engine_lock_release& operator=(const engine_lock_release&) = delete;
  ~engine_lock_release() { g_Lock.Unlock(); }
};

void Null_event() {
  DrawLogo(false);
  ExeScriptCheck();
  Dispatch_queued_requests();
  Apply_pending_work();
}

}  // namespace

void Report_refused_message(size_t size, uint64_t unread, uint64_t budget) {
  OVErrPrintf("SendMessage: a page message of %zu bytes is refused: the applet has %llu bytes of page messages "
              "unread, and %llu may wait (setting %s)\n",
              size, static_cast<unsigned long long>(unread), static_cast<unsigned long long>(budget),
              kMemoryFloorSetting);
}

uint8_t Mac_modifier_flags(uint16_t m) {
  uint8_t flags = 0;
  if (m & (0x0200 | 0x2000)) flags |= 1;
  if (m & (0x0800 | 0x4000)) flags |= 2;
  if (m & (0x1000 | 0x8000)) flags |= 4;
  if (m & 0x0400) flags |= 8;
  return flags;
}

int32_t Engine_button(uint32_t state) {
  switch (state) {
    case 1: return 1;
    case 2: return 3;
    case 3:
    case 4: return 2;
    default: return 0;
  }
}

void sendMouseUp(const NPEvent& event) {
  g_isMouseDown = false;
  Send_button(event, g_lastButtonDown, kMouseRelease);
}

void Apply_pending_work() {
  if (!g_Lock.TryLock()) return;
  engine_lock_release release;
  std::lock_guard<std::mutex> hold(m_PluginLock);
  Push_pending_messages();
  Apply_resize();
}

int16_t NPP_HandleEvent(NPP instance, void* raw) {
  // A refused instance's events are not the player's: they neither do its pending work nor reach its applet.
  if (raw == nullptr || instance == nullptr || instance != g_instance) return 0;
  const NPEvent& event = *static_cast<const NPEvent*>(raw);
  try {
    switch (event.what) {
      case kNPNullEvent: Null_event(); return 0;
      case kNPMouseDown: return Mouse_down(event);
      case kNPMouseUp: sendMouseUp(event); return 1;
      case kNPKeyDown:
      case kNPAutoKey: return Key_down(event);
      case kNPKeyUp: return 1;
      case kNPUpdateEvent: DrawLogo(false); return 1;
      case kNPGetFocusEvent: Register_focus_event(true); return 1;
      case kNPLoseFocusEvent: Register_focus_event(false); return 1;
      case kNPAdjustCursorEvent: return 1;
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}
