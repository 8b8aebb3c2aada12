// NPDownloader: queued requests and their dispatch. The queue has a lock of its own, so that an engine frame
// that waits on a request (holding g_Lock) never holds up the dispatch that lets the request arrive.
#include "plugin/np_downloader.h"

#include <vector>

#include "plugin/page_params.h"
#include "plugin/plugin_state.h"

namespace {

// Takes the queued requests out of the list.
std::vector<IHttpRequest*> Take_queued() {
  std::lock_guard<std::mutex> hold(g_GetUrlNotifyLock);
  std::vector<IHttpRequest*> taken;
  taken.swap(g_GetUrlNotifyList);
  return taken;
}

// Ends a request that never got going: status 3, the back end's reference released.
void Fail_request(IHttpRequest* request) {
  request->SetStatus(3);
  request->Release();
}

// The back end's reference goes either way: once the browser has the request, the manager's reference and
// each stream's own keep it.
void Ask_browser(IHttpRequest* request) {
  std::string url = request->GetUrl();
  if (g_instance == nullptr || browser->geturlnotify(g_instance, url.c_str(), nullptr, request) != 0) {
    Fail_request(request);
    return;
  }
  request->Release();
}

}  // namespace

NPDownloader* Downloader_of(IHttpRequest* request) { return static_cast<NPDownloader*>(request->GetUserData()); }

void NPDownloader::Submit(IHttpRequest* request) {
  request->AddRef();
  request->SetStatus(1);
  request->SetUserData(this);
  {
    std::lock_guard<std::mutex> hold(g_GetUrlNotifyLock);
    g_GetUrlNotifyList.push_back(request);
  }
  Post_null_event();
}

void NPDownloader::Shutdown() {
  for (IHttpRequest* request : Take_queued()) Fail_request(request);
  curl_.Shutdown();
}

void Dispatch_queued_requests() {
  for (IHttpRequest* request : Take_queued()) {
    if (g_IsPluginSafari && !request->IsJavascriptRequest()) {
      Downloader_of(request)->Fetch_itself(request);
    } else {
      Ask_browser(request);
    }
  }
}

void NPDownloader::Fetch_itself(IHttpRequest* request) {
  if (Url_has_scheme(request->GetUrl(), "file:")) {
    Complete_file_url(request);
    return;
  }
  curl_.Submit(request);
  request->Release();
}

void NPDownloader::Complete_file_url(IHttpRequest* request) {
  std::string copy;
  if (Url_has_scheme(m_BaseUrl, "file:")) copy = curl_.Copy_into_folder(fixPercentToSpace(request->GetUrl()));
  if (copy.empty()) {
    Fail_request(request);
    return;
  }
  request->SetLocalPath(copy);
  request->SetStatus(4);
  request->Release();
}
