// The host thread's input on its way to the engine. The host posts translated events with their time
// stamps at once, under a lock of its own, and never waits for a frame; the engine thread delivers them to
// the event queues in arrival order at CheckEvents.
#pragma once

#include <cstdint>

#include "host/event_queues.h"

// Host thread: posts a key, a mouse event of the main window (in host window pixels) or a wheel turn.
void Post_key_event(double time, uint8_t key, uint8_t modifiers);
void Post_mouse_event(double time, OVMouseAction action, int32_t button, int32_t x, int32_t y, uint8_t modifiers);
void Post_wheel_event(double time, int32_t delta, uint8_t modifiers);
// Host thread: posts a new size of the main window, given to the current display window (Set_window_resize)
// on delivery when the drawing context is valid and the size within Picture_size_in_range; the engine thread
// alone touches the context.
void Post_window_resize(int32_t width, int32_t height);

// Engine thread: enqueues what was posted, mouse events on the main window's engine window (if any).
void Deliver_host_events();

// Drops whatever waits.
void Init_host_inbox();
