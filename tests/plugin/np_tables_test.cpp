// The function tables that the library and its host share: their layouts are fixed at compile time, the
// plug-in table reaches each entry in order, and the legacy entry copies the browser's table by version.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "plugin/np_interface.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

// Offsets are written as 8 + n * kEntry, where n is the entry's place in its table. The leading 8
// covers the size and version fields with the padding after them. With 8-byte pointers, setwindow
// (n = 2) must sit at byte 24. A field moved, inserted or widened on either side breaks the build
// here instead of sending a call to the wrong function.
constexpr size_t kEntry = sizeof(void*);

// The plug-in table: size and version, then the entries in table order.
static_assert(offsetof(NPPluginFuncs, size) == 0);
static_assert(offsetof(NPPluginFuncs, version) == 2);
static_assert(offsetof(NPPluginFuncs, newp) == 8 + 0 * kEntry);
static_assert(offsetof(NPPluginFuncs, destroy) == 8 + 1 * kEntry);
static_assert(offsetof(NPPluginFuncs, setwindow) == 8 + 2 * kEntry);
static_assert(offsetof(NPPluginFuncs, newstream) == 8 + 3 * kEntry);
static_assert(offsetof(NPPluginFuncs, destroystream) == 8 + 4 * kEntry);
static_assert(offsetof(NPPluginFuncs, asfile) == 8 + 5 * kEntry);
static_assert(offsetof(NPPluginFuncs, writeready) == 8 + 6 * kEntry);
static_assert(offsetof(NPPluginFuncs, write) == 8 + 7 * kEntry);
static_assert(offsetof(NPPluginFuncs, print) == 8 + 8 * kEntry);
static_assert(offsetof(NPPluginFuncs, event) == 8 + 9 * kEntry);
static_assert(offsetof(NPPluginFuncs, urlnotify) == 8 + 10 * kEntry);
static_assert(offsetof(NPPluginFuncs, javaClass) == 8 + 11 * kEntry);
static_assert(offsetof(NPPluginFuncs, getvalue) == 8 + 12 * kEntry);
static_assert(offsetof(NPPluginFuncs, setvalue) == 8 + 13 * kEntry);
// The total catches an entry added after setvalue, which would leave every offset above unchanged.
// With 8-byte pointers it is 8 + 14 * 8 = 120.
static_assert(sizeof(NPPluginFuncs) == 8 + 14 * kEntry);

// The browser table: the plain entries, the wake-up, then the scripting entries.
static_assert(offsetof(NPBrowserFuncs, size) == 0);
static_assert(offsetof(NPBrowserFuncs, version) == 2);
static_assert(offsetof(NPBrowserFuncs, geturlnotify) == 8 + 0 * kEntry);
static_assert(offsetof(NPBrowserFuncs, geturl) == 8 + 1 * kEntry);
static_assert(offsetof(NPBrowserFuncs, invalidaterect) == 8 + 2 * kEntry);
static_assert(offsetof(NPBrowserFuncs, uagent) == 8 + 3 * kEntry);
static_assert(offsetof(NPBrowserFuncs, wake) == 8 + 4 * kEntry);
static_assert(offsetof(NPBrowserFuncs, getstringidentifiers) == 8 + 5 * kEntry);
static_assert(offsetof(NPBrowserFuncs, createobject) == 8 + 6 * kEntry);
static_assert(offsetof(NPBrowserFuncs, retainobject) == 8 + 7 * kEntry);
static_assert(offsetof(NPBrowserFuncs, releaseobject) == 8 + 8 * kEntry);
static_assert(sizeof(NPBrowserFuncs) == 8 + 9 * kEntry);

// The records the two sides exchange.
static_assert(offsetof(NPP_t, pdata) == 0 && offsetof(NPP_t, ndata) == kEntry);
// Only the two ends are pinned: nine pointer widths between them leave room for eight entries, but
// their order among themselves is not checked here.
static_assert(offsetof(NPClass, allocate) == 8 && offsetof(NPClass, removeProperty) == 8 + 9 * kEntry);
static_assert(offsetof(NPObject, _class) == 0 && offsetof(NPObject, referenceCount) == kEntry);
static_assert(offsetof(NPEvent, message) == 8 && sizeof(NPEvent::message) == kEntry);
// porty at 20 in a record of 24 leaves four bytes for it and no tail padding.
static_assert(offsetof(NPPort, pixels) == 0 && offsetof(NPPort, porty) == 20 && sizeof(NPPort) == 24);
static_assert(offsetof(NPWindow, window) == 0 && offsetof(NPWindow, clipRect) == 24);
// The value has 16 bytes, enough for a string's pointer and 32-bit length with 8-byte pointers.
static_assert(offsetof(NPVariant, value) == 8 && sizeof(NPVariant) == 24);

