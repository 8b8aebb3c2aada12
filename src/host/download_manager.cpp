// DownloadManager: resolving URLs, sharing requests by file name and handing new ones to the back end.
#include "host/download_manager.h"

#include <algorithm>
#include <cstring>

#include "foundation/string_utils.h"

DownloadManager* m_DownloadManager = nullptr;
bool g_IsPlugin = false;

// The back end goes first because its transfers may still use the requests released below. No lock
// is taken, so no other thread may be using the manager by now.
DownloadManager::~DownloadManager() {
  initialized_ = false;
  if (downloader_ != nullptr) {
    downloader_->Shutdown();
    delete downloader_;
  }
  for (IHttpRequest* request : requests_) request->Release();
}

void DownloadManager::Initialize(IDownloader* downloader, const std::string& baseUrl) {
  std::lock_guard<std::mutex> hold(mutex_);
  // A back end passed to a later call is not taken over: it stays the caller's to delete.
  if (initialized_) return;
  downloader_ = downloader;
  base_url_ = baseUrl;
  initialized_ = true;
}

void DownloadManager::ShutdownDownloader() {
  IDownloader* downloader;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the pointer is read under the lock. Shutdown may wait for transfer threads to end, and
    // other calls on the manager need not wait with it. The pointer is kept, so the destructor
    // calls Shutdown a second time, which a back end must allow.
    downloader = downloader_;
  }
  if (downloader != nullptr) downloader->Shutdown();
}

void DownloadManager::SetBaseUrl(const std::string& baseUrl) {
  std::lock_guard<std::mutex> hold(mutex_);
  base_url_ = baseUrl;
}

std::string DownloadManager::Absolute_url(const std::string& url) const {
  bool script = url.rfind("javascript:", 0) == 0;
  // The base is joined as plain text with no slash added: base "dir/" and "my pic.png" give
  // "dir/my%20pic.png". Blanks in a script URL are escaped too.
  return MakeUrlString(script || PathIsURL(url.c_str()) ? url : base_url_ + url);
}

bool DownloadManager::Holds(IHttpRequest* request) {
  std::lock_guard<std::mutex> hold(mutex_);
  return std::find(requests_.begin(), requests_.end(), request) != requests_.end();
}

IHttpRequest* DownloadManager::StartDownload(const std::string& url, bool javascript) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!initialized_ || downloader_ == nullptr) return nullptr;
  std::string absolute = Absolute_url(url);
  std::string name = StringUtils::PathFindFileName(absolute);
  auto found = table_.find(name);
  // URLs that differ only in their folder share one request. It is returned whatever its status,
  // and the javascript argument is not applied to it.
  if (found != table_.end()) {
    IHttpRequest* request = found->second;
    request->AddRef();
    return request;
  }
  HttpRequest* request = new HttpRequest;
  request->SetUrl(absolute);
  request->SetJavascriptRequest(javascript);
  requests_.push_back(request);
  table_[name] = request;
  // Taken before the lock is released: with the manager's reference alone, CollectGarbage on
  // another thread could drop the request before it is submitted.
  request->AddRef();  // the caller's
  hold.unlock();
  downloader_->Submit(request);
  return request;
}

IHttpRequest* DownloadManager::FindRequest(const std::string& url) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto found = table_.find(StringUtils::PathFindFileName(Absolute_url(url)));
  // No reference is added, so the pointer may dangle after a CollectGarbage unless the caller
  // holds one already.
  return found == table_.end() ? nullptr : found->second;
}

std::string DownloadManager::ResolveUrl(const std::string& url) {
  std::lock_guard<std::mutex> hold(mutex_);
  return Absolute_url(url);
}

void DownloadManager::CancelAllRequests() {
  std::lock_guard<std::mutex> hold(mutex_);
  for (IHttpRequest* request : requests_) {
    // The flag is what a running transfer polls to abort. The requests stay in the table, so
    // StartDownload for the same name still finds the cancelled one.
    request->SetShutdownDownload(true);
    request->SetStatus(5);
  }
}

void DownloadManager::CollectGarbage() {
  std::lock_guard<std::mutex> hold(mutex_);
  // A partition, unlike a remove, leaves the unwanted pointers intact at the tail, where the loop
  // needs them for Release. A count of 1 is the manager's own reference; a transfer in progress
  // holds another and so keeps its request.
  auto unused = std::stable_partition(requests_.begin(), requests_.end(),
                                      [](IHttpRequest* request) { return request->NumRefs() > 1; });
  for (auto it = unused; it != requests_.end(); ++it) {
    for (auto entry = table_.begin(); entry != table_.end(); ++entry) {
      if (entry->second == *it) {
        table_.erase(entry);
        // Each request has one entry, and the erase has made the iterator invalid, so the search
        // must stop here.
        break;
      }
    }
    (*it)->Release();
  }
  requests_.erase(unused, requests_.end());
}

std::string DownloadManager::MakeUrlString(const std::string& text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

bool DownloadManager::PathIsURL(const char* text) {
  // Matches anywhere in the text, so a relative path with "http:" in its query also counts as a
  // URL and gets no base.
  return strstr(text, "file:") != nullptr || strstr(text, "http:") != nullptr || strstr(text, "https:") != nullptr;
}
