// orvhost's network. Streams live in a list, so that the stream records the plug-in holds stay put.
#include "host_network.h"

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <sstream>

#include "browser_side.h"

namespace {

// Queues the plug-in's URL requests and plays them back through the plug-in's stream functions in
// ticks. Queue_stream accepts a request and records it; Deliver_streams then moves each stream on
// by one Step, which loads the data whole, opens the stream, writes it in pieces and ends it.
// Options can make chosen URLs fail, stop or stall. The shared list is locked only while streams
// are moved in or out, so plug-in callbacks may queue more. Fetched data is also kept in a
// temporary folder until Remove_fetched_files runs.
constexpr const char* kLocationUrl = "javascript:window.location.href";
// Bounds one stream's share of a tick, so a long stream cannot hold up the others.
constexpr int kWritesPerTick = 8;

// The kind of data a stream carries.
enum class stream_source { kLocation, kFile, kHttp };

struct host_stream {
  NPP instance;
  std::string url;
  void* notify;
  stream_source source;
  // The plug-in is given this record's address, so the stream must not be copied or moved once it
  // has started.
  NPStream record = {};
  std::string data;        // what is streamed
  std::string file;        // the file an as-file stream names
  bool started = false;    // NPP_NewStream answered
  uint16_t type = kNPNormal;
  // Bytes the plug-in has accepted so far, which is also the offset of the next write.
  size_t sent = 0;
  long stall = -1;         // bytes after which nothing more comes; -1: none
  NPReason reason = kNPReasonDone;
};

struct network_state {
  std::mutex lock;  // the plug-in may ask from its transfer or loader threads in principle
  host_network_options options;
  std::list<host_stream> streams;
  // Empty until the first fetch is kept.
  std::string folder;      // fetched files
  int fetched = 0;
};

network_state& Net() {
  static network_state state;
  return state;
}

// A part matches anywhere in the URL, and an empty part matches any URL.
bool Has_any(const std::string& url, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (url.find(part) != std::string::npos) return true;
  }
  return false;
}

// The local path of a file: URL, "%20" decoded.
std::string File_path(const std::string& url) {
  std::string path = url.substr(url.rfind("file://", 0) == 0 ? 7 : 5);
  for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20", at + 1)) {
    path.replace(at, 3, " ");
  }
  return path;
}

bool Read_whole(const std::string& path, std::string* data) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  data->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// libcurl treats a return other than the size it offered as an error and stops the transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

bool Fetch_http(const std::string& url, std::string* data) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Makes HTTP statuses of 400 and above count as failures; otherwise the error page would be
  // streamed as data.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, data);
  bool ok = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return ok;
}

// Writes fetched bytes into a file of the host's folder; its path, empty on failure.
std::string Keep_fetched(const std::string& data) {
  network_state& net = Net();
  if (net.folder.empty()) {
    std::string pattern = "/tmp/orvhost-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    net.folder = pattern;
  }
  std::string path = net.folder + "/fetched-" + std::to_string(++net.fetched);
  std::ofstream file(path, std::ios::binary);
  file << data;
  return file ? path : std::string();
}

// Reads or fetches what the stream carries; false when that fails.
bool Load(host_stream* stream) {
  // A file stream names the original file, while an HTTP stream needs a local copy to name later.
  // The page location has no file, so its path stays empty.
  switch (stream->source) {
    case stream_source::kLocation: stream->data = Net().options.page_url; return true;
    case stream_source::kFile: stream->file = File_path(stream->url); return Read_whole(stream->file, &stream->data);
    case stream_source::kHttp:
      if (!Fetch_http(stream->url, &stream->data)) return false;
      stream->file = Keep_fetched(stream->data);
      return !stream->file.empty();
  }
  return false;
}

// Opens the stream even when loading failed: the plug-in first sees NPP_NewStream and then an end
// with a network error, with no data between.
void Start(const NPPluginFuncs& plugin, host_stream* stream) {
  bool loaded = Load(stream);
  // The record borrows the URL's characters, which stay in place because the stream already sits
  // in its list node.
  stream->record.url = stream->url.c_str();
  stream->record.notifyData = stream->notify;
  // An end of 0 tells the plug-in that the length is not known in advance.
  stream->record.end = Net().options.unknown_length ? 0 : uint32_t(stream->data.size());
  char type[] = "application/octet-stream";
  NPError result = plugin.newstream(stream->instance, type, &stream->record, 0, &stream->type);
  Transcript("browser: NPP_NewStream %s -> %d type %u", stream->url.c_str(), result, unsigned(stream->type));
  stream->started = result == kNPErrNoError;
  if (!loaded || Has_any(stream->url, Net().options.fail_urls)) stream->reason = kNPReasonNetworkError;
  // Comes after the failure test, so a URL that matches both lists ends as a user break.
  if (Has_any(stream->url, Net().options.stop_urls)) stream->reason = kNPReasonUserBreak;
}

// Writes what the plug-in takes this tick; true when everything was written.
bool Write(const NPPluginFuncs& plugin, host_stream* stream) {
  // A stall caps what is offered: with 100 bytes and a stall at 40, sent stops at 40. A stall
  // beyond the data's size has no effect.
  size_t limit = stream->stall >= 0 ? std::min(stream->data.size(), size_t(stream->stall)) : stream->data.size();
  for (int i = 0; i < kWritesPerTick && stream->sent < limit; i++) {
    int32_t ready = plugin.writeready(stream->instance, &stream->record);
    // A ready count of zero or less becomes a write of length 0, and the stream tries again on the
    // next pass.
    size_t length = std::min(limit - stream->sent, size_t(ready > 0 ? ready : 0));
    int32_t taken = plugin.write(stream->instance, &stream->record, int32_t(stream->sent), int32_t(length),
                                 stream->data.data() + stream->sent);
    // A negative answer is the plug-in refusing the stream. True is returned so that Step goes on
    // to End with the error reason.
    if (taken < 0) {
      stream->reason = kNPReasonNetworkError;
      return true;
    }
    // The plug-in may take less than it was offered; the next write starts from what it took.
    stream->sent += size_t(taken);
  }
  // Compared with the full size and not the limit, so a stalled stream stays open until
  // Drop_streams ends it. Empty data is finished at once, without a write.
  return stream->sent == stream->data.size();
}

