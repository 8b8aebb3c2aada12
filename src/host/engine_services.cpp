// The engine's service bindings: the component loader, the linked-in image library, the page-message queue, the XML parser check and the resource finder, each with its exit handler.
#include "host/engine_services.h"

#include <expat.h>

#include <utility>

#include "foundation/budgets.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/memory.h"
#include "foundation/message_queue.h"
#include "host/component_load.h"
#include "host/imagelib_client.h"
#include "host/resource_finder.h"
#include "foundation/stack_mutex.h"

namespace {

// The host's services for components: version 2, engine memory, ComponentDie, no busy callback.
const ComponentHostTable* Host_services() {
  static const ComponentHostTable services = {
      2,       OVMalloc, OVFree,  reinterpret_cast<ComponentProc>(ComponentDie),
      nullptr, 0,        nullptr, nullptr,
      nullptr, nullptr,  nullptr, OVRealloc};
  return &services;
}

// Sets g_MessageQueue, returning the one before, under the engine lock: the host thread pushes the page's
// messages under it.
OVMessageQueue* Exchange_message_queue(OVMessageQueue* queue) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  return std::exchange(g_MessageQueue, queue);
}

}  // namespace

void InitComponentLoad() {
  if (!component_load_init(Host_services())) {
    OVError(kErrStartup, 0, __FILE__, __LINE__, "Unable to initialized component loading library\n");
  }
  OVAtExit(component_load_shutdown, nullptr, "component_load_shutdown");
}

void InitImagelibLoad() {
  if (!imagelib_client_init(img_component_load, component_unload, component_get_proc)) {
    OVError(kErrStartup, 0, __FILE__, __LINE__, "Error loading image library.\n");
  }
  OVAtExit(imagelib_client_shutdown, nullptr, "imagelib_client_shutdown");
}

void InitMessageQueue() {
  Exchange_message_queue(new OVMessageQueue(Memory_budget(0)));
  OVAtExit(message_queue_shutdown, nullptr, "message_queue_shutdown");
}

void Check_xml_parser() {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser) XML_ParserFree(parser);
}

void InitResourceFinder() {
  CResourceFinder::Instance();
  OVAtExit(free_resource_finder, nullptr, "deleting resource finder");
}

void LoadRequiredComponents() {}

void ComponentDie(void*) {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "A fatal error occured. OVE terminating.\n");
}

void message_queue_shutdown(void*) { delete Exchange_message_queue(nullptr); }

void free_resource_finder(void*) { CResourceFinder::Destroy(); }
