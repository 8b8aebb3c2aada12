// The libcurl download back end against a hostile HTTP server on 127.0.0.1: encoded bodies, redirects to
// other protocols, lying lengths, endless chunks and headers, and URL paths that look like file paths.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/curl_downloader.h"
#include "host/download_manager.h"
#include "host/http_request.h"
#include "script_server.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64_t kSmallCap = 1 << 20;
constexpr uint64_t kBombPlain = 64 << 20;  // decoded size of the server's compressed bodies

// The back end against tests/host/hostile_server.py.
class CurlHostileTest : public ScriptServerTest {
 protected:
  static void SetUpTestSuite() { Start_server("hostile_server.py"); }

  static uint64_t File_size(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
  }

  // The names in the folder.
  static std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
  }

  // One fetch of a full URL through a back end capped at cap.
  struct Fetched {
    int status;
    std::string local;  // the transfer file
    uint64_t size;      // its size when the transfer ended
    std::string bytes;  // its bytes when done
  };
  static Fetched Fetch(const std::string& url, uint64_t cap) {
    CurlDownloader downloader(cap);
    IHttpRequest* request = new HttpRequest();
    request->SetUrl(url);
    downloader.Submit(request);
    Fetched got{Final_status(request), request->GetLocalPath(), 0, {}};
    got.size = File_size(got.local);
    if (got.status == 4) got.bytes = ovtest::Read_file(got.local);
    EXPECT_EQ(got.local.rfind(downloader.Folder() + "/", 0), 0u) << url;
    downloader.Shutdown();
    request->Release();
    return got;
  }

};

// The client asks for no content coding, so a compressed body is kept as sent; a transfer coding is undone,
// and the cap counts the decoded bytes: a small compressed body never writes more than the cap.
TEST_F(CurlHostileTest, EncodedBodiesNeverWritePastTheCap) {
  struct Case {
    const char* path;
    uint64_t cap;
    int status;
    uint64_t size;  // the done file's size, 0 when it is the compressed body
  } cases[] = {
      {"/gzip", kSmallCap, 4, 0},
      {"/deflate", kSmallCap, 4, 0},
      {"/br", kSmallCap, 4, 0},
      {"/gzip-chunked-te", kSmallCap, 3, 0},
      {"/gzip-chunked-te", kDefaultMaxDownloadBytes, 4, kBombPlain},
  };
  for (const Case& c : cases) {
    Fetched got = Fetch(Url(c.path), c.cap);
    EXPECT_EQ(got.status, c.status) << c.path;
    EXPECT_LE(got.size, c.cap) << c.path;
    if (c.status != 4) continue;
    if (c.size == 0) {
      EXPECT_LT(got.bytes.size(), kSmallCap / 8) << c.path << ": stored as sent";
      bool compressed = got.bytes.rfind("\x1f\x8b", 0) == 0 || got.bytes.rfind("\x78", 0) == 0;
      EXPECT_TRUE(compressed) << c.path << ": a gzip or zlib header first";
    } else {
      EXPECT_EQ(got.bytes, std::string(c.size, '\0')) << c.path;
    }
  }
}

// Redirects: at most five, and only to http or https; a URL of another protocol is never fetched.
TEST_F(CurlHostileTest, RedirectsStayOnHttpAndAreCounted) {
  struct Case {
    std::string url;
    int status;
  } cases[] = {
      {Url("/chain/5"), 4},
      {Url("/chain/6"), 3},
      {Url("/to/http://127.0.0.1:PORT/ok"), 4},
      {Url("/to/ftp://127.0.0.1:PORT/ok"), 3},
      {Url("/to/scp://127.0.0.1/etc/hostname"), 3},
      {Url("/to/sftp://127.0.0.1/etc/hostname"), 3},
      {Url("/to/FILE:///etc/hostname"), 3},
      {Url("/to/file:/etc/hostname"), 3},
      {Url("/to/dict://127.0.0.1:PORT/ok"), 3},
      {Url("/to/gopher://127.0.0.1:PORT/ok"), 3},
      {Url("/to/telnet://127.0.0.1:PORT/"), 3},
      {"file:///etc/hostname", 3},
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/ok", 3},
      {"dict://127.0.0.1:" + std::to_string(port_) + "/ok", 3},
      {"gopher://127.0.0.1:" + std::to_string(port_) + "/ok", 3},
  };
  for (const Case& c : cases) {
    Fetched got = Fetch(c.url, kDefaultMaxDownloadBytes);
    EXPECT_EQ(got.status, c.status) << c.url;
    if (c.status == 4) {
      EXPECT_EQ(got.bytes, "ok") << c.url;
    } else {
      EXPECT_EQ(got.size, 0u) << c.url;
    }
  }
}

