// The browser's side of the scriptable objects in the plug-in tests: made through the class, kept while alive;
// the browser frees what is left when a test ends, as a page does when it closes.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "host/host_window.h"
#include "plugin/np_interface.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_state.h"

namespace plugintest {

inline std::set<NPObject*> s_Objects;

inline NPObject* Create_object(NPP npp, NPClass* aClass) {
  NPObject* object = aClass->allocate(npp, aClass);
  if (object == nullptr) return nullptr;
  object->_class = aClass;
  object->referenceCount = 1;
  try {
    s_Objects.insert(object);
  } catch (...) {  // a browser short of memory answers null
    aClass->deallocate(object);
    return nullptr;
  }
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

// A browser whose scriptable objects are the doubles above: the plug-in starts afresh for each test, and
// what a test leaves playing is destroyed after it. A test sets more of funcs_ before this SetUp.
class BrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    Init_plugin_state();
    mainWindow = nullptr;
    funcs_.version = kNPScriptingVersion;
    funcs_.createobject = Create_object;
    funcs_.releaseobject = Release_object;
    funcs_.invalidaterect = [](NPP, NPRect*) {};
    funcs_.wake = [](NPP, const NPEvent*) {};  // the download thread's splash redraws
    NP_Initialize(&funcs_);
  }
  void TearDown() override {
    if (g_instance != nullptr) NPP_Destroy(g_instance, nullptr);
    Free_objects();
    Init_plugin_state();
    mainWindow = nullptr;
  }

  NPBrowserFuncs funcs_ = {};
};

}  // namespace plugintest
