// The end of a run: named clean-up handlers run once, last registered first, then the exit hook.
#pragma once

// A clean-up handler and the data it is called with.
using OVAtExitFunction = void (*)(void* data);

// Registers a named handler; the same function may be registered several times.
void OVAtExit(OVAtExitFunction function, void* data, const char* name);

// Runs the registered handlers once per process, last registered first, then forgets them.
void OVExitCleanup();

// Ends the run with status after the handlers. Does not return.
[[noreturn]] void OVExit(int status);

// Sets the exit-in-progress flag.
void SetOVExiting();

// Whether the run is ending.
bool OVExiting();

// The last step of OVExit: ends the process (default) or, in the plug-in, the engine thread.
// Tests install a hook that throws. A hook must not return.
using OVExitHook = void (*)(int status);

// Replaces the exit hook; returns the previous one. Null restores the default.
OVExitHook Set_exit_hook(OVExitHook hook);

// Marks the handlers registered so far as the process's own; those registered later belong to the run.
void OVMarkRunHandlers();

// At a stop of the run: runs the run's handlers once, last registered first, and forgets them; the
// process's own handlers stay for its exit.
void OVRunHandlersCleanup();

// Forgets every handler and clears both flags, as at the start of a process.
void Init_exit_handlers();

// The names of the registered handlers, in registration order (for diagnostics and tests).
int Exit_handler_count();
const char* Exit_handler_name(int index);
