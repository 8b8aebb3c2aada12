// The device layer's platform on a display.
#include "platform/sdl_device_host.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/sdl_key_map.h"
#include "platform/sdl_video.h"

namespace {

// Holds the input and cursor state that passes between the host thread and the engine thread. Key
// events update held_ and caps_lock_ and rebuild the 16-byte map under lock_, and GetKeys copies
// that map out; the mouse position goes through atomics instead. Cursor requests run the other
// way: Want_cursor stores them and wakes the host loop, and Apply_cursor then makes the SDL calls.
constexpr uint8_t kCapsLockCode = 57;

// The system cursor of each shape 1 to 9 (8, hidden, keeps the arrow).
constexpr SDL_SystemCursor kSystemCursors[10] = {
    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_WAIT,  SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_ARROW,
};

// Code n is bit n % 8 of byte n / 8, lowest bit first: 57 sets bit 1 of byte 7.
void Set_code(uint8_t map[16], int32_t code) { map[code / 8] |= uint8_t(1u << (code % 8)); }

}  // namespace

OVSdlDeviceHost::~OVSdlDeviceHost() {
  for (SDL_Cursor* cursor : cursors_)
    if (cursor) SDL_FreeCursor(cursor);
}

void OVSdlDeviceHost::GetKeys(uint8_t map[16]) {
  std::lock_guard<std::mutex> hold(lock_);
  std::memcpy(map, map_, 16);
}

void OVSdlDeviceHost::GetMouse(int32_t* x, int32_t* y) {
  *x = mouse_x_;
  *y = mouse_y_;
}

void OVSdlDeviceHost::ShowCursor() { Want_cursor(wanted_shape_, true); }

void OVSdlDeviceHost::SetThemeCursor(int32_t shape) { Want_cursor(shape, wanted_visible_); }

void OVSdlDeviceHost::HideCursor() { Want_cursor(wanted_shape_, false); }

void OVSdlDeviceHost::Note_key(SDL_Scancode scancode, bool down, uint16_t modifiers) {
  std::lock_guard<std::mutex> hold(lock_);
  if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES) held_[scancode] = down;
  caps_lock_ = (modifiers & KMOD_CAPS) != 0;
  Update_map();
}

void OVSdlDeviceHost::Release_keys() {
  std::lock_guard<std::mutex> hold(lock_);
  // caps_lock_ stays as it is, since the lock does not depend on a held key.
  held_.reset();
  Update_map();
}

void OVSdlDeviceHost::Note_mouse(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
}

void OVSdlDeviceHost::Apply_cursor() {
  int32_t shape = wanted_shape_;
  // A reference to the slot, so shapes with the same system cursor, such as 2 and 3, share one
  // object.
  SDL_Cursor*& cursor = cursors_[kSystemCursors[shape]];
  if (!cursor) cursor = SDL_CreateSystemCursor(kSystemCursors[shape]);
  if (cursor) SDL_SetCursor(cursor);
  SDL_ShowCursor(wanted_visible_ ? SDL_ENABLE : SDL_DISABLE);
}

void OVSdlDeviceHost::Want_cursor(int32_t shape, bool visible) {
  // Any other shape becomes 1, the arrow, which keeps Apply_cursor's table index in range.
  wanted_shape_ = shape >= 1 && shape <= 9 ? shape : 1;
  wanted_visible_ = visible;
  Wake_sdl_host();
}

// Caps lock counts while the lock is on, not while its key is held.
void OVSdlDeviceHost::Update_map() {
  // Callers hold lock_. The map is rebuilt whole because two keys can share a code: with both
  // shifts down, releasing one must leave 56 set.
  std::memset(map_, 0, sizeof map_);
  for (int32_t scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) {
    if (!held_[scancode]) continue;
    int32_t code = Mac_code_of_scancode(SDL_Scancode(scancode));
    if (code >= 0 && code != kCapsLockCode) Set_code(map_, code);
  }
  if (caps_lock_) Set_code(map_, kCapsLockCode);
}
