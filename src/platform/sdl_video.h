// SDL's video on the host thread: started only when a display exists, else the player stays headless.
#pragma once

#include <cstdint>

// Host thread, before any other thread starts: when DISPLAY names a display, switches on Xlib's thread
// safety (the engine thread makes the GL context current and swaps), starts SDL's video on X11 and sets the
// GL attributes of the windows to come. False, with nothing started, without a display or when SDL fails.
bool Start_sdl_video();

// Host thread, before Start_sdl_video: what runs, on whichever thread finds it, when the connection to the
// display is lost. It must end the process without the static destructors (Xlib's own handler runs them
// while other threads still wait on what they destroy); should it return, the process ends with status 1.
void Set_display_lost_handler(void (*handler)());

// Host thread: stops SDL's video, if it was started.
void Stop_sdl_video();

// Whether SDL's video runs.
bool Sdl_video_started();

// Any thread: wakes the host loop to serve what the engine asked for (pushes the request event unless one
// waits already); nothing while the video is not started.
void Wake_sdl_host();

// The type of the request event.
uint32_t Sdl_request_event();
