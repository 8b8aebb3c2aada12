// The libcurl download back end against a fault-injecting HTTP server on 127.0.0.1.
#include "host/curl_downloader.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

#include "host/http_request.h"
#include "script_server.h"

namespace {

using namespace std::chrono_literals;

// The back end against tests/host/fault_server.py.
class CurlDownloaderTest : public ScriptServerTest {
 protected:
  static void SetUpTestSuite() { Start_server("fault_server.py"); }

  // A request for the server path, submitted to the back end; the caller releases it.
  static IHttpRequest* Submit(CurlDownloader* downloader, const std::string& path) {
    IHttpRequest* request = new HttpRequest();
    request->SetUrl(Url(path));
    downloader->Submit(request);
    return request;
  }

  static int Thread_count() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
  }

  static bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }

};

std::string Ok_body() {
  std::string body;
  for (int i = 0; i < 40; ++i) {
    for (int b = 0; b < 256; ++b) body += static_cast<char>(b);
  }
  return body;
}

TEST_F(CurlDownloaderTest, FetchesOrFailsEachAnswer) {
  struct Case {
    const char* path;
    uint64_t cap;
    int status;
    std::string bytes;  // the transfer file's bytes when done
  } cases[] = {
      {"/ok", kDefaultMaxDownloadBytes, 4, Ok_body()},
      {"/empty", kDefaultMaxDownloadBytes, 4, ""},                    // an existing empty file
      {"/redirect-http", kDefaultMaxDownloadBytes, 4, Ok_body()},
      {"/big", kDefaultMaxDownloadBytes, 4, std::string(2 << 20, 'b')},
      {"/missing", kDefaultMaxDownloadBytes, 3, ""},                  // 404 is a failure, not an error page
      {"/truncated", kDefaultMaxDownloadBytes, 3, ""},
      {"/redirect-file", kDefaultMaxDownloadBytes, 3, ""},            // only http and https are followed
      {"/redirect-loop", kDefaultMaxDownloadBytes, 3, ""},
      {"/redirect-no-location", kDefaultMaxDownloadBytes, 3, ""},     // a redirect page is not the file
      {"/not-modified", kDefaultMaxDownloadBytes, 3, ""},
      {"/multiple-choices", kDefaultMaxDownloadBytes, 3, ""},
      {"/chunked-truncated", kDefaultMaxDownloadBytes, 3, ""},
      {"/endless-headers", kDefaultMaxDownloadBytes, 3, ""},
      {"/big", 1 << 20, 3, ""},                                      // past the cap
      {"/big-unsized", 1 << 20, 3, ""},                              // past the cap, length unknown
      {"/big-unsized", kDefaultMaxDownloadBytes, 4, std::string(2 << 20, 'b')},
  };
  for (const Case& c : cases) {
    CurlDownloader downloader(c.cap);
    IHttpRequest* request = Submit(&downloader, c.path);
    EXPECT_EQ(Final_status(request), c.status) << c.path;
    std::string local = request->GetLocalPath();
    EXPECT_EQ(local.rfind(downloader.Folder() + "/", 0), 0u) << c.path;
    if (c.status == 4) {
      EXPECT_EQ(ovtest::Read_file(local), c.bytes) << c.path;
      EXPECT_EQ(request->GetDownloadedSize(), c.bytes.size()) << c.path;
    }
    downloader.Shutdown();
    EXPECT_FALSE(Exists(local)) << c.path;
    EXPECT_EQ(request->NumRefs(), 1) << "the back end's reference is dropped: " << c.path;
    request->Release();
  }
}

TEST_F(CurlDownloaderTest, TransferFolderIsPrivateAndGoesAtShutdown) {
  CurlDownloader downloader;
  std::string folder = downloader.Folder();
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  IHttpRequest* request = Submit(&downloader, "/ok");
  ASSERT_EQ(Final_status(request), 4);
  EXPECT_TRUE(Exists(request->GetLocalPath()));
  downloader.Shutdown();
  EXPECT_FALSE(Exists(folder));
  request->Release();
}

TEST_F(CurlDownloaderTest, CancelDuringAStallGivesCancelled) {
  CurlDownloader downloader;
  IHttpRequest* request = Submit(&downloader, "/stall");
  std::this_thread::sleep_for(200ms);
  request->SetShutdownDownload(true);
  EXPECT_EQ(Final_status(request), 5);
  request->Release();
}

