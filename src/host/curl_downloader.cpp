#include "host/curl_downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "foundation/budgets.h"
#include "foundation/file.h"

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kStallSeconds = 30;  // no byte for this long fails the transfer
// libcurl keeps every header and trailer line of a transfer and counts none as received data: past this
// many bytes of them the transfer fails.
constexpr uint64_t kMaxHeaderBytes = 1 << 20;

// The transfer file: open as a descriptor from the start, as a C file from the first write.
struct WebFile {
  std::string path;
  int fd = -1;
  FILE* file = nullptr;
  uint64_t written = 0;
  uint64_t max_bytes = 0;
};

struct CurlInfo {
  CURL* curl = nullptr;
  IHttpRequest* request = nullptr;
  const CurlDownloader* downloader = nullptr;
  WebFile web_file;
  uint64_t header_bytes = 0;  // header and trailer lines received, every answer of the transfer
  long deadline_ms = 0;       // the longest time of the whole transfer
  char error[CURL_ERROR_SIZE] = {};
};

void Init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl failed to start");
  });
}

std::string Temp_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// A byte count of libcurl's as the request holds it: 0 for an unknown (negative) one.
unsigned long Byte_count(curl_off_t value) { return value <= 0 ? 0 : static_cast<unsigned long>(value); }

// Writes a received block; a block past the cap, or a file that cannot be opened, fails the transfer.
size_t curl_fwrite(char* data, size_t size, size_t count, void* userdata) {
  WebFile* web = static_cast<WebFile*>(userdata);
  size_t bytes = size * count;
  if (web->written + bytes > web->max_bytes) return 0;
  if (!web->file) {
    web->file = fdopen(web->fd, "wb");
    if (!web->file) return CURL_WRITEFUNC_ERROR;
    web->fd = -1;
  }
  size_t items = std::fwrite(data, size, count, web->file);
  web->written += items * size;
  return items;
}

// Counts a header or trailer line; one past kMaxHeaderBytes fails the transfer.
size_t curl_header(char*, size_t size, size_t count, void* userdata) {
  CurlInfo* info = static_cast<CurlInfo*>(userdata);
  size_t bytes = size * count;
  info->header_bytes += bytes;
  return info->header_bytes > kMaxHeaderBytes ? 0 : bytes;
}

// Publishes the sizes; aborts when the request is cancelled or the back end shuts down.
int curl_prog_cb(void* userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  CurlInfo* info = static_cast<CurlInfo*>(userdata);
  info->request->SetSize(Byte_count(dltotal));
  info->request->SetDownloadedSize(Byte_count(dlnow));
  return info->request->GetShutdownDownload() || info->downloader->ShuttingDown() ? 1 : 0;
}

void Set_options(CurlInfo* info, const std::string& url) {
  CURL* curl = info->curl;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(info->web_file.max_bytes));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, info->deadline_ms);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curl_fwrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &info->web_file);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, curl_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, info);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, info->error);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, curl_prog_cb);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, info);
}

// Whether the last answer was a success (2xx): a redirect that was not followed, or a "not modified",
// is not the file.
bool Answered_success(CURL* curl) {
  long code = 0;
  return curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code >= 200 && code < 300;
}

// Closes the transfer file; false when buffered data could not be written.
bool Close_web_file(WebFile* web) {
  bool ok = true;
  if (web->file) ok = std::fclose(web->file) == 0;
  if (web->fd >= 0) ::close(web->fd);
  web->file = nullptr;
  web->fd = -1;
  return ok;
}

// Says on standard error which limit ended a transfer.
void Report_timeout(const std::string& url, std::chrono::milliseconds deadline) {
  std::fprintf(stderr, "download: %s not done within %lld s (setting %s)\n", url.c_str(),
               static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()),
               kDownloadSecondsSetting);
}

}  // namespace

uint64_t Max_download_bytes() {
  return Whole_number_setting(kMaxDownloadBytesSetting, kDefaultMaxDownloadBytes, 1, UINT64_MAX - 1);
}

