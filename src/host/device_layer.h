// The device layer: clocks, the time of day, the mouse, the cursor, the keyboard snapshot, the focus flag,
// the beep and the page's URL requests. Engine thread only, but for s_bButton and Register_focus_event,
// which the host thread writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The live state of mouse buttons 1 to 3; the host sets an entry just before it posts the press or release.
extern std::atomic<bool> s_bButton[3];

// Starts the clock, clears the buttons and the focus, sets the cursor to 1, registers the queue and tracker
// managers unless they are, then starts the event queues, the frame state and the display.
void Init_devices();

// Whole milliseconds since Init_devices.
uint64_t Milliseconds_since_init();
// Seconds since Init_devices, in whole milliseconds.
void Get_seconds(float* seconds);
// The local time of day.
void Get_time(float* hours, float* minutes, float* seconds);
// The time base: calendar seconds at the clock's zero, and 0 microseconds; fixed at the first call.
void OVGetTimeBase(uint32_t* seconds, uint64_t* microseconds);
// Rings the bell (a bell character on standard error).
void Sound_beep();
// The mouse in the host window's pixels and, when buttons is not null, the three buttons.
void Get_mouse_state(int32_t* x, int32_t* y, bool* buttons);
// Host pixels to the main window's: the same here.
void Global_to_local_mouse(int32_t x, int32_t y, float* local_x, float* local_y);
// Notes the window last made current (nothing reads it).
void Register_active_window(const void* port);
// The cursor shape applied at the last frame end.
void Set_actual_cursor(int32_t shape);
int32_t Get_current_cursor();
// Notes whether the player has the keyboard focus (host thread).
void Register_focus_event(bool has_focus);
// Takes the keyboard snapshot: the host's key map with the focus, all keys up without it.
void Grab_physical_keyboard();
// Whether a key was down in the snapshot: 1 to 95 through s_MacKeyCodes, 1000 shift, 1001 option, 1002
// control, 1003 caps lock; false for any other code.
bool Is_physical_key_down(int32_t code);
// Asks the page to show a URL in a target: "orvantium_rpc_set_url" with url|target through ExeScript. An
// empty URL sends nothing.
void Set_url(const std::string& url, const std::string& target);
// Does nothing in this system.
void Set_frame_url(const std::string& url, const std::string& frame);
