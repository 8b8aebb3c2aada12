// The library's exported entry points and the legacy single entry's table copy.
#pragma once

#include "plugin/np_interface.h"

// The size and version that NP_GetEntryPoints writes into the plug-in table.
constexpr uint16_t kPluginFuncsSize = 4;
constexpr uint16_t kPluginFuncsVersion = 11;

extern "C" {
// Keeps the browser's table in `browser`; marks the engine as running inside the plug-in. Returns 0.
__attribute__((visibility("default"))) NPError NP_Initialize(NPBrowserFuncs* browserFuncs);
// Fills the plug-in table: size 4, version 11, the entries in table order; the Java class entry is left
// alone. Returns 0.
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
// Frees a player let go by a stop whose engine thread has ended since, and ends the kept job threads.
// Returns 0.
__attribute__((visibility("default"))) NPError NP_Shutdown();
}

// The older single entry, not exported: points `browser` at a zero-filled copy of the browser's table that
// holds its size, version and function entries (the scripting entries only above version 13), fills the
// plug-in table as NP_GetEntryPoints does and stores NP_Shutdown in *shutdown. Returns 0.
NPError Legacy_main(NPBrowserFuncs* browserFuncs, NPPluginFuncs* pluginFuncs, NP_ShutdownFunc* shutdown);
