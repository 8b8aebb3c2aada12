// The component loader's table and the loaded components.
#include "host/component_load.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/string_functions.h"
#include "host/component_index.h"

// Loads component libraries found through the component index and shares one reference-counted
// instance per upper-case name, kept in this map. component_load_init comes first: it fills the
// table that each library receives at its start, whose loader entries lead back to the functions
// here, so components can load one another. component_unload shuts a library down and removes its
// entry when the last reference goes. The handles given out are the map's LoadedComponent
// pointers, and they are checked against the map before use.
std::map<std::string, LoadedComponent*> gs_NameToComponent;

namespace {

ComponentHostTable s_LoaderTable = {};  // the copy that components receive
bool s_LoaderInitialized = false;       // component_load_init has run

using ClientInit = bool (*)(const ComponentHostTable*);
using ClientShutdown = void (*)();
using ClientInterfaceVersion = int32_t (*)();

void No_busy_callback() {}

// Checks the library's entry points and starts it; false when it cannot be used.
bool Start_client(__SHARED_LIB_STRUCT* library, int32_t interfaceVersion) {
  auto init = reinterpret_cast<ClientInit>(shared_lib_get_proc(library, "component_client_init"));
  auto shutdown = shared_lib_get_proc(library, "component_client_shutdown");
  auto version =
      reinterpret_cast<ClientInterfaceVersion>(shared_lib_get_proc(library, "component_client_interface_version"));
  // The order matters: init runs last, so a library that lacks an entry point or answers another
  // interface version is never started and can be unloaded without a shutdown call.
  return init && shutdown && version && version() == interfaceVersion && init(&s_LoaderTable);
}

// Whether the component is one loaded now: a component already unloaded (by the shutdown, or by another
// component's shutdown) is never touched again.
bool Is_loaded(const LoadedComponent* component) {
  if (component == nullptr) return false;
  // Compares addresses only and does not read through the pointer, so a handle whose component was
  // deleted can be tested.
  return std::any_of(gs_NameToComponent.begin(), gs_NameToComponent.end(),
                     [component](const auto& entry) { return entry.second == component; });
}

}  // namespace

bool component_load_init(const ComponentHostTable* host) {
  s_LoaderTable = {};
  s_LoaderTable.version = host->version;
  s_LoaderTable.allocate = host->allocate;
  s_LoaderTable.free = host->free;
  s_LoaderTable.die = host->die;
  // Components always find a callable busy entry, even when the host gives none.
  s_LoaderTable.busy = host->busy ? host->busy : No_busy_callback;
  s_LoaderTable.reserved = host->reserved;
  // The loader entries are this loader's own functions, whatever the host's table holds in those
  // words.
  s_LoaderTable.load = reinterpret_cast<ComponentProc>(component_load);
  s_LoaderTable.unload = reinterpret_cast<ComponentProc>(component_unload);
  s_LoaderTable.getProc = reinterpret_cast<ComponentProc>(component_get_proc);
  s_LoaderTable.getPath = reinterpret_cast<ComponentProc>(component_get_path);
  s_LoaderTable.currentVersion = reinterpret_cast<ComponentProc>(component_current_version);
  // For version 1 the word stays null from the reset above.
  if (host->version > 1) s_LoaderTable.reallocate = host->reallocate;
  s_LoaderInitialized = true;
  return true;
}

const ComponentHostTable* Component_load_table() { return s_LoaderInitialized ? &s_LoaderTable : nullptr; }

// Drops one reference per name, so a component still held elsewhere remains loaded with a lower
// count.
void component_load_shutdown(void*) {
  // By name: a component's shutdown may unload another one, which is then gone from the map.
  std::vector<std::string> names;
  for (const auto& entry : gs_NameToComponent) names.push_back(entry.first);
  for (const std::string& name : names) {
    auto loaded = gs_NameToComponent.find(name);
    if (loaded != gs_NameToComponent.end()) component_unload(loaded->second);
  }
}

void* component_load(const char* name, int32_t, int32_t interfaceVersion) {
  if (!name) return nullptr;
  std::string key = ToUpper(std::string(name));
  auto loaded = gs_NameToComponent.find(key);
  if (loaded != gs_NameToComponent.end()) {
    // A repeated load shares the running instance and does not compare interfaceVersion again. Two
    // loads give a count of 2; the first unload then returns 1 and the second returns 0 and
    // removes the component.
    loaded->second->references++;
    return loaded->second;
  }
  OVFile path;
  if (!FindComponentLibrary(key, path)) return nullptr;
  __SHARED_LIB_STRUCT* library = shared_lib_load(path);
  if (!library) return nullptr;
  if (!Start_client(library, interfaceVersion)) {
    shared_lib_unload(library);
    return nullptr;
  }
  auto* component = new LoadedComponent{library, 1, key};
  // Entered only after a successful start, so a library that failed to start is never found by
  // name.
  gs_NameToComponent[key] = component;
  return component;
}

int32_t component_unload(void* loaded) {
  auto* component = static_cast<LoadedComponent*>(loaded);
  if (!Is_loaded(component) || component->references <= 0) return 0;  // unknown, or being unloaded
  // At 0 the entry stays in the map while the shutdown below runs. The component can still look up
  // its symbols then, and a nested unload of it ends at the check above instead of shutting it
  // down twice.
  if (--component->references > 0) return component->references;
  auto shutdown = reinterpret_cast<ClientShutdown>(shared_lib_get_proc(component->library, "component_client_shutdown"));
  if (shutdown) shutdown();
  // Comes after the shutdown call, whose code lives in this library.
  shared_lib_unload(component->library);
  gs_NameToComponent.erase(component->name);
  delete component;
  return 0;
}

ComponentProc component_get_proc(void* loaded, const char* symbol) {
  auto* component = static_cast<LoadedComponent*>(loaded);
  if (!Is_loaded(component) || !symbol) return nullptr;
  return reinterpret_cast<ComponentProc>(shared_lib_get_proc(component->library, symbol));
}

// Returns the size needed including the terminator, or 0 when nothing is found. "/opt/a.so" needs
// 10; with a null or smaller buffer nothing is written, so a caller can ask for the size first.
int32_t component_get_path(const char* name, const char* kind, char* buffer, uint32_t size) {
  if (!name || !kind) return 0;
  ComponentList list;
  BuildComponentList(list, false);
  OVFile file;
  if (!list.FindFile(name, kind, file)) return 0;
  std::string path = file.Swizzle();
  uint32_t needed = uint32_t(path.size()) + 1;
  if (buffer && size >= needed) std::memcpy(buffer, path.c_str(), needed);
  return int32_t(needed);
}

int32_t component_current_version(const char* name) {
  if (!name) return 0;
  ComponentList list;
  BuildComponentList(list, false);
  return list.Available(name);
}

// Resets the table alone; components already in the map stay there.
void Init_component_load() {
  s_LoaderTable = {};
  s_LoaderInitialized = false;
}
