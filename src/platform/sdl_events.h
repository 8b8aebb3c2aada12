// SDL's events turned into the engine's input on the host thread.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>

class OVSdlWindow;
class OVSdlDeviceHost;

// The engine's modifier flags of SDL's: 1 shift, 2 Alt as option, 4 control, 8 caps lock; GUI not reported.
uint8_t Engine_modifiers(uint16_t sdl_modifiers);

// Host thread: handles one event: keys (repeats too) and buttons 1 to 3 posted with the monotonic time,
// the key map and mouse kept, focus registered, sizes noted and requests served. False when the user
// closed the window.
bool Handle_sdl_event(const SDL_Event& event, OVSdlWindow& window, OVSdlDeviceHost& devices);

// Host thread: turns an input event (keys, repeats too, mouse motion and buttons 1 to 3) into the engine's
// input as Handle_sdl_event does; false, with nothing done, for any other event.
bool Handle_input_event(const SDL_Event& event, OVSdlDeviceHost& devices);

// Host thread: handles every event waiting, after waiting up to timeout_ms for the first. False when the
// user closed the window.
bool Pump_sdl_events(OVSdlWindow& window, OVSdlDeviceHost& devices, int32_t timeout_ms);

// Test hook, any thread: pushes a key-down event with its repeat flag set for the window, as the system
// sends while a key is held.
void Push_key_repeat(const OVSdlWindow& window, SDL_Scancode scancode);

// Test hook, any thread: pushes the drop of a file on the window, as the desktop sends it.
void Push_file_drop(const OVSdlWindow& window, const std::string& path);
