// The client side of the component services: the host's service table and the copy a linked-in client keeps.
#include "host/component_client.h"

#include "foundation/memory.h"

namespace {

// The host's services for linked-in components: engine memory; no loader entries, no callbacks.
const ComponentHostTable s_HostTable = {2, OVMalloc, OVFree, nullptr, nullptr, 0,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, OVRealloc};

ComponentHostTable s_ClientTable = {};  // the copy kept by component_client_init_simple
bool s_ClientInitialized = false;       // whether s_ClientTable holds a table

}  // namespace

const ComponentHostTable* Component_host_table() { return &s_HostTable; }

bool component_client_init_simple(const ComponentHostTable* table) {
  s_ClientTable = *table;
  if (table->version <= 1) s_ClientTable.reallocate = nullptr;
  s_ClientInitialized = true;
  return true;
}

void component_client_shutdown_simple() {}

const ComponentHostTable* Component_client_table() { return s_ClientInitialized ? &s_ClientTable : nullptr; }

void Init_component_client() {
  s_ClientTable = {};
  s_ClientInitialized = false;
}
