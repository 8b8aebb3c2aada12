// The video windows: opening, closing, choosing and resizing the windows of the window table; the current
// window's defaults, frames and look-ups are in current_window.h. Every drawing goes through the backend table
// (backend.h) of the current window. Engine thread only; other threads look windows up under g_Lock, which
// the engine holds while it changes the window table.
#pragma once

#include <cstdint>

#include "render/current_window.h"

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

// Gives the current window a new size and centre (a size out of range ends the run with an error).
void Resize_video_window(int32_t width, int32_t height, int32_t h, int32_t v);
