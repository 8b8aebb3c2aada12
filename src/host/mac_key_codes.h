// The engine's key set as Mac virtual key codes, shared by the front ends and the keyboard snapshot.
#pragma once

#include <cstdint>

// Entry k is the Mac virtual key code of engine key k (1 to 95); entry 0 is 255 and never matches.
extern const uint8_t s_MacKeyCodes[96];

// The engine key of a Mac virtual key code: the first k with s_MacKeyCodes[k] equal to it; 0 when none is.
int32_t Engine_key_of_mac_code(int32_t mac_code);
