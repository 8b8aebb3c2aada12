// Reading an applet's program tree as the engine's start-up does, for the programs that run applets.
#pragma once

#include "program/forward.h"

// Reads the program tree of the applet at path and, when with_debug is set and a debug file lies beside
// it, the debug records. A file that cannot be opened is error type 9, which ends the run.
syntax_tree_type* Load_applet_tree(const char* path, bool with_debug);
