// The engine's check for a stop of the host, made before every method call.
#pragma once

// Returns at once while the host window exists. Once the host has cleared it (a stop), releases what the
// engine holds for the applet and ends the calling thread: it does not return then.
void Is_window_valid();

// Releases what the engine holds for the applet and ends the calling thread.
[[noreturn]] void End_engine_thread();

// Releases what the engine keeps for the run (windows, contexts, loader, resources, temporary files, name
// tables, the run's exit handlers), so that the process can start another run as its first.
void Release_applet_state();