TEST(PluginTableTest, EntryPointsFillTheTableInOrderWithSizeFourAndVersionEleven) {
  NPPluginFuncs funcs;
  // The fill makes an entry that NP_GetEntryPoints skips keep a recognisable non-null value. In a
  // zeroed table, a skipped javaClass and one overwritten with null would look the same.
  std::memset(&funcs, 0x5a, sizeof funcs);
  void* java_class = funcs.javaClass;
  EXPECT_EQ(NP_GetEntryPoints(&funcs), 0);
  // The expected size is the literal 4, not sizeof(NPPluginFuncs).
  EXPECT_EQ(funcs.size, 4);
  EXPECT_EQ(funcs.version, 11);
  EXPECT_EQ(funcs.newp, &NPP_New);
  EXPECT_EQ(funcs.destroy, &NPP_Destroy);
  EXPECT_EQ(funcs.setwindow, &NPP_SetWindow);
  EXPECT_EQ(funcs.newstream, &NPP_NewStream);
  EXPECT_EQ(funcs.destroystream, &NPP_DestroyStream);
  EXPECT_EQ(funcs.asfile, &NPP_StreamAsFile);
  EXPECT_EQ(funcs.writeready, &NPP_WriteReady);
  EXPECT_EQ(funcs.write, &NPP_Write);
  EXPECT_EQ(funcs.print, &NPP_Print);
  EXPECT_EQ(funcs.event, &NPP_HandleEvent);
  EXPECT_EQ(funcs.urlnotify, &NPP_URLNotify);
  // javaClass must come back untouched, so a host that wants it null has to clear the table before
  // the call.
  EXPECT_EQ(funcs.javaClass, java_class);
  EXPECT_EQ(funcs.getvalue, &NPP_GetValue);
  EXPECT_EQ(funcs.setvalue, &NPP_SetValue);
}

TEST(PluginTableTest, CallsThroughTheTableGiveTheEntriesAnswers) {
  NPPluginFuncs funcs = {};
  NP_GetEntryPoints(&funcs);
  // The instance is zeroed, so pdata is null and these entries must answer without any plug-in
  // data behind it.
  NPP_t instance = {};
  NPEvent null_event = {};
  EXPECT_EQ(funcs.setvalue(&instance, NPNVariable(0), nullptr), 1);
  // The result pointer is null too, so the entry has to return its error without storing through
  // it.
  EXPECT_EQ(funcs.getvalue(&instance, NPPVpluginScriptableNPObject, nullptr), 1);
  EXPECT_EQ(funcs.event(&instance, &null_event), 0);
  EXPECT_EQ(funcs.writeready(&instance, nullptr), 3072);
  EXPECT_EQ(funcs.setwindow(&instance, nullptr), 0);
}

// The checks below use only the addresses of these fakes: wake is compared by identity, the other
// two against null.
void Fake_wake(NPP, const NPEvent*) {}
void Fake_identifiers(const NPUTF8**, int32_t, NPIdentifier*) {}
NPObject* Fake_create(NPP, NPClass*) { return nullptr; }

// A browser table of the given version with every entry set.
NPBrowserFuncs Full_browser_table(uint16_t version) {
  // The braces leave the other six entries null; only the three assigned below can show whether an
  // entry was copied.
  NPBrowserFuncs funcs = {};
  funcs.size = sizeof funcs;
  funcs.version = version;
  funcs.wake = Fake_wake;
  funcs.getstringidentifiers = Fake_identifiers;
  funcs.createobject = Fake_create;
  return funcs;
}

TEST(PluginTableTest, LegacyEntryCopiesScriptingEntriesOnlyAboveVersionThirteen) {
  struct Case {
    uint16_t version;
    bool scripting;
  };
  // 13 is the last version without scripting and 14 the first with it; 20 shows that the rule is a
  // threshold and not a match on 14.
  for (Case c : {Case{13, false}, Case{14, true}, Case{20, true}}) {
    // Each pass starts from fresh state, so a table copied in the previous pass cannot satisfy the
    // checks of this one.
    Init_plugin_state();
    NPBrowserFuncs original = Full_browser_table(c.version);
    NPPluginFuncs funcs = {};
    NP_ShutdownFunc shutdown = nullptr;
    EXPECT_EQ(Legacy_main(&original, &funcs, &shutdown), 0);
    // This one is an ASSERT because the lines after it dereference browser.
    ASSERT_NE(browser, nullptr);
    // original dies at the end of each pass, so a kept pointer to it would dangle.
    EXPECT_NE(browser, &original) << "the plug-in keeps a copy";
    EXPECT_EQ(browser->version, c.version);
    EXPECT_EQ(browser->size, sizeof(NPBrowserFuncs));
    EXPECT_EQ(browser->wake, &Fake_wake);
    // The source entry is set for every version, so a null here at 13 comes from the version test
    // and not from an empty source.
    EXPECT_EQ(browser->getstringidentifiers != nullptr, c.scripting) << c.version;
    EXPECT_EQ(browser->createobject != nullptr, c.scripting) << c.version;
    EXPECT_EQ(shutdown, &NP_Shutdown);
    // The legacy entry also fills the plug-in table, with the same size and version as
    // NP_GetEntryPoints.
    EXPECT_EQ(funcs.size, 4);
    EXPECT_EQ(funcs.version, 11);
    EXPECT_EQ(funcs.newp, &NPP_New);
  }
  // Resets the global state once more, so the last pass's browser table does not carry over into
  // later tests in the same process.
  Init_plugin_state();
}

}  // namespace