// Ends a started stream: as-file first when it arrived whole.
void End(const NPPluginFuncs& plugin, host_stream* stream) {
  // The file is named only after a complete delivery and before the destroy call, while the
  // plug-in still holds the stream.
  if (stream->reason == kNPReasonDone && stream->type == kNPAsFile) {
    plugin.asfile(stream->instance, &stream->record, stream->file.c_str());
  }
  Transcript("browser: NPP_DestroyStream %s reason %d", stream->url.c_str(), stream->reason);
  plugin.destroystream(stream->instance, &stream->record, stream->reason);
}

// One tick of one stream; true when it is over.
bool Step(const NPPluginFuncs& plugin, host_stream* stream) {
  if (!stream->started) {
    Start(plugin, stream);
    // A stream the plug-in refused is dropped without NPP_DestroyStream, as it was not opened.
    if (!stream->started) return true;
  }
  // A reason set by Start skips the writing and goes straight to the end.
  if (stream->reason == kNPReasonDone && !Write(plugin, stream)) return false;
  End(plugin, stream);
  return true;
}

stream_source Source_of(const std::string& url) {
  // Tested first, because the location URL would otherwise fall through to HTTP.
  if (url == kLocationUrl) return stream_source::kLocation;
  return url.rfind("file:", 0) == 0 ? stream_source::kFile : stream_source::kHttp;
}

// The first matching entry wins, and -1 means no stall.
long Stall_of(const std::string& url) {
  for (const auto& [part, bytes] : Net().options.stall_urls) {
    if (url.find(part) != std::string::npos) return bytes;
  }
  return -1;
}

}  // namespace

void Set_network_options(const host_network_options& options) {
  std::lock_guard<std::mutex> hold(Net().lock);
  Net().options = options;
}

// Copies the URL, so the caller's text need not last. A null URL becomes empty and is refused like
// any other scheme not served here. A missing file is not noticed now; it shows up as a network
// error when the stream starts.
NPError Queue_stream(NPP instance, const char* url, void* notifyData) {
  std::string text = url == nullptr ? "" : url;
  std::lock_guard<std::mutex> hold(Net().lock);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  bool http = text.rfind("http:", 0) == 0 || text.rfind("https:", 0) == 0;
  bool servable = (text == kLocationUrl && !Net().options.page_url.empty()) || text.rfind("file:", 0) == 0 || http;
  if (!servable) return kNPErrGenericError;
  host_stream stream;
  stream.instance = instance;
  stream.url = text;
  stream.notify = notifyData;
  stream.source = Source_of(text);
  stream.stall = Stall_of(text);
  // Moving is fine here, since the record's pointer to the URL is not set until Start.
  Net().streams.push_back(std::move(stream));
  return kNPErrNoError;
}

// Without a page URL in the options the request is refused and nothing is queued.
void Queue_page_location(NPP instance) { Queue_stream(instance, kLocationUrl, nullptr); }

void Deliver_streams(const NPPluginFuncs& plugin) {
  std::list<host_stream> working;
  {
    std::lock_guard<std::mutex> hold(Net().lock);
    // Splicing moves the nodes without copying, so record addresses hold. Working on a private
    // list lets the plug-in call Queue_stream from its callbacks without meeting the lock; what it
    // queues waits for the next tick.
    working.splice(working.end(), Net().streams);
  }
  for (auto stream = working.begin(); stream != working.end();) {
    stream = Step(plugin, &*stream) ? working.erase(stream) : std::next(stream);
  }
  std::lock_guard<std::mutex> hold(Net().lock);
  // Unfinished streams go back to the front, ahead of those queued meanwhile, so order is kept.
  Net().streams.splice(Net().streams.begin(), working);
}

// Finds the streams in the shared list, so it belongs between ticks and not inside
// Deliver_streams, which holds them elsewhere.
void Drop_streams(const NPPluginFuncs& plugin, NPP instance) {
  std::list<host_stream> dropped;
  {
    std::lock_guard<std::mutex> hold(Net().lock);
    for (auto stream = Net().streams.begin(); stream != Net().streams.end();) {
      // The successor is taken first, because after the splice the iterator belongs to the dropped
      // list.
      auto next = std::next(stream);
      if (stream->instance == instance) dropped.splice(dropped.end(), Net().streams, stream);
      stream = next;
    }
  }
  for (host_stream& stream : dropped) {
    // The plug-in has not heard of a stream that did not start, so there is nothing to end.
    if (!stream.started) continue;
    // Set before End, which then skips the as-file call.
    stream.reason = kNPReasonNetworkError;
    End(plugin, &stream);
  }
}

void Remove_fetched_files() {
  network_state& net = Net();
  // Files are numbered from 1 by the counter, so the names can be rebuilt from it. They must go
  // first, since rmdir removes only an empty folder.
  for (int i = 1; i <= net.fetched; i++) unlink((net.folder + "/fetched-" + std::to_string(i)).c_str());
  if (!net.folder.empty()) rmdir(net.folder.c_str());
  // With the name and count reset, a later fetch would make a new folder and number from 1 again.
  net.folder.clear();
  net.fetched = 0;
}
