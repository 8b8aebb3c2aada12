// The resource loader: lookup of names over a temporary tree with inline resources and mappings, digests,
// the workers under load, shutdown, and downloads through a manager with a scripted back end.
#include "host/resource_loader.h"

#include <openssl/sha.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "foundation/file_mapper.h"
#include "host/curl_downloader.h"
#include "host/download_manager.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "host/image_files.h"
#include "host/imagelib_client.h"
#include "host/resource_finder.h"
#include "image_sources.h"
#include "program/applet_tags.h"
#include "host/images.h"

namespace {

using ovtest::TempDir;

void* No_load(const char*, int32_t, int32_t) { return nullptr; }

std::string Sha1(const std::string& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), SHA_DIGEST_LENGTH);
}

constexpr off_t kHugeBytes = off_t(1) << 30;  // past every cap the tests set

// A file of size zero bytes that takes no room on the disk.
void Write_sparse(const std::string& path, off_t size) {
  ovtest::Write_file(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A back end that leaves requests alone, so a test sets their state.
class ManualDownloader : public IDownloader {
 public:
  void Submit(IHttpRequest* request) override { request->SetStatus(1); }
  void Shutdown() override {}
};

// The request for a URL once the downloader has taken it: an answer set before then would be overwritten.
IHttpRequest* Submitted_request(const char* url) {
  IHttpRequest* request;
  while ((request = m_DownloadManager->FindRequest(url)) == nullptr || request->GetStatus() != 1) {
    std::this_thread::yield();
  }
  return request;
}

class ResourceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainWindow = &window_;  // the engine checks the host's stop while it waits
    imagelib_client_init(No_load, nullptr, nullptr);
    g_AppletInlineResources.Reset();
    CResourceFinder::Instance()->AddSearchPath(root_.path());
    ovtest::Write_file(root_ / "abc.dat", "abc");
    ovtest::Write_file(root_ / "mapped.dat", "mapped bytes");
    ovtest::Write_file(root_ / "picture.png", imagetest::Fixture("rgba.png"));
    ovtest::Write_file(root_ / "broken.png", "not an image");
    g_AppletInlineResources.Insert(std::string("inside.dat"), std::string("inline bytes"));
    FileMapper::Instance()->AddMapping("logical.dat", (root_ / "mapped.dat").c_str());
  }
  void TearDown() override {
    ResourceLoader::Destroyer(nullptr);
    delete m_DownloadManager;
    m_DownloadManager = nullptr;
    g_IsPlugin = false;
    g_AppletInlineResources.Reset();
    FileMapper::Destroy();
    CResourceFinder::Destroy();
    imagelib_client_shutdown(nullptr);
    mainWindow = nullptr;
  }

  // The final status of a data request and what it printed.
  int Load(const std::string& name, std::vector<std::string>* digests, std::string* printed = nullptr,
           bool required = false) {
    testing::internal::CaptureStdout();
    DataResourceObject* object = ResourceLoader::Instance()->LoadDataResourceAsync(name.c_str(), required, digests);
    object->BlockUntilDone();
    std::string output = testing::internal::GetCapturedStdout();
    if (printed) *printed = output;
    int status = object->dlStatus();
    object->Release();
    return status;
  }

  TempDir root_;
  OVHostWindow window_{true};  // the host's window while no stop has come
};

TEST_F(ResourceLoaderTest, LookupTable) {
  std::vector<std::string> right{Sha1("nope"), Sha1("abc")};
  std::vector<std::string> wrong{Sha1("nope")};
  std::string used = "Using '" + (root_ / "abc.dat") + "' for resource '%s'\n";
  struct Case {
    const char* name;
    std::vector<std::string>* digests;
    int status;
    std::string printed;  // %s stands for the name
  } cases[] = {
      {"logical.dat", nullptr, 2, ""},                      // a mapped name
      {"abc.dat", &right, 2, used},                         // SHA-1 of "abc" among the digests
      {"abc.dat", &wrong, 3, ""},                           // recorded mapping, wrong digest
      {"inside.dat", &wrong, 3, ""},                        // inline bytes are checked too
      {"inside.dat", nullptr, 2, ""},
      {"NOREMAP:inside.dat", nullptr, 4, "Resource [ %s ] could not be found!\n"},  // no inline lookup
      {"INLINE:abc.dat", nullptr, 4, used},                 // found on disk, but inline bytes missing
      {"inline:inside.dat", nullptr, 4, ""},                // only exact "INLINE:" is cut for the bytes
      {"../x", nullptr, 4, "Resource [ %s ] could not be found!\n"},
      {"/etc/passwd", nullptr, 4, "Resource [ %s ] could not be found!\n"},
  };
  for (const Case& c : cases) {
    std::string printed;
    EXPECT_EQ(Load(c.name, c.digests, &printed), c.status) << c.name;
    std::string expected = c.printed;
    size_t at = expected.find("%s");
    if (at != std::string::npos) expected.replace(at, 2, c.name);
    EXPECT_EQ(printed, expected) << c.name;
  }
  std::string path;
  EXPECT_TRUE(FileMapper::Instance()->MapFile("abc.dat", &path)) << "the found file is recorded";
  EXPECT_EQ(path, root_ / "abc.dat");
}