std::chrono::milliseconds Download_deadline() {
  return std::chrono::seconds(Whole_number_setting(kDownloadSecondsSetting, kDefaultDownloadSeconds, 1, 1 << 30));
}

CurlDownloader::CurlDownloader(uint64_t maxBytes, std::chrono::milliseconds deadline)
    : max_bytes_(maxBytes), deadline_(deadline) {
  Init_curl_once();
  std::string pattern = Temp_root() + "/ovdownload-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the download folder under " + Temp_root());
  folder_ = pattern;
}

CurlDownloader::~CurlDownloader() { Shutdown(); }

void CurlDownloader::Submit(IHttpRequest* request) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (shutting_down_) {
    request->SetStatus(3);
    return;
  }
  Join_ended_threads();
  request->AddRef();
  request->SetStatus(1);
  try {
    threads_.emplace_back(&CurlDownloader::CurlThreadProc, this, request);
  } catch (const std::system_error&) {
    request->SetStatus(3);  // no thread for the transfer: it fails, as one without its file does
    request->Release();
  }
}

void CurlDownloader::Join_ended_threads() {
  for (std::thread::id id : ended_) {
    auto thread = std::find_if(threads_.begin(), threads_.end(), [id](std::thread& t) { return t.get_id() == id; });
    if (thread == threads_.end()) continue;
    thread->join();
    threads_.erase(thread);
  }
  ended_.clear();
}

size_t CurlDownloader::Held_threads() {
  std::lock_guard<std::mutex> hold(mutex_);
  return threads_.size();
}

void CurlDownloader::Shutdown() {
  shutting_down_ = true;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard<std::mutex> hold(mutex_);
  ended_.clear();
  for (const std::string& path : m_TempFilenames) ::unlink(path.c_str());
  m_TempFilenames.clear();
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  folder_.clear();
}

int CurlDownloader::New_transfer_file(std::string* path) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (shutting_down_) return -1;
  std::string pattern = folder_ + "/transfer-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd >= 0) m_TempFilenames.push_back(pattern);
  *path = pattern;
  return fd;
}

std::string CurlDownloader::Copy_into_folder(const std::string& path) {
  FILE* from = Open_regular_stream(path, "download");
  if (!from) return {};
  WebFile web;
  web.max_bytes = max_bytes_;
  web.fd = New_transfer_file(&web.path);
  bool ok = web.fd >= 0;
  char block[16384];
  size_t got = 0;
  while (ok && (got = std::fread(block, 1, sizeof block, from)) > 0) ok = curl_fwrite(block, 1, got, &web) == got;
  ok = ok && !std::ferror(from);
  std::fclose(from);
  if (!Close_web_file(&web) || !ok) return {};
  return web.path;
}

void CurlDownloader::CurlThreadProc(IHttpRequest* request) {
  CurlInfo info;
  info.request = request;
  info.downloader = this;
  info.web_file.max_bytes = max_bytes_;
  info.deadline_ms = long(std::min<int64_t>(deadline_.count(), LONG_MAX));
  info.web_file.fd = New_transfer_file(&info.web_file.path);
  CURLcode result = CURLE_WRITE_ERROR;
  if (info.web_file.fd >= 0) {
    request->SetLocalPath(info.web_file.path);
    request->SetStatus(2);
    info.curl = curl_easy_init();
    if (info.curl) {
      Set_options(&info, request->GetUrl());
      result = curl_easy_perform(info.curl);
      if (result == CURLE_OPERATION_TIMEDOUT) Report_timeout(request->GetUrl(), deadline_);
      if (result == CURLE_OK && !Answered_success(info.curl)) result = CURLE_HTTP_RETURNED_ERROR;
      curl_easy_cleanup(info.curl);
    }
  }
  bool closed = Close_web_file(&info.web_file);
  if (request->GetShutdownDownload() || result == CURLE_ABORTED_BY_CALLBACK) {
    request->SetStatus(5);
  } else {
    request->SetStatus(result == CURLE_OK && closed ? 4 : 3);
  }
  request->Release();
  std::lock_guard<std::mutex> hold(mutex_);
  ended_.push_back(std::this_thread::get_id());
}
