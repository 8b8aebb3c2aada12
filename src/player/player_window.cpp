// The player's window.
#include "player/player_window.h"

#include <utility>

#include "host/device_layer.h"
#include "host/host_inbox.h"
#include "platform/sdl_device_host.h"

void TWindow::HandleEvent(const SDL_WindowEvent& event, OVSdlDeviceHost& devices) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Register_focus_event(true); return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Comes before the focus event, so the held keys are already let go when the loss is
      // registered.
      devices.Release_keys();
      Register_focus_event(false);
      return;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // Read before Note_size records the new size, or the test below would have no old size to
      // compare. From 640 by 480, an event of 800 by 480 is posted, while a repeated 640 by 480 is
      // not.
      pixel_type before = host_.Window_size();
      host_.Note_size(event.data1, event.data2);
      bool drawn_by_engine = mainWindow.load() == &host_;
      if (drawn_by_engine && (before.h != event.data1 || before.v != event.data2))
        Post_window_resize(event.data1, event.data2);
      return;
    }
    default: return;  // drawing, moves and the rest need nothing here
  }
}

bool TWindow::Start_engine(std::vector<std::string> words, EngineMain engine_main) {
  // Kept in a member because the engine thread goes on using argv after this method returns.
  arguments_ = std::make_unique<EngineArguments>(std::move(words));
  engine_.argc = arguments_->Count();
  engine_.argv = arguments_->Vector();
  engine_.engine_main = engine_main;
  engine_.announce = true;
  return Start_engine_thread(&engine_);
}

bool TWindow::Join_engine(int timeout_ms) {
  if (!Has_engine()) return true;
  // After a timeout the thread may still be reading its arguments, so they are freed only once it
  // has been joined.
  if (!Join_engine_thread(&engine_, timeout_ms)) return false;
  arguments_.reset();
  return true;
}
