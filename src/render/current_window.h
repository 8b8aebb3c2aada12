// The current video window: the defaults for new windows passed on to it, its frames shown and pushed, its
// host window and size, and window look-ups in the window table. Engine thread only, but for
// Get_video_window_by_hwnd and Convert_global_to_local, which only read: other threads call them under g_Lock,
// which the engine holds while it changes the window table.
#pragma once

#include <cstdint>

#include "host/window_attributes.h"

class OVHostWindow;

// The current window's id, 0 when none.
int32_t Get_video_window();

// How many ids were handed out since Init_video.
int32_t GetNumWindows();

// Default setters: each stores the default for new windows and passes it to the current window.
void Set_double_buffer(bool flag);
void Set_persistent_display(bool flag);
void Set_video_dither(bool flag);
void Set_dynamic_color_selection();
void Set_normal_color_selection();

// Shows the current window's frame, times it with -bench and ends the run after the -frames count.
void Show_video_window();

// Pushes what was drawn so far (shows nothing).
void Update_video_window();

// The current window's host window, null without one.
OVHostWindow* get_current_window_hwnd();

// The current window's width and height, else the default picture size.
int32_t get_current_window_width();
int32_t get_current_window_height();

// The lowest id of a window on the host window, -1 when none is.
int32_t Get_video_window_by_hwnd(const OVHostWindow* host);

// Host coordinates (*h, *v) to the window's coordinates: they are the same here.
void Convert_global_to_local(int32_t window_id, int32_t* h, int32_t* v);

// The attribute data slots of a window, null for an empty entry.
window_attribute_slots* Window_attribute_slots(int32_t window_id);
