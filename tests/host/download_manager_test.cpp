// The download manager's URL resolution and request sharing, over a recording back end.
#include "host/download_manager.h"

#include "ov_test.h"

namespace {

// Records the URLs submitted; looks the request up again from Submit, as a back end may.
class RecordingDownloader : public IDownloader {
 public:
  explicit RecordingDownloader(DownloadManager* manager, bool* shut) : manager_(manager), shut_(shut) {}
  void Submit(IHttpRequest* request) override {
    submitted.push_back(request->GetUrl());
    // Finding the same request here needs the manager to enter it in its table before it calls
    // Submit.
    found_in_submit = manager_->FindRequest(request->GetUrl()) == request;
  }
  // The flag belongs to the test, not to this object, so it can still be read once the manager has
  // been destroyed.
  void Shutdown() override { *shut_ = true; }

  std::vector<std::string> submitted;
  bool found_in_submit = false;

 private:
  DownloadManager* manager_;
  bool* shut_;
};

class DownloadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    downloader_ = new RecordingDownloader(&manager_, &shut_);
    manager_.Initialize(downloader_, "http://host/dir/");
  }
  // Runs before the fixture's members are destroyed, so the manager still has its own references
  // while the test's are given back.
  void TearDown() override {
    for (IHttpRequest* request : held_) request->Release();
  }
  IHttpRequest* Start(const std::string& url) {
    IHttpRequest* request = manager_.StartDownload(url, false);
    // A shared request is pushed once per call, duplicates included, because each successful
    // StartDownload gives the caller a reference that needs its own Release.
    if (request) held_.push_back(request);
    return request;
  }

  DownloadManager manager_;
  RecordingDownloader* downloader_;
  bool shut_ = false;
  std::vector<IHttpRequest*> held_;
};

TEST_F(DownloadManagerTest, ResolvesAndSharesRequestsByFileName) {
  struct Case {
    const char* url;
    const char* absolute;  // the URL of the request returned
    bool submitted;        // a new request was submitted
  } cases[] = {
      {"img/a b.jpg", "http://host/dir/img/a%20b.jpg", true},
      {"https://other/x.png", "https://other/x.png", true},           // https is absolute
      {"http://elsewhere/img2/a%20b.jpg", "http://host/dir/img/a%20b.jpg", false},  // same name shares
      {"Aa.jpg", "http://host/dir/Aa.jpg", true},
      {"BB.jpg", "http://host/dir/BB.jpg", true},                     // same key, other name
      {"javascript:window.location.href", "javascript:window.location.href", true},  // script URLs stay
      {"file:/tmp/x", "file:/tmp/x", true},
  };
  // The rows share one manager and their order matters: the third finds the request that the first
  // made, since both URLs end in a%20b.jpg, and gets it back with the first row's host and folder.
  // Aa.jpg and BB.jpg must stay apart although their keys match; in a times-31 string hash, for
  // example, 65*31+97 and 66*31+66 are both 2112.
  for (const Case& c : cases) {
    size_t before = downloader_->submitted.size();
    IHttpRequest* request = Start(c.url);
    ASSERT_NE(request, nullptr) << c.url;
    EXPECT_EQ(request->GetUrl(), c.absolute) << c.url;
    EXPECT_EQ(downloader_->submitted.size(), before + (c.submitted ? 1 : 0)) << c.url;
    // A new request counts the manager's reference and the caller's, as the recorder takes none. A
    // shared one adds the second caller's, and the first is still in held_, which makes 3.
    EXPECT_EQ(request->NumRefs(), c.submitted ? 2 : 3) << c.url;
  }
  EXPECT_TRUE(downloader_->found_in_submit) << "Submit runs after the manager's lock is released";
}

TEST_F(DownloadManagerTest, NothingBeforeInitialize) {
  DownloadManager fresh;
  EXPECT_EQ(fresh.StartDownload("http://host/a.jpg", false), nullptr);
  EXPECT_EQ(fresh.FindRequest("http://host/a.jpg"), nullptr);
}

TEST_F(DownloadManagerTest, UrlsWithoutSlashShareOneRequest) {
  DownloadManager bare;
  bool shut = false;
  auto* downloader = new RecordingDownloader(&bare, &shut);
  bare.Initialize(downloader, "");
  IHttpRequest* first = bare.StartDownload("javascript:a", true);
  IHttpRequest* second = bare.StartDownload("javascript:b", true);
  // With no slash to mark off a file name, the differing text after the colon does not separate
  // the two URLs.
  EXPECT_EQ(first, second);
  EXPECT_EQ(downloader->submitted.size(), 1u);
  EXPECT_TRUE(first->IsJavascriptRequest());
  // Both pointers are the same request, but each call added a reference, so two releases are due.
  first->Release();
  second->Release();
}

TEST_F(DownloadManagerTest, GarbageCollectionKeepsHeldRequests) {
  IHttpRequest* held = Start("http://host/held.jpg");
  IHttpRequest* dropped = manager_.StartDownload("http://host/dropped.jpg", false);
  // The pointer stays valid after this only through the manager's reference, and must not be used
  // once CollectGarbage has run.
  dropped->Release();
  EXPECT_EQ(dropped->NumRefs(), 1) << "only the manager holds it";
  manager_.CollectGarbage();
  EXPECT_EQ(manager_.FindRequest("http://host/held.jpg"), held);
  EXPECT_EQ(manager_.FindRequest("http://host/dropped.jpg"), nullptr);
  IHttpRequest* again = Start("http://host/dropped.jpg");
  EXPECT_EQ(downloader_->submitted.back(), "http://host/dropped.jpg");
  // The three are held.jpg, dropped.jpg and dropped.jpg again; the lookups in between submit
  // nothing.
  EXPECT_EQ(downloader_->submitted.size(), 3u) << "a collected name is submitted again";
  EXPECT_EQ(again->GetStatus(), 0);
}

TEST_F(DownloadManagerTest, CancelMarksEveryRequest) {
  IHttpRequest* a = Start("http://host/a.jpg");
  IHttpRequest* b = Start("http://host/b.jpg");
  // Puts b at another status than a, which is still at 0, so the cancel is checked from two
  // starting states.
  b->SetStatus(2);
  manager_.CancelAllRequests();
  for (IHttpRequest* request : {a, b}) {
    EXPECT_EQ(request->GetStatus(), 5);
    EXPECT_TRUE(request->GetShutdownDownload());
  }
}

TEST(DownloadManagerShutdown, DestructorShutsTheBackEndDown) {
  bool shut = false;
  // Declared outside the block so that the request can be checked after the manager's destructor
  // has run.
  IHttpRequest* kept;
  {
    DownloadManager manager;
    manager.Initialize(new RecordingDownloader(&manager, &shut), "http://host/");
    kept = manager.StartDownload("a.jpg", false);
  }
  EXPECT_TRUE(shut);
  EXPECT_EQ(kept->NumRefs(), 1) << "the caller's reference outlives the manager";
  EXPECT_EQ(kept->Release(), 0);
}

TEST(DownloadManagerText, MakeUrlStringAndPathIsUrl) {
  // Each of the four spaces becomes its own %20: none is trimmed at the ends or merged in the
  // middle.
  EXPECT_EQ(DownloadManager::MakeUrlString(" a  b "), "%20a%20%20b%20");
  // The scheme counts even when it is not at the start of the text.
  EXPECT_TRUE(DownloadManager::PathIsURL("x file:y"));
  EXPECT_TRUE(DownloadManager::PathIsURL("https://h/"));
  EXPECT_FALSE(DownloadManager::PathIsURL("img/a.jpg"));
}

}  // namespace