TEST_F(CurlDownloaderTest, ShutdownAbortsStalledTransfersAndJoinsThem) {
  std::thread([] {}).join();  // a sanitizer's own helper thread starts with the first thread made
  int threads_before = Thread_count();
  CurlDownloader downloader;
  IHttpRequest* stalled = Submit(&downloader, "/stall");
  std::this_thread::sleep_for(200ms);
  downloader.Shutdown();
  EXPECT_EQ(stalled->GetStatus(), 5);
  EXPECT_EQ(Thread_count(), threads_before);
  IHttpRequest* late = Submit(&downloader, "/ok");
  EXPECT_EQ(late->GetStatus(), 3) << "no transfer starts after shutdown";
  EXPECT_EQ(late->NumRefs(), 1);
  stalled->Release();
  late->Release();
}

TEST_F(CurlDownloaderTest, EndedTransfersAreJoinedAtTheNextSubmit) {
  CurlDownloader downloader;
  for (int i = 0; i < 10; ++i) {
    IHttpRequest* request = Submit(&downloader, "/ok");
    // At most the previous transfer (ended but perhaps not yet recorded) and this one are held.
    EXPECT_LE(downloader.Held_threads(), 2u) << "request " << i;
    EXPECT_EQ(Final_status(request), 4);
    request->Release();
  }
}

// A page can list more resources than threads can be made: a transfer that cannot start fails like one
// that cannot make its file. A child process, as an unprivileged user allowed no new thread, shows it.
TEST_F(CurlDownloaderTest, ATransferWithoutAThreadFails) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run the child as a user limited to one process";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 11;
    try {
      CurlDownloader downloader;
      // Root stays the saved user, to delete the transfer folder at the end.
      rlimit none = {1, 1};  // this process is the user's only one
      if (setrlimit(RLIMIT_NPROC, &none) != 0 || setresuid(65534, 65534, 0) != 0) _exit(12);
      IHttpRequest* request = new HttpRequest();
      request->SetUrl(Url("/ok"));
      downloader.Submit(request);
      code = request->GetStatus() == 3 && request->NumRefs() == 1 && downloader.Held_threads() == 0 ? 0 : 13;
      if (setresuid(0, 0, 0) != 0) _exit(15);
      downloader.Shutdown();
      request->Release();
    } catch (...) {
      code = 14;  // the failure escaped Submit
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A local file the page names is copied into the transfer folder only when it is a regular file: a FIFO that no
// one writes and a device that never ends are refused with a word naming them. Each runs in a child process,
// whose alarm ends a copy that waits.
TEST(CurlDownloaderCopy, OnlyRegularFilesAreCopied) {
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "page.txt", "page text");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    bool regular;
  } cases[] = {{dir / "page.txt", true}, {dir / "fifo", false}, {"/dev/zero", false}};
  for (const auto& c : cases) {
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      alarm(60);
      CurlDownloader downloader;
      testing::internal::CaptureStderr();
      const std::string copy = downloader.Copy_into_folder(c.path);
      const std::string said = testing::internal::GetCapturedStderr();
      if (c.regular) return !copy.empty() && ovtest::Read_file(copy) == "page text" && said.empty() ? 0 : 1;
      return copy.empty() && said == "download: " + c.path + " is not a regular file\n" ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << c.path;
  }
}

// Both limits of a transfer come from their settings when those are whole numbers above 0.
TEST(DownloadLimits, ComeFromTheSettingsOrTheirDefaults) {
  using std::chrono::seconds;
  const seconds kDefaultDeadline(kDefaultDownloadSeconds);
  struct Case {
    const char* value;  // both settings, or null for none
    uint64_t bytes;
    seconds deadline;
  } cases[] = {
      {nullptr, kDefaultMaxDownloadBytes, kDefaultDeadline}, {"1048576", 1 << 20, seconds(1048576)},
      {"0", kDefaultMaxDownloadBytes, kDefaultDeadline},     {"-5", kDefaultMaxDownloadBytes, kDefaultDeadline},
      {"12x", kDefaultMaxDownloadBytes, kDefaultDeadline},   {"", kDefaultMaxDownloadBytes, kDefaultDeadline},
      {"30", 30, seconds(30)},
  };
  for (const Case& c : cases) {
    ovtest::ScopedHome home;
    if (c.value) {
      home.Write_setting(kMaxDownloadBytesSetting, c.value);
      home.Write_setting(kDownloadSecondsSetting, c.value);
    }
    EXPECT_EQ(Max_download_bytes(), c.bytes) << (c.value ? c.value : "none");
    EXPECT_EQ(Download_deadline(), c.deadline) << (c.value ? c.value : "none");
  }
}

}  // namespace
