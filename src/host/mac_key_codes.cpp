// The engine's key set as Mac virtual key codes.
#include "host/mac_key_codes.h"

const uint8_t s_MacKeyCodes[96] = {
    255,
    // letters A to Z
    0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6,
    // digits 1 to 9, then 0
    18, 19, 20, 21, 23, 22, 26, 28, 25, 29,
    // space, tab, return, ; ' , . / [ ] \ ` - = and backspace
    49, 48, 36, 41, 39, 43, 47, 44, 33, 30, 42, 50, 27, 24, 51,
    // insert, forward delete, home, end, page up, page down, up, left, down, right
    114, 117, 115, 119, 116, 121, 126, 123, 125, 124,
    // keypad clear, 1 to 9, 0, equals, divide, multiply, minus, plus, enter, decimal point
    71, 83, 84, 85, 86, 87, 88, 89, 91, 92, 82, 81, 75, 67, 78, 69, 76, 65,
    // escape
    53,
    // F1 to F15
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};

int32_t Engine_key_of_mac_code(int32_t mac_code) {
  for (int32_t k = 1; k < 96; ++k)
    if (s_MacKeyCodes[k] == mac_code) return k;
  return 0;
}
