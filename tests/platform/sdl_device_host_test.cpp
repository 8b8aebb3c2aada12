// The SDL layer's input state without a display: the modifier flags and the key map kept from key events.
#include <algorithm>

#include "ov_test.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"

namespace {

// Feeds key and mouse changes straight into OVSdlDeviceHost with its Note calls and reads the
// state back with GetKeys and GetMouse, so no window or event loop is needed. The key map is 16
// bytes with one bit for each Mac key code, lowest bit first: code 56 is bit 0 of byte 7. A code
// must lie between 0 and 127 to stay inside the map. Each test has a host of its own, so no held
// key carries over.
bool Code_down(OVSdlDeviceHost& devices, int32_t code) {
  uint8_t map[16];
  devices.GetKeys(map);
  return (map[code / 8] >> (code % 8)) & 1;
}

TEST(SdlModifiers, ShiftAltControlAndCapsLockGiveTheirFlagsAndGuiNone) {
  struct {
    uint16_t sdl;
    uint8_t engine;
  } cases[] = {
      {KMOD_NONE, 0},          {KMOD_LSHIFT, 1},          {KMOD_RSHIFT, 1},       {KMOD_LALT, 2},
      {KMOD_RALT, 2},          {KMOD_LCTRL, 4},           {KMOD_RCTRL, 4},        {KMOD_CAPS, 8},
      {KMOD_LGUI | KMOD_RGUI, 0}, {KMOD_NUM, 0},          {KMOD_LSHIFT | KMOD_RCTRL | KMOD_CAPS, 13},
  };
  // Flags of different keys add up: shift 1, control 4 and caps lock 8 make 13.
  for (const auto& c : cases) EXPECT_EQ(Engine_modifiers(c.sdl), c.engine) << std::hex << c.sdl;
}

TEST(SdlKeyState, EitherShiftKeyHoldsShiftUntilBothAreUp) {
  OVSdlDeviceHost devices;
  devices.Note_key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  devices.Note_key(SDL_SCANCODE_RSHIFT, true, KMOD_SHIFT);
  // Both shift keys share code 56, so this release must not clear the bit while the other key
  // holds it.
  devices.Note_key(SDL_SCANCODE_LSHIFT, false, KMOD_RSHIFT);
  EXPECT_TRUE(Code_down(devices, 56)) << "the right shift key is still down";
  devices.Note_key(SDL_SCANCODE_RSHIFT, false, KMOD_NONE);
  EXPECT_FALSE(Code_down(devices, 56));
}

TEST(SdlKeyState, KeysAreKeptByMacCodeAndAllGoUpWithTheFocus) {
  OVSdlDeviceHost devices;
  devices.Note_key(SDL_SCANCODE_A, true, KMOD_NONE);
  devices.Note_key(SDL_SCANCODE_RIGHT, true, KMOD_NONE);
  devices.Note_key(SDL_SCANCODE_LGUI, true, KMOD_LGUI);
  EXPECT_TRUE(Code_down(devices, 0));
  EXPECT_TRUE(Code_down(devices, 124));
  devices.Note_key(SDL_SCANCODE_A, false, KMOD_NONE);
  EXPECT_FALSE(Code_down(devices, 0));
  // The right arrow never got a release event, so its bit is cleared by this call alone.
  devices.Release_keys();
  uint8_t map[16];
  devices.GetKeys(map);
  EXPECT_EQ(std::count(map, map + 16, 0), 16);
}

TEST(SdlKeyState, CapsLockCountsWhileTheLockIsOnNotWhileItsKeyIsHeld) {
  OVSdlDeviceHost devices;
  devices.Note_key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
  devices.Note_key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
  EXPECT_TRUE(Code_down(devices, 57)) << "the lock is on with its key up";
  // The modifier state decides here, not the press: KMOD_NONE says the lock is off.
  devices.Note_key(SDL_SCANCODE_CAPSLOCK, true, KMOD_NONE);
  EXPECT_FALSE(Code_down(devices, 57)) << "the lock went off with its key down";
}

TEST(SdlMouse, TheLastPositionIsReported) {
  OVSdlDeviceHost devices;
  devices.Note_mouse(12, 34);
  int32_t x, y;
  devices.GetMouse(&x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
}

}  // namespace
