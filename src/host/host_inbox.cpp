// The host thread's inbox of input events.
#include "host/host_inbox.h"

#include <mutex>
#include <vector>

#include "host/host_window.h"
#include "host/window_services.h"

namespace {

enum class event_kind { key, mouse, wheel, resize };

struct posted_event_type {
  event_kind kind;
  double time;
  int32_t code;  // key code, mouse action or wheel delta
  int32_t button;
  int32_t x, y;  // mouse position, or the new width and height
  uint8_t modifiers;
};

std::mutex s_InboxLock;
std::vector<posted_event_type> s_Inbox;      // guarded by s_InboxLock
std::vector<posted_event_type> s_Delivering;  // engine thread only

void Post(const posted_event_type& event) {
  std::lock_guard<std::mutex> hold(s_InboxLock);
  s_Inbox.push_back(event);
}

void Deliver_mouse(const posted_event_type& event) {
  int32_t window = Window_services().window_of_host(mainWindow.load());
  if (window < 1) return;
  int32_t h = event.x, v = event.y;
  Window_services().global_to_local(window, &h, &v);
  Enqueue_mouse_event(window, event.time, event.code, event.button, float(h), float(v), event.modifiers);
}

}  // namespace

void Post_key_event(double time, uint8_t key, uint8_t modifiers) {
  Post({event_kind::key, time, key, 0, 0, 0, modifiers});
}

void Post_mouse_event(double time, OVMouseAction action, int32_t button, int32_t x, int32_t y, uint8_t modifiers) {
  Post({event_kind::mouse, time, action, button, x, y, modifiers});
}

void Post_wheel_event(double time, int32_t delta, uint8_t modifiers) {
  Post({event_kind::wheel, time, delta, 0, 0, 0, modifiers});
}

void Post_window_resize(int32_t width, int32_t height) { Post({event_kind::resize, 0, 0, 0, width, height, 0}); }

void Deliver_host_events() {
  {
    std::lock_guard<std::mutex> hold(s_InboxLock);
    s_Delivering.swap(s_Inbox);
  }
  for (const posted_event_type& event : s_Delivering) {
    switch (event.kind) {
      case event_kind::key: Enqueue_key_event(event.time, uint8_t(event.code), event.modifiers); break;
      case event_kind::mouse: Deliver_mouse(event); break;
      case event_kind::wheel: Enqueue_wheel_event(event.time, event.code, event.modifiers); break;
      case event_kind::resize:
        // a size beyond the picture limits (the window manager's to give) leaves the window as it is
        if (Window_services().context_valid() && Picture_size_in_range(event.x, event.y))
          Window_services().resize_current({event.x, event.y});
        break;
    }
  }
  s_Delivering.clear();
}

void Init_host_inbox() {
  std::lock_guard<std::mutex> hold(s_InboxLock);
  s_Inbox.clear();
}
