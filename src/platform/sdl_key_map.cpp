// SDL scancodes to Mac virtual key codes.
#include "platform/sdl_key_map.h"

#include <iterator>

#include "host/mac_key_codes.h"

namespace {

// Translates SDL scancodes into Mac virtual key codes by searching one constant table from the
// front. The Mac code feeds the keyboard map directly, and Engine_key_of_scancode takes it one
// step further, through Engine_key_of_mac_code, for the key events posted to the engine. The table
// never changes, so the search needs no lock.
struct key_pair_type {
  SDL_Scancode scancode;
  uint8_t mac_code;
};

// The Mac codes follow neither the alphabet nor the digits (5 is 23 but 6 is 22), so each key is
// spelled out. A scancode should stand here once, since the first match wins, while a Mac code may
// repeat: both shifts give 56, both Alt keys 58, both control keys 59. Codes must stay below 128
// because the device host's map has 16 bytes; the highest here, 126, lands in bit 6 of byte 15.
constexpr key_pair_type kKeyPairs[] = {
    {SDL_SCANCODE_A, 0},           {SDL_SCANCODE_B, 11},          {SDL_SCANCODE_C, 8},
    {SDL_SCANCODE_D, 2},           {SDL_SCANCODE_E, 14},          {SDL_SCANCODE_F, 3},
    {SDL_SCANCODE_G, 5},           {SDL_SCANCODE_H, 4},           {SDL_SCANCODE_I, 34},
    {SDL_SCANCODE_J, 38},          {SDL_SCANCODE_K, 40},          {SDL_SCANCODE_L, 37},
    {SDL_SCANCODE_M, 46},          {SDL_SCANCODE_N, 45},          {SDL_SCANCODE_O, 31},
    {SDL_SCANCODE_P, 35},          {SDL_SCANCODE_Q, 12},          {SDL_SCANCODE_R, 15},
    {SDL_SCANCODE_S, 1},           {SDL_SCANCODE_T, 17},          {SDL_SCANCODE_U, 32},
    {SDL_SCANCODE_V, 9},           {SDL_SCANCODE_W, 13},          {SDL_SCANCODE_X, 7},
    {SDL_SCANCODE_Y, 16},          {SDL_SCANCODE_Z, 6},           {SDL_SCANCODE_1, 18},
    {SDL_SCANCODE_2, 19},          {SDL_SCANCODE_3, 20},          {SDL_SCANCODE_4, 21},
    {SDL_SCANCODE_5, 23},          {SDL_SCANCODE_6, 22},          {SDL_SCANCODE_7, 26},
    {SDL_SCANCODE_8, 28},          {SDL_SCANCODE_9, 25},          {SDL_SCANCODE_0, 29},
    {SDL_SCANCODE_SPACE, 49},      {SDL_SCANCODE_TAB, 48},        {SDL_SCANCODE_RETURN, 36},
    {SDL_SCANCODE_SEMICOLON, 41},  {SDL_SCANCODE_APOSTROPHE, 39}, {SDL_SCANCODE_COMMA, 43},
    {SDL_SCANCODE_PERIOD, 47},     {SDL_SCANCODE_SLASH, 44},      {SDL_SCANCODE_LEFTBRACKET, 33},
    {SDL_SCANCODE_RIGHTBRACKET, 30}, {SDL_SCANCODE_BACKSLASH, 42}, {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_MINUS, 27},      {SDL_SCANCODE_EQUALS, 24},     {SDL_SCANCODE_BACKSPACE, 51},
    {SDL_SCANCODE_INSERT, 114},    {SDL_SCANCODE_DELETE, 117},    {SDL_SCANCODE_HOME, 115},
    {SDL_SCANCODE_END, 119},       {SDL_SCANCODE_PAGEUP, 116},    {SDL_SCANCODE_PAGEDOWN, 121},
    {SDL_SCANCODE_UP, 126},        {SDL_SCANCODE_LEFT, 123},      {SDL_SCANCODE_DOWN, 125},
    {SDL_SCANCODE_RIGHT, 124},     {SDL_SCANCODE_NUMLOCKCLEAR, 71}, {SDL_SCANCODE_KP_1, 83},
    {SDL_SCANCODE_KP_2, 84},       {SDL_SCANCODE_KP_3, 85},       {SDL_SCANCODE_KP_4, 86},
    {SDL_SCANCODE_KP_5, 87},       {SDL_SCANCODE_KP_6, 88},       {SDL_SCANCODE_KP_7, 89},
    {SDL_SCANCODE_KP_8, 91},       {SDL_SCANCODE_KP_9, 92},       {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_EQUALS, 81},  {SDL_SCANCODE_KP_DIVIDE, 75},  {SDL_SCANCODE_KP_MULTIPLY, 67},
    {SDL_SCANCODE_KP_MINUS, 78},   {SDL_SCANCODE_KP_PLUS, 69},    {SDL_SCANCODE_KP_ENTER, 76},
    {SDL_SCANCODE_KP_PERIOD, 65},  {SDL_SCANCODE_ESCAPE, 53},     {SDL_SCANCODE_F1, 122},
    {SDL_SCANCODE_F2, 120},        {SDL_SCANCODE_F3, 99},         {SDL_SCANCODE_F4, 118},
    {SDL_SCANCODE_F5, 96},         {SDL_SCANCODE_F6, 97},         {SDL_SCANCODE_F7, 98},
    {SDL_SCANCODE_F8, 100},        {SDL_SCANCODE_F9, 101},        {SDL_SCANCODE_F10, 109},
    {SDL_SCANCODE_F11, 103},       {SDL_SCANCODE_F12, 111},       {SDL_SCANCODE_F13, 105},
    {SDL_SCANCODE_F14, 107},       {SDL_SCANCODE_F15, 113},
    // the modifier keys, for the keyboard snapshot only
    {SDL_SCANCODE_LSHIFT, 56},     {SDL_SCANCODE_RSHIFT, 56},     {SDL_SCANCODE_CAPSLOCK, 57},
    {SDL_SCANCODE_LALT, 58},       {SDL_SCANCODE_RALT, 58},       {SDL_SCANCODE_LCTRL, 59},
    {SDL_SCANCODE_RCTRL, 59},
};

}  // namespace

// A linear search is enough for a table of this size, though the device host runs it for every
// held key whenever it rebuilds its map.
int32_t Mac_code_of_scancode(SDL_Scancode scancode) {
  for (const key_pair_type& pair : kKeyPairs)
    if (pair.scancode == scancode) return pair.mac_code;
  // Zero cannot mean a missing key, because it is the code of A.
  return -1;
}

// The test is for a negative code, not for zero: A has code 0 and must be passed on, while a GUI
// key is not in the table, gives -1 and ends as engine key 0, which Handle_key does not post.
int32_t Engine_key_of_scancode(SDL_Scancode scancode) {
  int32_t mac_code = Mac_code_of_scancode(scancode);
  return mac_code < 0 ? 0 : Engine_key_of_mac_code(mac_code);
}
