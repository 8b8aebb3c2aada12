// Download sizes of 4 GB and more, from the back ends through the request and the manager to its callers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "host/curl_downloader.h"
#include "host/download_manager.h"
#include "host/http_request.h"
#include "script_server.h"

namespace {

constexpr uint64_t kGigabyte = uint64_t(1) << 30;

// A back end that reports sizes as a transfer in progress does, and never finishes.
class SizingDownloader : public IDownloader {
 public:
  SizingDownloader(uint64_t total, uint64_t received) : total_(total), received_(received) {}
  void Submit(IHttpRequest* request) override {
    request->SetStatus(2);
    request->SetSize(total_);
    request->SetDownloadedSize(received_);
  }
  void Shutdown() override {}

 private:
  uint64_t total_;
  uint64_t received_;
};

// Sizes at and past the 32-bit limits come back as they were set, on the request and through the manager.
TEST(DownloadSizes, RequestsKeepSizesPastFourGigabytes) {
  const uint64_t sizes[] = {0, 0xFFFFFFFFu, 4 * kGigabyte, 4 * kGigabyte + 10, 10 * kGigabyte, UINT64_MAX};
  for (uint64_t size : sizes) {
    HttpRequest request;
    request.SetSize(size);
    request.SetDownloadedSize(size);
    EXPECT_EQ(request.GetSize(), size);
    EXPECT_EQ(request.GetDownloadedSize(), size);
  }

  DownloadManager manager;
  manager.Initialize(new SizingDownloader(5 * kGigabyte, 4 * kGigabyte + 10), "http://127.0.0.1:9/");
  IHttpRequest* request = manager.StartDownload("big.ovvm", false);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetSize(), 5 * kGigabyte);
  EXPECT_EQ(request->GetDownloadedSize(), 4 * kGigabyte + 10);
  EXPECT_EQ(manager.FindRequest("big.ovvm")->GetSize(), 5 * kGigabyte);
  request->Release();
}

// The libcurl back end against tests/host/hostile_server.py.
class CurlSizesTest : public ScriptServerTest {
 protected:
  static void SetUpTestSuite() { Start_server("hostile_server.py"); }
};

// A transfer whose announced length is past 4 GB (and within the cap) reports that length while it runs.
TEST_F(CurlSizesTest, AnnouncedLengthPastFourGigabytesIsReportedWhole) {
  CurlDownloader downloader(16 * kGigabyte);
  IHttpRequest* request = new HttpRequest();
  request->SetUrl(Url("/length-over-cap"));  // announces 10 GB, sends 1000 bytes, then waits
  downloader.Submit(request);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (request->GetDownloadedSize() < 1000 && request->GetStatus() < 3 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(request->GetSize(), 10 * kGigabyte);
  EXPECT_EQ(request->GetDownloadedSize(), 1000u);
  request->SetShutdownDownload(true);
  EXPECT_EQ(Final_status(request), 5);
  request->Release();
}

}  // namespace
