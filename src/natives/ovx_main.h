// The engine's single entry: binds the services, reads the command line, loads the applet and runs it.
#pragma once

#include "program/forward.h"

// The data-stack limit of a run, in entries.
constexpr long kEngineStackLimit = 0x8000;

// Runs the engine on the calling thread, which becomes the engine thread. argv[0] is the program word,
// argv[1] the applet path, then an optional "-rm" group, an optional "-rp" group and the standard options
// among the applet's own arguments; argv[argc] is null. Returns 0 only when argv[2] is "PluginMode";
// otherwise the run ends through OVExit or, once the host stops it, the thread ends.
int OVXMain(int argc, char** argv);

// Frees what runs of the engine keep from one to the next: the interpreter's tables and stacks, the scene
// model and drawing state, the last applet's tree and the reader's tables. Only once no engine thread runs.
void Free_engine_state();
