// CurlDownloader: a download back end that fetches each request over HTTP(S) with libcurl, on a thread
// of its own, into a transfer file of a private folder that goes at shutdown.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/download_manager.h"

// The setting that caps one download, in bytes.
constexpr const char* kMaxDownloadBytesSetting = "Network/MaxDownloadBytes";
constexpr uint64_t kDefaultMaxDownloadBytes = uint64_t(256) << 20;

// The cap from the setting: a whole number above 0, else the default.
uint64_t Max_download_bytes();

// The setting that limits the whole time of one transfer, in seconds; a trickle of bytes does not extend it.
constexpr const char* kDownloadSecondsSetting = "Network/DownloadSeconds";
constexpr uint64_t kDefaultDownloadSeconds = 600;

// The limit from the setting: a whole number above 0, else the default.
std::chrono::milliseconds Download_deadline();

class CurlDownloader : public IDownloader {
 public:
  // Makes the private transfer folder; a transfer longer than maxBytes, or not done within deadline, fails.
  explicit CurlDownloader(uint64_t maxBytes = Max_download_bytes(),
                          std::chrono::milliseconds deadline = Download_deadline());
  CurlDownloader(const CurlDownloader&) = delete;
  CurlDownloader& operator=(const CurlDownloader&) = delete;
  ~CurlDownloader() override;

  // Takes a reference on the request (status 1) and fetches it on a new thread; after Shutdown, or when no
  // thread can be made, the request fails at once (status 3).
  void Submit(IHttpRequest* request) override;
  // Aborts the running transfers, joins their threads and deletes the transfer files and their folder.
  void Shutdown() override;

  // Copies a local file into a new transfer file of the private folder (deleted at shutdown): its path, or
  // empty when the file is not a regular file (said on standard error), cannot be read, is longer than the cap,
  // or no transfer file can be made.
  std::string Copy_into_folder(const std::string& path);

  // The private folder of the transfer files.
  const std::string& Folder() const { return folder_; }
  // Whether Shutdown has begun.
  bool ShuttingDown() const { return shutting_down_; }
  uint64_t MaxBytes() const { return max_bytes_; }
  // The transfer threads not yet joined: running ones and ended ones the next Submit joins.
  size_t Held_threads();

 private:
  // One transfer: fetches the request's URL into a new transfer file and sets the final status.
  void CurlThreadProc(IHttpRequest* request);
  // A new empty transfer file (listed for deletion), open as fd; -1 when it cannot be made.
  int New_transfer_file(std::string* path);
  // Joins the threads whose transfer has ended; mutex_ held.
  void Join_ended_threads();

  uint64_t max_bytes_;
  std::chrono::milliseconds deadline_;       // the longest time of one transfer
  std::string folder_;                       // private 0700 folder under $TMPDIR
  std::atomic<bool> shutting_down_{false};
  std::mutex mutex_;                         // guards the threads and file names
  std::vector<std::thread> threads_;         // one per submitted request, until joined
  std::vector<std::thread::id> ended_;       // threads past their transfer, to be joined
  std::vector<std::string> m_TempFilenames;  // every transfer file made
};
