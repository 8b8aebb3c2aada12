// The start-up of the input devices and frame state, run once per run by the renderer's start-up.
#pragma once

// Starts the frame state (clock, mouse sample, cursor and status requests) and empties the event queues.
void Init_devices();
