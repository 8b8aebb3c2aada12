// The scriptable object, least form.
#include "plugin/plugin_scripting.h"

namespace {

NPClass pluginClass = {1, pluginAllocate, pluginDeallocate, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

NPClass* getPluginClass() { return &pluginClass; }

NPObject* pluginAllocate(NPP npp, NPClass*) {
  PluginObject* object = new PluginObject{};
  object->npp = npp;
  return &object->header;
}

void pluginDeallocate(NPObject* npobj) { delete reinterpret_cast<PluginObject*>(npobj); }

NPError NPP_GetValue(NPP, NPPVariable, void*) { return kNPErrGenericError; }
