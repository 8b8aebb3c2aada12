// The plug-in's window and the browser's streams, least forms.
#include "plugin/plugin_streams.h"

#include "host/download_manager.h"
#include "plugin/np_downloader.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_window.h"

namespace {

// The download manager of the player, with the browser as its back end and no base URL yet.
void Make_download_manager() {
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new NPDownloader(g_pluginWindow), "");
}

}  // namespace

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  if (window == nullptr || window->window == nullptr || instance != g_instance) return kNPErrNoError;
  if (g_pluginWindow == nullptr) {
    g_pluginWindow = new OVPluginWindow(window->window);
  } else {
    g_pluginWindow->Set_port(window->window);
  }
  mainWindow = g_pluginWindow;
  g_npwindow = window;
  if (m_DownloadManager == nullptr) Make_download_manager();
  return kNPErrNoError;
}

NPError NPP_NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return kNPErrGenericError; }

NPError NPP_DestroyStream(NPP, NPStream*, NPReason) { return kNPErrNoError; }

void NPP_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t NPP_WriteReady(NPP, NPStream*) { return 0; }

int32_t NPP_Write(NPP, NPStream*, int32_t, int32_t, void*) { return 0; }
