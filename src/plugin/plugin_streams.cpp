// The plug-in's window and the browser's streams. Each stream holds a reference on its request, taken in
// NPP_NewStream and dropped in NPP_DestroyStream, so that a second stream of one request (the page location
// sent twice) never drops a reference it does not hold.
#include "plugin/plugin_streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/download_manager.h"
#include "host/host_window.h"
#include "plugin/applet_download.h"
#include "plugin/np_downloader.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_window.h"

namespace {

// The word in the path of a browser cache file that switches on self-fetch mode.
constexpr const char* kCachePathWord = "WebKit";

// The download manager of the player, with the browser as its back end and no base URL yet; then the request
// for the page's location. Kept only once both are made, so that a failed first window is made again.
void Make_download_manager() {
  auto manager = std::make_unique<DownloadManager>();
  manager->Initialize(new NPDownloader(g_pluginWindow), "");
  IHttpRequest* location = manager->StartDownload(kPageLocationUrl, true);
  m_DownloadManager = manager.release();
  if (location != nullptr) location->Release();
}

// A corner coordinate of the plug-in's rectangles, held within half the 32-bit range so that a width,
// height or centre computed from two of them never overflows.
int32_t Corner(int64_t value) {
  constexpr int64_t kLimit = INT32_MAX / 2;
  return int32_t(std::clamp(value, -kLimit, kLimit));
}

// The plug-in's rectangles and size from the window record; m_PluginLock held.
void Store_geometry(const NPWindow& window) {
  g_Port = *window.window;
  g_Rect.top = Corner(-int64_t(window.window->porty));
  g_Rect.left = Corner(-int64_t(window.window->portx));
  g_Rect.bottom = Corner(int64_t(g_Rect.top) + window.height);
  g_Rect.right = Corner(int64_t(g_Rect.left) + window.width);
  const NPRect& clip = window.clipRect;
  g_RectClip = {Corner(clip.left), Corner(clip.top), Corner(clip.right), Corner(clip.bottom)};
  g_WindowWidth = window.width;
  g_WindowHeight = window.height;
}

IHttpRequest* Stream_request(NPStream* stream) {
  return stream == nullptr ? nullptr : static_cast<IHttpRequest*>(stream->pdata);
}

// The stream's request while it belongs to the running player's manager; null for a stream that outlived
// the player it was made for (its back end is gone).
IHttpRequest* Live_request(NPStream* stream) {
  IHttpRequest* request = Stream_request(stream);
  if (request == nullptr || m_DownloadManager == nullptr) return nullptr;
  return m_DownloadManager->Holds(request) ? request : nullptr;
}

// Asks the browser to redraw the plug-in's area.
void Invalidate_plugin_rect(NPP instance) {
  NPRect rect;
  {
    std::lock_guard<std::mutex> hold(m_PluginLock);
    rect = {g_Rect.top, g_Rect.left, g_Rect.bottom, g_Rect.right};
  }
  browser->invalidaterect(instance, &rect);
}

// Drops the stream's reference on its request.
void Release_stream(NPStream* stream) {
  if (IHttpRequest* request = Stream_request(stream)) request->Release();
  stream->pdata = nullptr;
}

bool Is_page_location(IHttpRequest* request) {
  return request->IsJavascriptRequest() && request->GetUrl() == kPageLocationUrl;
}

// The status a stream ends with: done only for reason 0 and, but for a script request, a kept file.
int End_status(IHttpRequest* request, NPReason reason) {
  if (reason != 0 || request->GetShutdownDownload()) return 3;
  return request->IsJavascriptRequest() || !request->GetLocalPath().empty() ? 4 : 3;
}

}  // namespace

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  if (window == nullptr || window->window == nullptr || instance != g_instance) return kNPErrNoError;
  try {
    bool first = m_DownloadManager == nullptr;
    if (g_pluginWindow == nullptr) {
      g_pluginWindow = new OVPluginWindow;
      // The engine's pictures take the plug-in's size (no engine thread runs yet); an area out of range leaves
      // the size to the engine, and a later window record resizes the picture.
      if (Picture_size_in_range(window->width, window->height)) {
        g_pluginWindow->Fix_size(int32_t(window->width), int32_t(window->height));
      }
    }
    mainWindow = g_pluginWindow;
    g_npwindow = window;
    if (first) Make_download_manager();
    {
      std::lock_guard<std::mutex> hold(m_PluginLock);
      Store_geometry(*window);
      g_needResize = g_needResize || !first;
    }
    if (!first) Apply_pending_work();
  } catch (...) {
    return kNPErrGenericError;
  }
  return kNPErrNoError;
}

NPError NPP_NewStream(NPP, NPMIMEType, NPStream* stream, NPBool, uint16_t* stype) {
  if (stream == nullptr || stream->url == nullptr || m_DownloadManager == nullptr) return kNPErrInvalidUrl;
  IHttpRequest* request = nullptr;
  try {
    request = m_DownloadManager->FindRequest(stream->url);
  } catch (...) {
    return kNPErrGenericError;
  }
  if (request == nullptr) return kNPErrInvalidUrl;
  request->AddRef();
  stream->pdata = request;
  request->SetStatus(2);
  request->SetSize(stream->end);
  if (stype != nullptr) *stype = request->IsJavascriptRequest() ? kNPNormal : kNPAsFile;
  return kNPErrNoError;
}

int32_t NPP_WriteReady(NPP, NPStream*) { return kWriteReadyBytes; }

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  IHttpRequest* request = Live_request(stream);
  if (request == nullptr || request->GetShutdownDownload() || offset < 0 || len < 0) return -1;
  try {
    uint64_t end = uint64_t(offset) + uint64_t(len);
    // A script result grows by every block, wherever the browser says it lies.
    uint64_t kept = request->IsJavascriptRequest() ? request->GetJavascriptResult().size() + uint64_t(len) : 0;
    NPDownloader* downloader = Downloader_of(request);
    if (downloader == nullptr || end > downloader->Max_bytes() || kept > downloader->Max_bytes()) {
      request->SetShutdownDownload(true);
      return -1;
    }
    request->SetDownloadedSize(static_cast<unsigned long>(end));
    Invalidate_plugin_rect(instance);
    if (request->IsJavascriptRequest()) request->GetJavascriptResult().append(static_cast<char*>(buffer), size_t(len));
    return len;
  } catch (...) {
    return 0;
  }
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  IHttpRequest* request = Live_request(stream);
  if (m_DoAbort || request == nullptr || fname == nullptr) return;
  try {
    if (std::strstr(fname, kCachePathWord) != nullptr) g_IsPluginSafari = true;
    NPDownloader* downloader = Downloader_of(request);
    if (downloader != nullptr && !request->IsJavascriptRequest()) {
      request->SetLocalPath(downloader->Keep_stream_file(fname));
    }
    Invalidate_plugin_rect(instance);
  } catch (...) {
  }
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  IHttpRequest* request = Live_request(stream);
  if (request == nullptr || instance != g_instance) {
    if (stream != nullptr && stream->pdata != nullptr) Release_stream(stream);
    return kNPErrNoError;
  }
  try {
    if (reason == kNPReasonUserBreak) {
      Release_stream(stream);
      DestroyOrvantium();
      return kNPErrNoError;
    }
    request->SetStatus(End_status(request, reason));
    if (Is_page_location(request) && !g_isAppletRunning) {
      g_isAppletRunning = true;
      Page_location_arrived(request->GetJavascriptResult());
    }
  } catch (...) {
  }
  Release_stream(stream);
  return kNPErrNoError;
}