TEST_F(ResourceLoaderTest, RecordedMappingSkipsTheFinder) {
  EXPECT_EQ(Load("abc.dat", nullptr), 2);
  CResourceFinder::Destroy();  // the second request must not search
  std::string printed;
  EXPECT_EQ(Load("abc.dat", nullptr, &printed), 2);
  EXPECT_EQ(printed, "");
}

TEST_F(ResourceLoaderTest, RequiredMismatchEndsTheRunOnTheEngineThread) {
  std::vector<std::string> wrong{Sha1("nope")};
  DataResourceObject* object = ResourceLoader::Instance()->LoadDataResourceAsync("abc.dat", true, &wrong);
  ovtest::ExitReport report = ovtest::Run_to_exit([&] { object->BlockUntilDone(); });
  EXPECT_EQ(report.status, -1) << "the run ends";
  EXPECT_NE(report.output.find("This applet requires certain resources to function. At least one such resource has "
                               "been changed.  The applet will now terminate.  Contact the site owner for more "
                               "information."),
            std::string::npos)
      << report.output;
  object->Release();
}

// With expected digests the file is read once, within the resource cap: a resource that names a huge file
// is refused when it passes the cap, in time and without holding more than the cap.
TEST_F(ResourceLoaderTest, DigestedFilesAreReadWithinTheCap) {
  constexpr uint64_t kCap = 8 << 20;
  ovtest::ScopedHome home;
  home.Write_setting(kMaxDownloadBytesSetting, std::to_string(kCap));
  Write_sparse(root_ / "huge.dat", kHugeBytes);
  std::vector<std::string> digests{Sha1("abc")};
  size_t before = ovtest::Heap_in_use(), peak = before;
  auto start = std::chrono::steady_clock::now();
  std::string printed;
  std::atomic<bool> done{false};
  std::thread watch([&] {
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5) && !done) {
      peak = std::max(peak, ovtest::Heap_in_use());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int status = Load("huge.dat", &digests, &printed);
  auto took = std::chrono::steady_clock::now() - start;
  done = true;
  watch.join();
  EXPECT_EQ(status, 4) << "refused";
  EXPECT_NE(printed.find("holds more than 8388608 bytes (setting Network/MaxDownloadBytes)"), std::string::npos)
      << printed;
  EXPECT_LT(peak - before, 2 * kCap);
  EXPECT_LT(took, std::chrono::seconds(10) * ovtest::kSlowdown);
  EXPECT_EQ(Load("abc.dat", &digests), 2) << "a file within the cap is read and checked";
}

// A digested file larger than the cap is read to the cap and no further, as the process's peak shows: an
// image's bytes (kept for its decode) within about the cap, a data resource's (only hashed) within a piece.
TEST_F(ResourceLoaderTest, DigestReadsHoldAtMostTheCap) {
  constexpr uint64_t kCap = 64 << 20;
  ovtest::ScopedHome home;
  home.Write_setting(kMaxDownloadBytesSetting, std::to_string(kCap));
  Write_sparse(root_ / "huge.png", kHugeBytes);
  std::vector<std::string> digests{Sha1("abc")};
  for (bool image : {true, false}) {
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      testing::internal::CaptureStdout();
      ResourceObject* object =
          image ? static_cast<ResourceObject*>(ResourceLoader::Instance()->LoadImageAsync("huge.png", true, false,
                                                                                          &digests))
                : ResourceLoader::Instance()->LoadDataResourceAsync("huge.png", false, &digests);
      object->BlockUntilDone();
      std::string printed = testing::internal::GetCapturedStdout();
      bool refused = object->dlStatus() == 4 && printed.find("holds more than 67108864 bytes") != std::string::npos;
      object->Release();
      ResourceLoader::Destroyer(nullptr);
      return refused ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << (image ? "image" : "data");
    EXPECT_LT(run.peak_growth, (image ? kCap : 0) + (8 << 20)) << (image ? "image" : "data");
  }
}

TEST_F(ResourceLoaderTest, ImagesDecodeFromTheFoundFile) {
  std::string bytes = imagetest::Fixture("rgba.png");
  image_type* expected = LoadImageNow(bytes, true, nullptr);
  ASSERT_NE(expected, nullptr);
  std::vector<std::string> digests{Sha1(bytes)};
  testing::internal::CaptureStdout();
  ImageObject* image = ResourceLoader::Instance()->LoadImageAsync("picture.png", true, false, &digests);
  ImageObject* broken = ResourceLoader::Instance()->LoadImageAsync("broken.png", true, false, nullptr);
  image->BlockUntilDone();
  broken->BlockUntilDone();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(image->dlStatus(), 2);
  const image_type* decoded = image->DecodedImage();
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->width, expected->width);
  EXPECT_EQ(decoded->height, expected->height);
  EXPECT_EQ(0, memcmp(decoded->pixels, expected->pixels, size_t(expected->width) * expected->height * 3));
  EXPECT_EQ(broken->dlStatus(), 4);
  image->Release();
  broken->Release();
  delete expected;
}

