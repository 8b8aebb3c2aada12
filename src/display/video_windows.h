// The video windows: the table of open windows, the current window, frames shown and the defaults for new
// windows. Every drawing goes through the backend table (backend.h) of the current window. Engine thread
// only, but for Get_video_window_by_hwnd and Convert_global_to_local, which only read: other threads call them
// under g_Lock, which the engine holds while it changes the window table.
#pragma once

#include <cstdint>

class OVHostWindow;

// Starts the layer once until ResetInitVideo: no windows, the null backend, no rasteriser chosen, the
// defaults off, the screen size of the host window's screen; registers Cleanup_video and makes a stop of
// the host end the engine thread through End_engine_thread.
void Init_video();

// Lets the next Init_video start the layer afresh.
void ResetInitVideo();

// The exit handler: closes every window and the rasterisers, and loads the null backend.
void Cleanup_video(void*);

// Opens a window of width x height pixels centred at (h, v) on the host window and returns its id (the
// first opening chooses the run's rasteriser). A size out of range, or a 65th id, ends the run with an
// error. The name is not kept.
int32_t Open_video_window(const char* name, int32_t width, int32_t height, int32_t h, int32_t v);

// Closes a window (reporting its frame rate with -bench), under g_Lock; an empty entry is ignored, an id out
// of range ends the run with an error.
void Close_video_window(int32_t id);

// Makes a window current; 0 makes none current. An id out of range ends the run with an error.
void Set_video_window(int32_t id);

// The current window's id, 0 when none.
int32_t Get_video_window();

// How many ids were handed out since Init_video.
int32_t GetNumWindows();

// Gives the current window a new size and centre (a size out of range ends the run with an error).
void Resize_video_window(int32_t width, int32_t height, int32_t h, int32_t v);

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
