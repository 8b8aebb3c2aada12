// SDL scancodes to Mac virtual key codes, by key name, for the engine's key set.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

// The Mac virtual key code of a key, -1 for a key outside the engine's key set.
int32_t Mac_code_of_scancode(SDL_Scancode scancode);

// The engine key of a key (1 to 95), 0 for a key outside the set.
int32_t Engine_key_of_scancode(SDL_Scancode scancode);
