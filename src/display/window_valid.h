// The engine's end at a stop of the host.
#pragma once

// Releases what the engine holds for the applet and ends the calling thread.
[[noreturn]] void End_engine_thread();

// Makes End_engine_thread the host's stop handler, which Is_window_valid runs once the host has stopped.
void Install_engine_stop_handler();

// Releases what the engine keeps for the run (windows, contexts, loader, resources, temporary files, name
// tables, the run's exit handlers), so that the process can start another run as its first.
void Release_applet_state();
