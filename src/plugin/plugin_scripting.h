// The scriptable object that page script reaches. Least form until page scripting is built: the class
// allocates and frees its objects, and the browser is not given one.
#pragma once

#include "plugin/np_interface.h"

// A scriptable object: the browser's header, then the instance it belongs to.
struct PluginObject {
  NPObject header;
  NPP npp;
};

// The class of the scriptable object.
NPClass* getPluginClass();
// Makes an object for the instance.
NPObject* pluginAllocate(NPP npp, NPClass* aClass);
// Frees an object that pluginAllocate made.
void pluginDeallocate(NPObject* npobj);

// Refuses every variable: 1.
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
