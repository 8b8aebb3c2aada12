// The browser's side of the scriptable objects in the plug-in tests: made through the class, kept while alive;
// the browser frees what is left when a test ends, as a page does when it closes.
#pragma once

#include <set>

#include "plugin/np_interface.h"

namespace plugintest {

inline std::set<NPObject*> s_Objects;

inline NPObject* Create_object(NPP npp, NPClass* aClass) {
  NPObject* object = aClass->allocate(npp, aClass);
  object->_class = aClass;
  object->referenceCount = 1;
  s_Objects.insert(object);
  return object;
}

inline void Release_object(NPObject* object) {
  if (--object->referenceCount > 0) return;
  s_Objects.erase(object);
  object->_class->deallocate(object);
}

inline void Free_objects() {
  for (NPObject* object : s_Objects) object->_class->deallocate(object);
  s_Objects.clear();
}

}  // namespace plugintest
