// The device layer's platform on a display: the host thread keeps the keyboard map and the mouse from SDL's
// events, and applies the cursor that the engine asks for.
#pragma once

#include <SDL2/SDL_events.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>

#include "host/device_host.h"

class OVSdlDeviceHost : public OVDeviceHost {
 public:
  OVSdlDeviceHost() = default;
  ~OVSdlDeviceHost() override;
  OVSdlDeviceHost(const OVSdlDeviceHost&) = delete;
  OVSdlDeviceHost& operator=(const OVSdlDeviceHost&) = delete;

  // Engine thread.
  void GetKeys(uint8_t map[16]) override;
  void GetMouse(int32_t* x, int32_t* y) override;
  void ShowCursor() override;
  void SetThemeCursor(int32_t shape) override;
  void HideCursor() override;

  // Host thread: a key went down or up; modifiers are SDL's (caps lock sets Mac code 57 while on).
  void Note_key(SDL_Scancode scancode, bool down, uint16_t modifiers);
  // Host thread: every key up (the focus went elsewhere).
  void Release_keys();
  // Host thread: the mouse is at x, y in the window's pixels.
  void Note_mouse(int32_t x, int32_t y);
  // Host thread: shows the wanted cursor.
  void Apply_cursor();

 private:
  void Want_cursor(int32_t shape, bool visible);
  void Update_map();

  std::mutex lock_;                             // guards the keys
  std::bitset<SDL_NUM_SCANCODES> held_;         // keys down, by scancode
  bool caps_lock_ = false;                      // the lock is on
  uint8_t map_[16] = {};                        // the Mac key map made from the two above
  std::atomic<int32_t> mouse_x_{0}, mouse_y_{0};
  std::atomic<int32_t> wanted_shape_{1};        // 1 to 9
  std::atomic<bool> wanted_visible_{true};
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};  // made on first use, host thread
};
