// The plug-in's process-wide state.
#include "plugin/plugin_state.h"

#include "plugin/plugin_window.h"

// Holds the one player's state as globals that the browser, download and engine threads share.
// Atomics carry single flags and counts between threads, while the port, sizes and pending
// messages change together under m_PluginLock. Init_plugin_state repeats these starting values by
// assignment, so a variable added here needs a line there too.
NPBrowserFuncs* browser = nullptr;
std::atomic<NPP> g_instance{nullptr};
bool g_isPlayerRunning = false;
bool g_IsPluginSafari = false;
std::string m_RemoteAppletPath;
std::string m_CommandArgs;
std::string m_Resources;
std::string m_BaseUrl;
plugin_thread_type g_thread;
std::atomic<bool> m_DoAbort{false};
std::atomic<bool> g_drawProgress{true};
std::atomic<bool> g_drawProgressText{false};
std::atomic<int64_t> g_totalAppletSize{0};
std::atomic<int64_t> g_currentAppletSize{0};
bool g_isAppletRunning = false;
NPWindow* g_npwindow = nullptr;
OVPluginWindow* g_pluginWindow = nullptr;
std::vector<IHttpRequest*> g_GetUrlNotifyList;
std::mutex g_GetUrlNotifyLock;
std::mutex m_PluginLock;
NPPort g_Port = {};
uint32_t g_WindowWidth = 0;
uint32_t g_WindowHeight = 0;
bool g_needResize = false;
std::vector<std::string> g_PendingMessages;
uint64_t g_PendingMessageBytes = 0;
uint64_t g_QueuedMessageBytes = 0;
bool g_isMouseDown = false;
uint32_t g_lastButtonDown = 0xffff;
std::unique_ptr<std::mutex> m_CurlLock;
std::vector<std::string> m_TempFilenames;

void Post_null_event() {
  // One read of the atomic serves both the null check and the call, so a stop that clears
  // g_instance in between cannot turn the argument null.
  NPP instance = g_instance;
  if (browser == nullptr || browser->wake == nullptr || instance == nullptr) return;
  NPEvent event = {};
  event.message = kNullEventMessage;
  browser->wake(instance, &event);
}

void Init_plugin_state() {
  browser = nullptr;
  g_instance = nullptr;
  g_isPlayerRunning = false;
  g_IsPluginSafari = false;
  m_RemoteAppletPath.clear();
  m_CommandArgs.clear();
  m_Resources.clear();
  m_BaseUrl.clear();
  g_thread = {};
  m_DoAbort = false;
  g_drawProgress = true;
  g_drawProgressText = false;
  g_totalAppletSize = 0;
  g_currentAppletSize = 0;
  g_isAppletRunning = false;
  g_npwindow = nullptr;
  // The state header only forward-declares the class; plugin_window.h supplies the full type this
  // delete needs.
  delete g_pluginWindow;
  g_pluginWindow = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_GetUrlNotifyLock);
    g_GetUrlNotifyList.clear();
  }
  // Taken only after g_GetUrlNotifyLock is released, so the two are never nested here; held to the
  // end.
  std::lock_guard<std::mutex> hold(m_PluginLock);
  g_Rect = {};
  g_RectClip = {};
  g_Port = {};
  g_WindowWidth = 0;
  g_WindowHeight = 0;
  g_needResize = false;
  g_PendingMessages.clear();
  // Both byte counts must drop with the list: Keep_pending_message adds them up, and a stale sum
  // could refuse new messages.
  g_PendingMessageBytes = 0;
  g_QueuedMessageBytes = 0;
  m_CurlLock.reset();
  m_TempFilenames.clear();
  g_isMouseDown = false;
  g_lastButtonDown = 0xffff;
}
