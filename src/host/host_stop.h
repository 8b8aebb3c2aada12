// The host's stop of the engine: the host thread clears the host window, and an engine thread that keeps
// its window after the program's end waits for that without using the processor.
#pragma once

// Host thread: clears mainWindow and wakes an engine thread waiting in Wait_for_host_stop. The engine
// notices the stop at its next method call or periodic event check, or at once when it waits.
void OVHostStop();

// Engine thread: returns once the host has cleared mainWindow.
void Wait_for_host_stop();
