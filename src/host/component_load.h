// The component loader: the host's service table as every component receives it, and the loaded components.
// A component's library is found through the component index, loaded at most once and counted; the
// linked-in image library and trimmed-NURBS kit are bound through the table without loading.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/shared_lib.h"
#include "host/component_client.h"

// A loaded component.
struct LoadedComponent {
  __SHARED_LIB_STRUCT* library;  // from shared_lib_load
  int32_t references;            // 1 after the first load
  std::string name;              // upper case
};

// The components loaded now, by upper-case name (owned).
extern std::map<std::string, LoadedComponent*> gs_NameToComponent;

// Copies words 0 to 5 of the host's table (a null busy callback becomes one that does nothing), fills
// words 6 to 10 with the loader's own functions and copies word 11 when the version is above 1. Answers true.
bool component_load_init(const ComponentHostTable* host);

// The loader's copy of the table, or null before component_load_init.
const ComponentHostTable* Component_load_table();

// The exit handler "component_load_shutdown": unloads every loaded component once (one that another's
// shutdown has already unloaded is skipped).
void component_load_shutdown(void* data);

// Loads a component by name (a LoadedComponent), or adds a use of a loaded one; null when it is not
// installed, its library does not load, an entry point is missing, its interface version differs from the
// one asked for or its init refuses. The second argument is not read.
void* component_load(const char* name, int32_t reserved, int32_t interfaceVersion);

// Drops one use of a loaded component; the uses left. The last use shuts the component down and unloads it.
// A component that is not loaded now (already unloaded, or being unloaded) is left alone: 0.
int32_t component_unload(void* component);

// A symbol of a loaded component's library; null when absent or when the component is not loaded now.
ComponentProc component_get_proc(void* component, const char* symbol);

// The path of an installed file of a component: its length + 1, copied with its zero into buffer when buffer
// is not null and size holds it; 0 when not installed.
int32_t component_get_path(const char* name, const char* kind, char* buffer, uint32_t size);

// The installed version of a component; 0 when none is installed.
int32_t component_current_version(const char* name);

// Forgets the table, as at the start of a process (the loaded components stay).
void Init_component_load();
