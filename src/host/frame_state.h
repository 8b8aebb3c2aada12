// The frame state and device services (least form): the clock, frame timing, the mouse sampled at frame
// ends, the cursor and status requests, the time of day, the beep and the page's URL requests. There is no
// platform input here: the mouse sample stays where it was set and every key is up.
#pragma once

#include <cstdint>
#include <string>

// The mouse position and buttons 1-3 sampled at the last frame end, in window pixels.
extern int32_t s_GlobalMouseX;
extern int32_t s_GlobalMouseY;
extern bool s_abMouseButton[3];

// The cursor shape the applet asked for (1 to 9; 8 hidden) and the status line it asked for.
extern int32_t s_NextCursor;
extern std::string s_strNextStatus;

// Starts the clock at 0 and clears the frame timing, the mouse sample and the cursor and status requests.
void Init_frame_state();

// Ends a frame: the event queues drop what was read, and the frame's duration is measured.
void End_frame();

// Seconds since Init_devices, in whole milliseconds.
float Get_seconds();

// The duration of the last frame in seconds (between the last two frame ends); 0 before two frames.
float Get_frame_duration();

// The mouse position sampled at the last frame end, in window pixels.
void Get_mouse(float* x, float* y);

// Whether a mouse button (1..3) was down at the last frame end; false for other numbers.
bool Mouse_down(int32_t button);

// Asks for a cursor shape: 1 to 9 are kept (8 hides the cursor), any other value asks for shape 1.
void Set_cursor(int32_t shape);

// Keeps the status line; nothing shows it.
void Set_status(const std::string& text);

// The local time of day: hours, minutes and seconds with their fraction.
void Get_time(float* hours, float* minutes, float* seconds);

// Rings the bell: a bell character on standard error.
void Sound_beep();

// Asks the page to show a URL in a target frame: the request "orvantium_rpc_set_url" with url|target, sent
// through ExeScript. An empty URL sends nothing.
void Set_url(const std::string& url, const std::string& target);

// Does nothing on this platform.
void Set_frame_url(const std::string& url, const std::string& frame);
