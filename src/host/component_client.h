// The client side of the component services: the host's service table and the copy a linked-in client keeps.
#pragma once

#include <cstddef>
#include <cstdint>

// A table word whose function signature only its users know.
using ComponentProc = void (*)();

// The component loader's entries as the client binding receives them.
using ComponentLoadProc = void* (*)(const char* name, int32_t reserved, int32_t interfaceVersion);
using ComponentUnloadProc = int32_t (*)(void* component);
using ComponentGetProcProc = ComponentProc (*)(void* component, const char* symbol);

// The host's table of component services: twelve pointer-sized words.
struct ComponentHostTable {
  intptr_t version;                               // word 0: table version; the host passes 2
  void* (*allocate)(size_t size);                 // word 1: zero-filled memory
  void (*free)(void* block);                      // word 2: releases allocate's memory
  ComponentProc die;                              // word 3: fatal-error callback
  ComponentProc busy;                             // word 4: busy callback
  intptr_t reserved;                              // word 5: copied through
  ComponentProc load;                             // word 6: component_load
  ComponentProc unload;                           // word 7: component_unload
  ComponentProc getProc;                          // word 8: component_get_proc
  ComponentProc getPath;                          // word 9: component_get_path
  ComponentProc currentVersion;                   // word 10: component_current_version
  void* (*reallocate)(void* block, size_t size);  // word 11: taken only when the version is above 1
};
static_assert(sizeof(ComponentHostTable) == 12 * sizeof(void*), "twelve pointer-sized words");

// The table the host hands to the components linked into the engine (version 2, engine memory).
const ComponentHostTable* Component_host_table();

// A linked-in client's init: keeps a copy of the table (word 11 only for versions above 1) and its allocator.
// Answers true.
bool component_client_init_simple(const ComponentHostTable* table);

// A linked-in client's shutdown: nothing to do.
void component_client_shutdown_simple();

// The table kept by component_client_init_simple, or null before it ran.
const ComponentHostTable* Component_client_table();

// Forgets the kept table, as at the start of a process.
void Init_component_client();
