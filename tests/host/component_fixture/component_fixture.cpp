// A component library for the loader's tests. Word 5 of the table it receives points at a counter:
// init adds 1 and shutdown adds 100. Built twice: one init accepts, the other refuses. A test can make a
// loaded copy depend on another component: it loads it through the table and unloads it at shutdown.
#include <cstdint>

#include "host/component_client.h"

namespace {
int32_t* s_Counter = nullptr;                 // the test's counter
const ComponentHostTable* s_Table = nullptr;  // the loader's table
void* s_Dependency = nullptr;                 // a component this copy loaded
}

extern "C" {

__attribute__((visibility("default"))) bool component_client_init(const ComponentHostTable* table) {
  s_Counter = reinterpret_cast<int32_t*>(table->reserved);
  s_Table = table;
  if (s_Counter) *s_Counter += 1;
  return FIXTURE_INIT_RESULT;
}

__attribute__((visibility("default"))) void component_client_shutdown() {
  if (s_Counter) *s_Counter += 100;
  if (s_Dependency) reinterpret_cast<int32_t (*)(void*)>(s_Table->unload)(s_Dependency);
  s_Dependency = nullptr;
}

__attribute__((visibility("default"))) int32_t component_client_interface_version() { return 3; }

__attribute__((visibility("default"))) int32_t fixture_answer() { return 42; }

// Loads the named component as this one's dependency; whether it loaded.
__attribute__((visibility("default"))) bool fixture_depend_on(const char* name) {
  s_Dependency = reinterpret_cast<void* (*)(const char*, int32_t, int32_t)>(s_Table->load)(name, 0, 3);
  return s_Dependency != nullptr;
}
}
