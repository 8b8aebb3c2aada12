// The exported entry points: the browser's table is kept, the plug-in's table filled.
#include "plugin/plugin_entries.h"

#include <cstddef>
#include <cstring>

#include "foundation/job_thread.h"
#include "host/download_manager.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

NPBrowserFuncs s_BrowserCopy;  // the legacy entry's copy of the browser's table

// Where the scripting entries of the browser's table begin.
constexpr size_t kScriptingOffset = offsetof(NPBrowserFuncs, getstringidentifiers);

}  // namespace

NPError NP_Initialize(NPBrowserFuncs* browserFuncs) {
  browser = browserFuncs;
  g_IsPlugin = true;
  return kNPErrNoError;
}

NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  pluginFuncs->size = kPluginFuncsSize;
  pluginFuncs->version = kPluginFuncsVersion;
  pluginFuncs->newp = NPP_New;
  pluginFuncs->destroy = NPP_Destroy;
  pluginFuncs->setwindow = NPP_SetWindow;
  pluginFuncs->newstream = NPP_NewStream;
  pluginFuncs->destroystream = NPP_DestroyStream;
  pluginFuncs->asfile = NPP_StreamAsFile;
  pluginFuncs->writeready = NPP_WriteReady;
  pluginFuncs->write = NPP_Write;
  pluginFuncs->print = NPP_Print;
  pluginFuncs->event = NPP_HandleEvent;
  pluginFuncs->urlnotify = NPP_URLNotify;
  pluginFuncs->getvalue = NPP_GetValue;
  pluginFuncs->setvalue = NPP_SetValue;
  return kNPErrNoError;
}

NPError NP_Shutdown() {
  Free_let_go_player();  // its engine thread may have ended after the last NPP_New
  End_job_threads();     // no thread of the library may outlive it
  return kNPErrNoError;
}

NPError Legacy_main(NPBrowserFuncs* browserFuncs, NPPluginFuncs* pluginFuncs, NP_ShutdownFunc* shutdown) {
  std::memset(&s_BrowserCopy, 0, sizeof s_BrowserCopy);
  size_t copied = browserFuncs->version >= kNPScriptingVersion ? sizeof(NPBrowserFuncs) : kScriptingOffset;
  std::memcpy(&s_BrowserCopy, browserFuncs, copied);
  NP_Initialize(&s_BrowserCopy);
  NP_GetEntryPoints(pluginFuncs);
  *shutdown = NP_Shutdown;
  return kNPErrNoError;
}
