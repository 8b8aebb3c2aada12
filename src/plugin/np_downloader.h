// NPDownloader: the download manager's back end inside the browser. Requests wait in g_GetUrlNotifyList
// until the browser thread's next null event hands them to the browser, or in self-fetch mode fetches them
// through the curl back end. Every file a request ends with lies in the curl back end's private folder.
#pragma once

#include <string>

#include "host/curl_downloader.h"
#include "host/download_manager.h"

class OVPluginWindow;

class NPDownloader : public IDownloader {
 public:
  // Made for the browser window that holds the plug-in; makes the private folder.
  explicit NPDownloader(OVPluginWindow* window) : window_(window) {}

  // Any thread: takes the back end's reference, status 1, queues the request and wakes the browser thread.
  void Submit(IHttpRequest* request) override;
  // Fails what is still queued, ends the transfers, joins their threads and deletes the private folder.
  void Shutdown() override;

  // Browser thread: the local file of an as-file stream, copied into the private folder; empty when the
  // copy fails (unreadable, or longer than the download cap).
  std::string Keep_stream_file(const std::string& path) { return curl_.Copy_into_folder(path); }
  // The download cap in bytes.
  uint64_t Max_bytes() const { return curl_.MaxBytes(); }

 private:
  friend void Dispatch_queued_requests();
  // Self-fetch of one request other than a script request.
  void Fetch_itself(IHttpRequest* request);
  // Completes a file: URL of the plug-in's own by a copy, when the page itself is a file: page.
  void Complete_file_url(IHttpRequest* request);

  [[maybe_unused]] OVPluginWindow* window_;  // the window it was made for (not otherwise used)
  CurlDownloader curl_;     // the transfers of self-fetch mode and the private folder
};

// Browser thread, null events: hands each queued request to the browser (NPN_GetURLNotify) or, in
// self-fetch mode, to the back end it was submitted to, which fetches it itself.
void Dispatch_queued_requests();

// The back end that a request was submitted to, null for another.
NPDownloader* Downloader_of(IHttpRequest* request);
