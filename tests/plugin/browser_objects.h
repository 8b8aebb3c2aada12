// The browser's side of the scriptable objects in the plug-in tests: made through the class, kept while alive;
// the browser frees what is left when a test ends, as a page does when it closes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "foundation/message_queue.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "plugin/np_interface.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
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

// The browser's identifiers: one interned name a pointer.
inline NPIdentifier Identifier(const char* name) {
  static std::set<std::string> interned;
  return const_cast<char*>(interned.insert(name).first->c_str());
}

inline void Get_string_identifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers) {
  for (int32_t i = 0; i < count; i++) identifiers[i] = Identifier(names[i]);
}

// A browser whose page scripts the plug-in: objects are retained, names are identifiers, alerts start cleared
// and the messages sent go to a fresh queue. A test sets more of funcs_ before this SetUp.
class ScriptingBrowserTest : public BrowserTest {
 protected:
  void SetUp() override {
    funcs_.retainobject = [](NPObject* object) {
      object->referenceCount++;
      return object;
    };
    funcs_.getstringidentifiers = Get_string_identifiers;
    BrowserTest::SetUp();
    ovtest::Clear_alerts();
    g_MessageQueue = new OVMessageQueue;
  }
  void TearDown() override {
    BrowserTest::TearDown();
    delete g_MessageQueue;
    g_MessageQueue = nullptr;
  }

  // SendMessage(text) on the object; its answer.
  static bool Send(NPObject* object, const std::string& text) {
    NPVariant argument = {};
    argument.type = NPVariantType_String;
    argument.value.stringValue = {text.data(), uint32_t(text.size())};
    NPVariant result = {};
    return object->_class->invoke(object, Identifier(kSendMessageMethod), &argument, 1, &result);
  }
};

}  // namespace plugintest
