// The component loader: the host's service table as every component receives it, and the loaded components.
// This version knows no installed component: nothing is found on disk, so nothing is ever loaded; the
// linked-in image library and trimmed-NURBS kit are bound through the table without loading.
#pragma once

#include <cstdint>

#include "host/component_client.h"

// Copies words 0 to 5 of the host's table (a null busy callback becomes one that does nothing), fills
// words 6 to 10 with the loader's own functions and copies word 11 when the version is above 1. Answers true.
bool component_load_init(const ComponentHostTable* host);

// The loader's copy of the table, or null before component_load_init.
const ComponentHostTable* Component_load_table();

// The exit handler "component_load_shutdown": unloads every loaded component once.
void component_load_shutdown(void* data);

// Loads a component by name; null when it is not installed.
void* component_load(const char* name, int32_t reserved, int32_t interfaceVersion);

// Drops one use of a loaded component; the uses left.
int32_t component_unload(void* component);

// A symbol of a loaded component's library; null when absent.
ComponentProc component_get_proc(void* component, const char* symbol);

// The path of an installed file of a component (0: not installed).
int32_t component_get_path(const char* name, const char* kind, char* buffer, uint32_t size);

// The installed version of a component; 0 when none is installed.
int32_t component_current_version(const char* name);

// Forgets the table, as at the start of a process.
void Init_component_load();
