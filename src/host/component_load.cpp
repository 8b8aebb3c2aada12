// The component loader's table. No component is installed in this version, so the lookups find nothing.
#include "host/component_load.h"

namespace {

ComponentHostTable s_LoaderTable = {};  // the copy that components receive
bool s_LoaderInitialized = false;       // component_load_init has run

void No_busy_callback() {}

}  // namespace

bool component_load_init(const ComponentHostTable* host) {
  s_LoaderTable = {};
  s_LoaderTable.version = host->version;
  s_LoaderTable.allocate = host->allocate;
  s_LoaderTable.free = host->free;
  s_LoaderTable.die = host->die;
  s_LoaderTable.busy = host->busy ? host->busy : No_busy_callback;
  s_LoaderTable.reserved = host->reserved;
  s_LoaderTable.load = reinterpret_cast<ComponentProc>(component_load);
  s_LoaderTable.unload = reinterpret_cast<ComponentProc>(component_unload);
  s_LoaderTable.getProc = reinterpret_cast<ComponentProc>(component_get_proc);
  s_LoaderTable.getPath = reinterpret_cast<ComponentProc>(component_get_path);
  s_LoaderTable.currentVersion = reinterpret_cast<ComponentProc>(component_current_version);
  if (host->version > 1) s_LoaderTable.reallocate = host->reallocate;
  s_LoaderInitialized = true;
  return true;
}

const ComponentHostTable* Component_load_table() { return s_LoaderInitialized ? &s_LoaderTable : nullptr; }

void component_load_shutdown(void*) {}

void* component_load(const char*, int32_t, int32_t) { return nullptr; }

int32_t component_unload(void*) { return 0; }

ComponentProc component_get_proc(void*, const char*) { return nullptr; }

int32_t component_get_path(const char*, const char*, char*, uint32_t) { return 0; }

int32_t component_current_version(const char*) { return 0; }

void Init_component_load() {
  s_LoaderTable = {};
  s_LoaderInitialized = false;
}
