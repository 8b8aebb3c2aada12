// The applet download thread. It becomes the engine thread: in the plug-in, where the process is the
// browser's, the engine's exit ends this thread only.
#include "plugin/applet_download.h"

#include <chrono>
#include <thread>
#include <vector>

#include "display/install_display.h"
#include "display/window_valid.h"
#include "foundation/exit.h"
#include "host/download_manager.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "natives/install_natives.h"
#include "natives/ovx_main.h"
#include "plugin/page_params.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_splash.h"
#include "plugin/plugin_state.h"

namespace {

bool Final_status(int status) { return status == 3 || status == 4 || status == 5; }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kAppletPollMs)); }

// Publishes the request's sizes for the splash.
void Note_sizes(IHttpRequest* request) {
  auto total = int64_t(request->GetSize());
  g_totalAppletSize = total;
  if (total > 0) g_drawProgressText = true;
  g_currentAppletSize = int64_t(request->GetDownloadedSize());
}

// Asks the browser thread to redraw the splash.
void Post_update_event() {
  NPP instance = g_instance;
  if (browser == nullptr || instance == nullptr) return;
  NPEvent event = {};
  event.what = kNPUpdateEvent;
  event.message = reinterpret_cast<uintptr_t>(mainWindow.load());
  browser->wake(instance, &event);
}

// Waits for the request's final status; -1 when the window goes first.
int Wait_for_applet(IHttpRequest* request) {
  while (mainWindow != nullptr) {
    int status = request->GetStatus();
    if (status != 4) {
      Note_sizes(request);
      Post_update_event();
      Pause();
    }
    if (Final_status(status)) return status;
  }
  return -1;
}

// The engine's exit in the plug-in: the handlers have run; the engine stops as on a stop of the host, also
// when the browser has given the window again since.
[[noreturn]] void Engine_thread_exit(int) {
  OVHostStop();
  End_engine_thread();
}

// While it lives, the engine's exit ends this thread only; the earlier exit hook comes back when the thread
// ends, however it ends.
class EngineExitHook {
 public:
  EngineExitHook() : previous_(Set_exit_hook(Engine_thread_exit)) {}
  ~EngineExitHook() { Set_exit_hook(previous_); }
  EngineExitHook(const EngineExitHook&) = delete;
  EngineExitHook& operator=(const EngineExitHook&) = delete;

 private:
  OVExitHook previous_;  // the hook before the engine ran
};

// Runs the engine on this thread with its argument words.
void Run_engine(const std::string& local_path) {
  std::vector<std::string> words = Engine_argument_words(local_path, m_CommandArgs);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  DrawLogo(true);
  g_drawProgress = false;
  Init_exit_handlers();  // an earlier run's exit leaves its flags set
  EngineExitHook hook;
  Install_natives();
  Install_display();
  OVXMain(int(words.size()), argv.data());
}

}  // namespace

void Page_location_arrived(const std::string& page_url) {
  std::string folder = Page_folder(page_url);
  m_BaseUrl = folder;
  m_RemoteAppletPath = Applet_url(folder, m_RemoteAppletPath);
  m_DownloadManager->SetBaseUrl(Applet_folder(m_RemoteAppletPath));
  m_BaseUrl = folder;
  StartAppletDownload();
  StartPreResourceLoading();
}

void StartAppletDownload() {
  IHttpRequest* request = m_DownloadManager->StartDownload(m_RemoteAppletPath, false);
  if (request == nullptr) return;
  if (!Start_plugin_thread(&g_thread, AppletDownloadThreadProc, request)) request->Release();
}

void AppletDownloadThreadProc(void* holder) {
  IHttpRequest* request = static_cast<IHttpRequest*>(holder);
  int status = -1;
  try {
    status = Wait_for_applet(request);
  } catch (...) {
  }
  if (status < 0) {
    request->Release();
    return;
  }
  DrawLogo(true);
  g_currentAppletSize = int64_t(request->GetDownloadedSize());
  Post_null_event();
  Pause();
  std::string local_path = request->GetLocalPath();
  request->Release();
  if (mainWindow == nullptr) return;  // the player stopped meanwhile
  if (status != 4) {
    MessageBox(nullptr, kAppletNotFoundText, kAppletNotFoundTitle, 0);
    return;
  }
  Run_engine(local_path);
}

void ParseResourceList(std::map<std::string, std::string>& list) {
  if (!Parse_resource_list(m_Resources, &list)) MessageBox(nullptr, kResourceFormatText, kResourceFormatTitle, 0);
}

void StartPreResourceLoading() {
  std::map<std::string, std::string> list;
  ParseResourceList(list);
  for (const auto& entry : list) {
    IHttpRequest* request = m_DownloadManager->StartDownload(Resource_url(m_BaseUrl, entry.second), false);
    if (request != nullptr) request->Release();
  }
}