// Lengths and framing that lie: an incomplete body is never reported done, and nothing passes the cap.
TEST_F(CurlHostileTest, LyingLengthsAndFramingFailOrKeepTheDeclaredBody) {
  struct Case {
    const char* path;
    uint64_t cap;
    int status;
    const char* bytes;  // the done file, or null
  } cases[] = {
      {"/longer-than-length", kSmallCap, 4, "abcd"},  // the bytes past the length are not the file's
      {"/length-over-cap", kSmallCap, 3, nullptr},    // refused from its length, without waiting
      {"/length-over-cap", kDefaultMaxDownloadBytes, 3, nullptr},
      {"/length-unparseable", kSmallCap, 3, nullptr},
      {"/length-negative", kSmallCap, 3, nullptr},
      {"/chunked-endless", kSmallCap, 3, nullptr},
      {"/chunk-size-huge", kSmallCap, 3, nullptr},
      {"/chunked-closed", kSmallCap, 3, nullptr},
      {"/header-line-huge", kSmallCap, 3, nullptr},
      {"/continue-endless", kSmallCap, 3, nullptr},
      {"/http09", kSmallCap, 3, nullptr},  // bytes without a status line are no answer
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    Fetched got = Fetch(Url(c.path), c.cap);
    EXPECT_EQ(got.status, c.status) << c.path;
    EXPECT_LE(got.size, c.cap) << c.path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << c.path << " waited for the stall timer";
    if (c.bytes) {
      EXPECT_EQ(got.bytes, c.bytes) << c.path;
    }
  }
}

// libcurl keeps every header line of a transfer, trailers after the last chunk included, and counts no
// body byte for them: endless trailer lines must end the transfer before they fill the memory.
TEST_F(CurlHostileTest, EndlessTrailersFailWithinBoundedMemory) {
  constexpr size_t kAllowedGrowth = 16 << 20;  // the server sends 64 MiB of trailer lines, then waits
  CurlDownloader downloader;
  size_t before = ovtest::Heap_in_use();
  size_t peak = before;
  IHttpRequest* request = new HttpRequest();
  request->SetUrl(Url("/trailers-endless"));
  downloader.Submit(request);
  auto give_up = std::chrono::steady_clock::now() + 15s;
  while (request->GetStatus() < 3 && peak - before < kAllowedGrowth && std::chrono::steady_clock::now() < give_up) {
    peak = std::max(peak, ovtest::Heap_in_use());
    std::this_thread::sleep_for(1ms);
  }
  request->SetShutdownDownload(true);
  int status = Final_status(request);
  EXPECT_LT(peak - before, kAllowedGrowth) << "the trailer lines were kept";
  EXPECT_EQ(status, 3) << "a transfer whose trailers never end is not done";
  downloader.Shutdown();
  request->Release();
}

// A server that sends a byte every half second never falls below the stall limit: the transfer's deadline
// ends it, and the thread with it.
TEST_F(CurlHostileTest, ATrickleEndsAtTheDeadline) {
  constexpr auto kDeadline = 1500ms;
  CurlDownloader downloader(kSmallCap, kDeadline);
  IHttpRequest* request = new HttpRequest();
  request->SetUrl(Url("/trickle"));
  auto start = std::chrono::steady_clock::now();
  downloader.Submit(request);
  auto give_up = start + 10s;
  while (request->GetStatus() < 3 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(request->GetStatus(), 3) << "a trickle is not a download";
  EXPECT_GE(took, kDeadline);
  EXPECT_LT(took, kDeadline + 1500ms * ovtest::kSlowdown);
  EXPECT_LE(File_size(request->GetLocalPath()), 8u);
  request->SetShutdownDownload(true);
  downloader.Shutdown();
  EXPECT_EQ(downloader.Held_threads(), 0u);
  request->Release();
}

// The local file never takes its name from the URL: paths that look like folder climbs, long names and
// names that two folders share each land in a transfer file of their own inside the private folder.
TEST_F(CurlHostileTest, UrlPathsNeverNameTheLocalFile) {
  std::vector<std::string> paths = {
      "/any/../../../../tmp/escape-a",    "/any/..%2f..%2f..%2ftmp%2fescape-b", "/any/%2e%2e/%2e%2e/escape-c",
      "/any/..\\..\\..\\escape-d",        "/any/x/same.png",                    "/any/y/same.png",
      "/any/" + std::string(5000, 'n'),   "/any/a%00b/..%00/c",
  };
  CurlDownloader downloader;
  std::vector<IHttpRequest*> requests;
  for (const std::string& path : paths) {
    IHttpRequest* request = new HttpRequest();
    request->SetUrl(Url(path));
    downloader.Submit(request);
    requests.push_back(request);
  }
  std::set<std::string> locals;
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_EQ(Final_status(requests[i]), 4) << paths[i];
    std::string local = requests[i]->GetLocalPath();
    EXPECT_EQ(local.rfind(downloader.Folder() + "/transfer-", 0), 0u) << paths[i];
    EXPECT_EQ(local.find('/', downloader.Folder().size() + 1), std::string::npos) << paths[i];
    EXPECT_FALSE(ovtest::Read_file(local).empty()) << paths[i];
    locals.insert(local);
  }
  EXPECT_EQ(locals.size(), paths.size()) << "each transfer has a file of its own";
  EXPECT_EQ(Listing(downloader.Folder()).size(), paths.size());
  EXPECT_EQ(ovtest::Read_file(requests[4]->GetLocalPath()), "/any/x/same.png");
  EXPECT_EQ(ovtest::Read_file(requests[5]->GetLocalPath()), "/any/y/same.png");
  for (const char* escape : {"/tmp/escape-a", "/tmp/escape-b"}) {
    struct stat info;
    EXPECT_NE(stat(escape, &info), 0) << escape;
  }
  std::string folder = downloader.Folder();
  downloader.Shutdown();
  EXPECT_TRUE(Listing(folder).empty());
  for (IHttpRequest* request : requests) request->Release();
}

}  // namespace