TEST_F(ResourceLoaderTest, ManyMixedRequestsAllFinish) {
  testing::internal::CaptureStdout();
  std::vector<ResourceObject*> objects;
  const char* names[] = {"abc.dat", "inside.dat", "missing.dat", "logical.dat", "picture.png"};
  for (int i = 0; i < 200; i++) {
    const char* name = names[i % 5];
    ResourceLoader* loader = ResourceLoader::Instance();
    if (i % 3 == 0) objects.push_back(loader->LoadDataResourceAsync(name, false, nullptr));
    else if (i % 3 == 1) objects.push_back(loader->LoadSoundAsync(name, false, nullptr));
    else objects.push_back(loader->LoadImageAsync(name, false, false, nullptr));
  }
  for (ResourceObject* object : objects) object->BlockUntilDone();
  testing::internal::GetCapturedStdout();
  for (ResourceObject* object : objects) {
    EXPECT_NE(object->dlStatus(), 1);
    object->Release();
  }
}

TEST_F(ResourceLoaderTest, ShutdownWithQueuedRequestsAndRestart) {
  // The data worker is held in a stalled download, so later data requests stay queued.
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  ResourceLoader* first = ResourceLoader::Instance();
  DataResourceObject* stalled = first->LoadDataResourceAsync("remote.dat", false, nullptr);
  Submitted_request("remote.dat");
  DataResourceObject* queued = first->LoadDataResourceAsync("abc.dat", false, nullptr);
  ResourceLoader::Destroyer(nullptr);  // ends the stalled download; returns after the workers end
  EXPECT_EQ(queued->dlStatus(), 1) << "a request that never ran stays pending";
  EXPECT_EQ(stalled->dlStatus(), 4) << "the fallback search finds nothing";
  queued->Release();
  stalled->Release();
  ResourceLoader::Destroyer(nullptr);  // no loader: nothing to do
  g_IsPlugin = false;
  EXPECT_EQ(Load("abc.dat", nullptr), 2) << "a new loader starts new workers";
}

TEST_F(ResourceLoaderTest, PluginDownloadsAndFallsBack) {
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  DataResourceObject* fetched = ResourceLoader::Instance()->LoadDataResourceAsync("remote.dat", false, nullptr);
  DataResourceObject* failed = ResourceLoader::Instance()->LoadDataResourceAsync("abc.dat", false, nullptr);
  IHttpRequest* request = Submitted_request("http://host/remote.dat");
  request->SetLocalPath(root_ / "mapped.dat");
  request->SetStatus(4);
  fetched->BlockUntilDone();
  EXPECT_EQ(fetched->dlStatus(), 2);
  EXPECT_EQ(fetched->GetFile().Swizzle(), root_ / "mapped.dat");
  request = Submitted_request("http://host/abc.dat");
  request->SetStatus(3);
  testing::internal::CaptureStdout();
  failed->BlockUntilDone();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(failed->dlStatus(), 2) << "a failed download falls back to the search paths";
  EXPECT_EQ(failed->GetFile().Swizzle(), root_ / "abc.dat");
  fetched->Release();
  failed->Release();
}

