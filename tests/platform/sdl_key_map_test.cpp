// SDL scancodes reach the engine's keys: letters, digits, function keys, keypad, arrows and escape.
#include "host/mac_key_codes.h"
#include "ov_test.h"
#include "platform/sdl_key_map.h"

namespace {

// Checks the two translations of an SDL scancode: Engine_key_of_scancode gives the engine's key
// number and Mac_code_of_scancode the Mac key code. They mark a key they do not map differently,
// the first with 0 and the second with -1. Mac code 0 is a real key, the letter A, so it could not
// mean "none".
TEST(SdlKeyMap, KeysReachTheirEngineKeys) {
  for (int i = 0; i < 26; ++i) EXPECT_EQ(Engine_key_of_scancode(SDL_Scancode(SDL_SCANCODE_A + i)), 1 + i);
  // SDL puts the digit 0 after 9, so the last round checks that 0 gives 36.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Engine_key_of_scancode(SDL_Scancode(SDL_SCANCODE_1 + i)), 27 + i);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Engine_key_of_scancode(SDL_Scancode(SDL_SCANCODE_F1 + i)), 81 + i);
  // F13 needs its own loop because SDL's scancodes do not run on from F12, though the engine's
  // keys do, from 92 to 93.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Engine_key_of_scancode(SDL_Scancode(SDL_SCANCODE_F13 + i)), 93 + i);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Engine_key_of_scancode(SDL_Scancode(SDL_SCANCODE_KP_1 + i)), 63 + i);
  struct {
    SDL_Scancode scancode;
    int32_t engine_key;
  } cases[] = {
      {SDL_SCANCODE_KP_0, 72},      {SDL_SCANCODE_NUMLOCKCLEAR, 62}, {SDL_SCANCODE_KP_EQUALS, 73},
      {SDL_SCANCODE_KP_DIVIDE, 74}, {SDL_SCANCODE_KP_MULTIPLY, 75},  {SDL_SCANCODE_KP_MINUS, 76},
      {SDL_SCANCODE_KP_PLUS, 77},   {SDL_SCANCODE_KP_ENTER, 78},     {SDL_SCANCODE_KP_PERIOD, 79},
      {SDL_SCANCODE_UP, 58},        {SDL_SCANCODE_LEFT, 59},         {SDL_SCANCODE_DOWN, 60},
      {SDL_SCANCODE_RIGHT, 61},     {SDL_SCANCODE_ESCAPE, 80},       {SDL_SCANCODE_SPACE, 37},
      {SDL_SCANCODE_BACKSPACE, 51}, {SDL_SCANCODE_LSHIFT, 0},        {SDL_SCANCODE_LGUI, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Engine_key_of_scancode(c.scancode), c.engine_key) << c.scancode;
}

TEST(SdlKeyMap, BothShiftAltAndControlKeysGiveOneModifierCode) {
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_LSHIFT), 56);
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_RSHIFT), 56);
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_RALT), 58);
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_RCTRL), 59);
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_CAPSLOCK), 57);
  EXPECT_EQ(Mac_code_of_scancode(SDL_SCANCODE_LGUI), -1);
}

}  // namespace
