// DownloadManager: one shared request per downloaded file name, handed to a back end that fetches it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/http_request.h"

// The back end that fetches submitted requests.
class IDownloader {
 public:
  virtual void Submit(IHttpRequest* request) = 0;
  virtual void Shutdown() = 0;
  virtual ~IDownloader() = default;
};

class DownloadManager {
 public:
  DownloadManager() = default;
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;
  // Shuts down and deletes the back end, then drops the manager's reference of every request.
  ~DownloadManager();

  // The first call keeps the back end (owned from then on) and the base URL; later calls do nothing.
  void Initialize(IDownloader* downloader, const std::string& baseUrl);
  // The base URL for later relative requests.
  void SetBaseUrl(const std::string& baseUrl);
  // The request for the URL's file name, made and submitted when there is none; the caller gets a
  // reference of its own. Null before Initialize.
  IHttpRequest* StartDownload(const std::string& url, bool javascript);
  // The request for the URL's file name (taken as StartDownload would resolve it), without a reference;
  // null when there is none.
  IHttpRequest* FindRequest(const std::string& url);
  // Whether the request is one the manager made (and still holds).
  bool Holds(IHttpRequest* request);
  // The absolute URL that StartDownload would request for url.
  std::string ResolveUrl(const std::string& url);
  // Marks every request to be abandoned, with status 5.
  void CancelAllRequests();
  // Shuts the back end down: its transfers end and their files go, and it fails what it is given from then
  // on. Any thread; the manager and its requests stay until it is deleted.
  void ShutdownDownloader();
  // Drops the requests that only the manager still holds.
  void CollectGarbage();
  // Takes resource mappings and does nothing with them.
  void SetResourceMappings(const std::map<std::string, std::string>&) {}

  // The text with every blank replaced by "%20".
  static std::string MakeUrlString(const std::string& text);
  // Whether the text holds "file:", "http:" or "https:".
  static bool PathIsURL(const char* text);

 private:
  // The absolute, escaped form of url (base URL prepended to a relative one; a script URL stays as it is).
  // Called under mutex_.
  std::string Absolute_url(const std::string& url) const;

  std::vector<IHttpRequest*> requests_;          // every request made, one manager reference each
  std::string base_url_;
  bool initialized_ = false;
  IDownloader* downloader_ = nullptr;            // owned
  std::mutex mutex_;                             // guards the list, the table and the base URL
  std::map<std::string, IHttpRequest*> table_;   // file name to its request
};

// The plug-in's manager; null in the standalone player.
extern DownloadManager* m_DownloadManager;
// Whether the engine runs inside the browser plug-in.
extern bool g_IsPlugin;
