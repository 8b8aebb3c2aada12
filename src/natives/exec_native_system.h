// The system natives: the screen and window sizes, plain 2-D windows, the keyboard, the mouse and its
// wheel, the cursor, the clock and the calendar, frame timing, and URLs and scripts for the web page.
//
// A window object's fields from 2 on are: the name (a handle the object holds a reference to), width,
// height, centre h, centre v and the display window's id (0 when closed).
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// The fields of a window object.
constexpr long kWindowNameField = 2;
constexpr long kWindowWidthField = 3;
constexpr long kWindowHeightField = 4;
constexpr long kWindowCenterHField = 5;
constexpr long kWindowCenterVField = 6;
constexpr long kWindowIdField = 7;

// Converts a raster point (window pixels, y down) to screen coordinates (-1..1 across the window, y up),
// over the current window's size, else the screen's; unchanged when neither has a size.
void Raster_to_screen_point(float* x, float* y);

void Native_screen_width();
void Native_screen_height();
void Native_window_new();
void Native_window_close();
void Native_window_clear();
void Native_window_update();
void Native_window_set_color();
void Native_window_line();
void Native_window_rect();
void Native_get_mouse();
void Native_mouse_down();
void Native_get_key();
void Native_key_down();
void Native_beep();
void Native_get_time();
void Native_set_url();
void Native_set_status();
void Native_set_cursor();
void Native_next_event_kind();
void Native_get_click();
void Native_get_seconds();
void Native_reset_frame_events();
void Native_force_frame_end();
void Native_get_frame_duration();
void Native_get_date();
void Native_set_frame_url();
void Native_exec_script();
void Native_get_mouse_wheel();
void Native_get_width();
void Native_get_height();
