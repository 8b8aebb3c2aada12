// Instances and the player's stop. The stop holds no lock while it waits for the engine thread, so that
// the engine can finish a frame under g_Lock; it cancels the downloads first, so that no stalled transfer
// holds the engine.
#include "plugin/plugin_instance.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/errors.h"
#include "foundation/job_thread.h"
#include "host/download_manager.h"
#include "host/host_stop.h"
#include "natives/ovx_main.h"
#include "host/script_messages.h"
#include "host/sound_output.h"
#include "host/temporary_files.h"
#include "platform/gl_layer.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_window.h"

namespace {

// The pause between clearing the window and waiting for the engine thread.
constexpr auto kStopPause = std::chrono::milliseconds(100);

// The player's state as a new instance takes it.
void Reset_player_state(NPP instance) {
  g_isPlayerRunning = true;
  g_instance = instance;
  m_RemoteAppletPath.clear();
  m_CommandArgs.clear();
  m_Resources.clear();
  g_IsPluginSafari = false;
  m_BaseUrl.clear();
  {
    std::lock_guard<std::mutex> hold(g_GetUrlNotifyLock);
    g_GetUrlNotifyList.clear();
  }
  {
    std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
    g_ScriptCodeList.clear();
  }
  {
    std::lock_guard<std::mutex> hold(m_PluginLock);
    g_needResize = false;
    g_PendingMessages.clear();
    g_PendingMessageBytes = 0;
    g_QueuedMessageBytes = 0;
  }
  m_DoAbort = false;
  g_drawProgress = true;
  g_drawProgressText = false;
  g_totalAppletSize = 0;
  g_currentAppletSize = 0;
  // A press of an earlier page (closed with the button held) is no press of this player's applet.
  g_isMouseDown = false;
  g_lastButtonDown = 0xffff;
}

// Releases the instance's scriptable object, if it has one.
void Release_scriptable_object(NPP instance) {
  if (instance->pdata == nullptr) return;
  browser->releaseobject(static_cast<NPObject*>(instance->pdata));
  instance->pdata = nullptr;
}

// Waits for the engine thread; false when it had to be let go.
bool Wait_for_engine_thread() {
  if (!Has_plugin_thread(g_thread)) return true;
  return Join_plugin_thread(&g_thread, kPluginStopGraceMs);
}

// What the player kept for the engine, freed once no engine thread can use it.
void Free_player() {
  g_isPlayerRunning = false;
  delete m_DownloadManager;
  m_DownloadManager = nullptr;
  g_instance = nullptr;
  g_isAppletRunning = false;
  g_npwindow = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_PluginLock);
    g_Port = {};
  }
  delete g_pluginWindow;
  g_pluginWindow = nullptr;
  Delete_temporary_files(&m_TempFilenames);
  m_CurlLock.reset();
  Free_engine_state();
}

// Once no engine thread runs: the threads the loader keeps, the driver's display and the sound output, with
// their threads, end with the player; the next player makes them again.
void End_engine_threads() {
  End_job_threads();
  OVGLContext::Release_display();
  Close_sound_output();
}

}  // namespace

void Free_let_go_player() {
  if (!g_isPlayerRunning || g_instance != nullptr || !g_thread.let_go || Let_go_thread_running(g_thread)) return;
  g_thread.let_go.reset();
  Free_player();
  End_engine_threads();
}

NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  if (instance == nullptr || browser == nullptr) return kNPErrGenericError;
  try {
    Free_let_go_player();
    if (!m_CurlLock) m_CurlLock = std::make_unique<std::mutex>();
    if (browser->version >= kNPScriptingVersion) instance->pdata = browser->createobject(instance, getPluginClass());
    if (g_isPlayerRunning) {
      MessageBox(nullptr, kTooManyInstancesText, kTooManyInstancesTitle, 0);
      return kNPErrNoError;
    }
    Reset_player_state(instance);
    ParseArgumentList(argc, argn, argv);
  } catch (...) {
    // The browser forgets a failed instance: it leaves no player and no object behind.
    if (g_instance == instance) {
      g_instance = nullptr;
      g_isPlayerRunning = false;
    }
    Release_scriptable_object(instance);
    return kNPErrGenericError;
  }
  return kNPErrNoError;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  if (instance == nullptr) return kNPErrGenericError;
  if (instance == g_instance) DestroyOrvantium();
  Release_scriptable_object(instance);
  return kNPErrNoError;
}

void NPP_Print(NPP, NPPrint*) {}

void NPP_URLNotify(NPP, const char*, NPReason, void*) {}

NPError NPP_SetValue(NPP, NPNVariable, void*) { return kNPErrGenericError; }

void ParseArgumentList(int argc, char* argn[], char* argv[]) {
  for (int i = 0; i < argc; i++) {
    if (argn[i] == nullptr || argv[i] == nullptr) continue;
    std::string name = argn[i];
    strlwr(name.data());
    if (name == "appletsrc") {
      m_RemoteAppletPath = argv[i];
    } else if (name == "commandline") {
      m_CommandArgs = argv[i];
    } else if (name == "resources") {
      m_Resources = argv[i];
    } else if (name == "browser") {
      if (std::strstr(argv[i], "Safari") != nullptr) g_IsPluginSafari = true;
    }
  }
}

void DestroyOrvantium() {
  m_DoAbort = true;
  OVHostStop();
  if (m_DownloadManager != nullptr) m_DownloadManager->CancelAllRequests();
  std::this_thread::sleep_for(kStopPause);
  if (!Wait_for_engine_thread()) {
    g_instance = nullptr;
    // The thread keeps the player until it ends; then the transfers it may have used, and their folder, go.
    DownloadManager* manager = m_DownloadManager;
    if (manager != nullptr) At_let_go_thread_end(&g_thread, [manager] { manager->ShutdownDownloader(); });
    return;
  }
  Free_player();
  End_engine_threads();
}

void MessageBox(void*, const char* text, const char* title, unsigned) { Show_alert(title, text); }

char* strlwr(char* s) {
  if (s == nullptr) return s;
  for (char* c = s; *c != '\0'; c++) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return s;
}
