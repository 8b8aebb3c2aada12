// SDL's events turned into the engine's input.
#include "platform/sdl_events.h"

#include <SDL2/SDL.h>

#include "host/device_layer.h"
#include "host/host_inbox.h"
#include "platform/microseconds.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_key_map.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"

namespace {

// Event times: the monotonic clock in seconds when the host takes the event.
double Event_time() { return double(Microseconds()) / 1e6; }

// Both directions update the key map, but only a key going down is posted to the engine.
void Handle_key(const SDL_KeyboardEvent& key, OVSdlDeviceHost& devices) {
  bool down = key.type == SDL_KEYDOWN;
  devices.Note_key(key.keysym.scancode, down, key.keysym.mod);
  if (!down) return;
  int32_t engine_key = Engine_key_of_scancode(key.keysym.scancode);
  // Engine keys start at 1; a key that yields 0 shows in the key map at most and posts nothing.
  if (engine_key >= 1) Post_key_event(Event_time(), uint8_t(engine_key), Engine_modifiers(key.keysym.mod));
}

void Handle_button(const SDL_MouseButtonEvent& button, OVSdlDeviceHost& devices) {
  // The position is noted before the event is posted, so GetMouse already agrees with the click
  // when the engine takes it.
  devices.Note_mouse(button.x, button.y);
  // Further buttons, such as 4 and 5, only move the noted mouse position.
  if (button.button < 1 || button.button > 3) return;
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  // SDL counts buttons from 1, the array from 0.
  s_bButton[button.button - 1] = down;
  Post_mouse_event(Event_time(), down ? kMousePress : kMouseRelease, button.button, button.x, button.y,
                   Engine_modifiers(SDL_GetModState()));
}

// False when the user closed the window.
bool Handle_window_event(const SDL_WindowEvent& event, OVSdlWindow& window, OVSdlDeviceHost& devices) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Register_focus_event(true); return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The key-up of a key still held now goes to another window, so without this the map would
      // show it down until it is pressed and released here again.
      devices.Release_keys();
      Register_focus_event(false);
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: window.Note_size(event.data1, event.data2); return true;
    case SDL_WINDOWEVENT_CLOSE: return false;
    default: return true;
  }
}

}  // namespace

// Each KMOD mask covers the left and the right key, so either one sets the flag. Flags add up:
// shift with caps lock on gives 1 + 8 = 9.
uint8_t Engine_modifiers(uint16_t sdl_modifiers) {
  uint8_t flags = 0;
  if (sdl_modifiers & KMOD_SHIFT) flags |= 1;
  if (sdl_modifiers & KMOD_ALT) flags |= 2;
  if (sdl_modifiers & KMOD_CTRL) flags |= 4;
  if (sdl_modifiers & KMOD_CAPS) flags |= 8;
  return flags;
}

bool Handle_input_event(const SDL_Event& event, OVSdlDeviceHost& devices) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: Handle_key(event.key, devices); return true;
    case SDL_MOUSEMOTION: devices.Note_mouse(event.motion.x, event.motion.y); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: Handle_button(event.button, devices); return true;
    default: return false;
  }
}

bool Handle_sdl_event(const SDL_Event& event, OVSdlWindow& window, OVSdlDeviceHost& devices) {
  // The request type is registered with SDL at run time, so it cannot be a case label below. One
  // such event stands for any number of requests, which is why window and cursor are both served.
  if (event.type == Sdl_request_event()) {
    window.Serve_requests();
    devices.Apply_cursor();
    return true;
  }
  if (Handle_input_event(event, devices)) return true;
  switch (event.type) {
    case SDL_WINDOWEVENT: return Handle_window_event(event.window, window, devices);
    // SDL leaves the dropped string to whoever takes the event, so it is freed even though the
    // drop is ignored.
    case SDL_DROPFILE:
    case SDL_DROPTEXT: SDL_free(event.drop.file); return true;  // only the standalone player opens dropped files
    case SDL_QUIT: return false;
    default: return true;
  }
}

bool Pump_sdl_events(OVSdlWindow& window, OVSdlDeviceHost& devices, int32_t timeout_ms) {
  SDL_Event event;
  bool open = true;
  // No event came in time, which says nothing about closing, so the window counts as open.
  if (!SDL_WaitEventTimeout(&event, timeout_ms)) return true;
  // The handler stands left of the && so that it still runs after a close: the rest of the queue
  // is handled, and open stays false once it has become false.
  do open = Handle_sdl_event(event, window, devices) && open;
  while (SDL_PollEvent(&event));
  return open;
}

void Push_key_repeat(const OVSdlWindow& window, SDL_Scancode scancode) {
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.timestamp = SDL_GetTicks();
  event.key.windowID = window.Window_id();
  event.key.state = SDL_PRESSED;
  event.key.repeat = 1;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = uint16_t(SDL_GetModState());
  // SDL copies the event into its queue, so the local one may go out of scope.
  SDL_PushEvent(&event);
}

void Push_file_drop(const OVSdlWindow& window, const std::string& path) {
  SDL_Event event = {};
  event.type = SDL_DROPFILE;
  event.drop.timestamp = SDL_GetTicks();
  event.drop.windowID = window.Window_id();
  event.drop.file = SDL_strdup(path.c_str());  // freed by whoever handles the event, as SDL's own
  SDL_PushEvent(&event);
}
