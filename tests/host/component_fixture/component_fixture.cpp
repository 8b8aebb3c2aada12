// A component library for the loader's tests. Word 5 of the table it receives points at a counter:
// init adds 1 and shutdown adds 100. Built twice: one init accepts, the other refuses.
#include <cstdint>

#include "host/component_client.h"

namespace {
int32_t* s_Counter = nullptr;  // the test's counter
}

extern "C" {

__attribute__((visibility("default"))) bool component_client_init(const ComponentHostTable* table) {
  s_Counter = reinterpret_cast<int32_t*>(table->reserved);
  if (s_Counter) *s_Counter += 1;
  return FIXTURE_INIT_RESULT;
}

__attribute__((visibility("default"))) void component_client_shutdown() {
  if (s_Counter) *s_Counter += 100;
}

__attribute__((visibility("default"))) int32_t component_client_interface_version() { return 3; }

__attribute__((visibility("default"))) int32_t fixture_answer() { return 42; }
}
