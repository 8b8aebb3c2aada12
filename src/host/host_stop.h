// The host's stop of the engine: the host thread clears the host window, and an engine thread that keeps
// its window after the program's end waits for that without using the processor.
#pragma once

// Host thread: clears mainWindow and wakes an engine thread waiting in Wait_for_host_stop. The engine
// notices the stop at its next method call or periodic event check, or at once when it waits.
void OVHostStop();

// Engine thread: returns once the host has cleared mainWindow.
void Wait_for_host_stop();

// What the engine thread does once it finds the host stopped; it must not return.
using Engine_stop_handler = void (*)();

// Sets the stop handler; null restores the default, which only ends the calling thread.
void Set_engine_stop_handler(Engine_stop_handler handler);

// Engine thread: returns at once while the host window exists. Once the host has cleared it (a stop), runs
// the stop handler: it does not return then.
void Is_window_valid();