// A back end that fails every request at once and keeps the URLs it was given.
class RecordingDownloader : public IDownloader {
 public:
  explicit RecordingDownloader(std::vector<std::string>* urls) : urls_(urls) {}
  void Submit(IHttpRequest* request) override {
    urls_->push_back(request->GetUrl());
    request->SetStatus(3);
  }
  void Shutdown() override {}

 private:
  std::vector<std::string>* urls_;  // the URLs submitted
};

// A browser drops control characters from a URL, so that one before "file:" would hide it from the test.
TEST_F(ResourceLoaderTest, FileUrlsAreRefusedBeforeAnyRequestHoweverTheyAreWritten) {
  g_IsPlugin = true;
  std::vector<std::string> submitted;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new RecordingDownloader(&submitted), "http://host/");
  for (const char* url : {"file:/etc/passwd", "\tfile:///etc/passwd", "\nfile:///etc/passwd", "\x01" "file:///etc/passwd",
                          "\x1f" "file:///etc/passwd", "fi\tle:///etc/passwd", "\x7f" "file:///etc/passwd"}) {
    EXPECT_FALSE(DownloadRpc(url, nullptr)) << url;
  }
  EXPECT_EQ(submitted, std::vector<std::string>{}) << "no request reaches the browser";
  std::string path;
  EXPECT_FALSE(DownloadRpc("remote.dat", &path));
  EXPECT_EQ(submitted, std::vector<std::string>{"http://host/remote.dat"}) << "other names still go out";
}

// An engine thread waiting for a download that never ends.
struct StalledWait {
  DataResourceObject* object;           // the stalled request
  std::atomic<bool> returned{false};    // BlockUntilDone returned
};

void* Wait_for_download(void* data) {
  StalledWait* wait = static_cast<StalledWait*>(data);
  wait->object->BlockUntilDone();
  wait->returned = true;
  return nullptr;
}

TEST_F(ResourceLoaderTest, AStopDuringAStalledDownloadEndsTheEngineThread) {
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  StalledWait wait;
  wait.object = ResourceLoader::Instance()->LoadDataResourceAsync("remote.dat", false, nullptr);
  Submitted_request("http://host/remote.dat");
  pthread_t engine;
  ASSERT_EQ(pthread_create(&engine, nullptr, Wait_for_download, &wait), 0);
  OVHostStop();
  ASSERT_EQ(pthread_join(engine, nullptr), 0);
  EXPECT_FALSE(wait.returned) << "the stop ends the thread inside the wait";
  EXPECT_NE(wait.object->dlStatus(), 2) << "the stop ends the loader; the download never succeeds";
  wait.object->Release();
}

// The engine thread downloads without the loader (an XML file) while the host stops it. The stop cancels the
// requests that exist; one that the engine thread starts just after that is answered by nobody any more, so
// the wait must end by itself, as the loader's waits do.
TEST_F(ResourceLoaderTest, AStopEndsADownloadWaitOutsideTheLoader) {
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  for (bool late : {false, true}) {
    mainWindow = &window_;
    const char* name = late ? "late.xml" : "page.xml";
    std::string path;
    std::future<bool> engine;
    if (late) {  // the request comes after the stop and its cancel
      OVHostStop();
      m_DownloadManager->CancelAllRequests();
    }
    engine = std::async(std::launch::async, [&path, name] { return DownloadRpc(name, &path); });
    IHttpRequest* request = Submitted_request((std::string("http://host/") + name).c_str());
    if (!late) OVHostStop();
    bool ended = engine.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended) << name << ": the download wait goes on after the stop";
    if (!ended) request->SetStatus(3);  // lets the thread end, so the test can
    EXPECT_FALSE(engine.get()) << name;
    EXPECT_EQ(path, "") << name;
  }
}

// Requests are shared by file name, so a URL that names a folder meets the page's script request, whose
// answer is text kept in memory: no file was downloaded for it.
TEST_F(ResourceLoaderTest, ADoneRequestWithoutAFileIsNoDownload) {
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  IHttpRequest* script = m_DownloadManager->StartDownload("javascript:window.location.href", true);
  script->SetJavascriptResult("http://host/page.html");
  script->SetStatus(4);
  std::string path = "unchanged";
  EXPECT_FALSE(DownloadRpc("folder/", &path));
  EXPECT_EQ(path, "unchanged");
  script->Release();
}

}  // namespace
