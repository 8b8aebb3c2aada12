// Streams from a browser that misbehaves: blocks with impossible offsets and lengths, calls after the stream or
// the player has ended. Every reference a stream takes is given back once.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "browser_objects.h"
#include "host/download_manager.h"
#include "host/http_request.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_splash.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

class PluginStreamsTest : public plugintest::BrowserTest {
 protected:
  // A playing instance with a window: the page-location request waits for its stream.
  IHttpRequest* Play() {
    char type[] = "application/x-orvantium";
    char name[] = "appletsrc";
    char value[] = "a.ovvm";
    char* names[] = {name};
    char* values[] = {value};
    EXPECT_EQ(NPP_New(type, &instance_, 1, 1, names, values, nullptr), 0);
    window_ = {&port_, 0, 0, 4, 4, {0, 0, 4, 4}};
    EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
    return m_DownloadManager == nullptr ? nullptr : m_DownloadManager->FindRequest(kPageLocationUrl);
  }

  // Play, with the page's location arrived: the applet's download runs.
  void Play_applet() {
    ASSERT_NE(Play(), nullptr);
    NPStream page = {};
    page.url = kPageLocationUrl;
    uint16_t type = 0;
    ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &page, 0, &type), 0);
    char page_url[] = "http://127.0.0.1:9/page.html";
    ASSERT_EQ(NPP_Write(&instance_, &page, 0, int32_t(sizeof page_url - 1), page_url), int32_t(sizeof page_url - 1));
    NPP_DestroyStream(&instance_, &page, kNPReasonDone);
    ASSERT_TRUE(Has_plugin_thread(g_thread)) << "the applet download runs";
  }

  // Waits until the splash has taken both sizes.
  static void Wait_for_sizes() {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((g_totalAppletSize == 0 || g_currentAppletSize == 0) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  NPP_t instance_ = {};
  uint32_t pixels_[16] = {};
  NPPort port_ = {pixels_, 4, 4, 0, 0};
  NPWindow window_ = {};
};

// Blocks the plug-in cannot take are refused without touching the request; calls on a stream that has ended,
// or that outlived its player, do nothing.
TEST_F(PluginStreamsTest, ImpossibleBlocksAndLateCallsAreRefused) {
  IHttpRequest* request = Play();
  ASSERT_NE(request, nullptr);
  const int before = request->NumRefs();
  NPStream stream = {};
  stream.url = kPageLocationUrl;
  uint16_t type = 0;
  ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &stream, 0, &type), 0);
  char text[] = "http://127.0.0.1:9/page.html";
  struct Case {
    int32_t offset;
    int32_t length;
  };
  for (const Case& c : {Case{0, -1}, Case{-1, 1}, Case{INT32_MIN, 1}, Case{0, INT32_MIN}}) {
    EXPECT_EQ(NPP_Write(&instance_, &stream, c.offset, c.length, text), -1) << c.offset << " " << c.length;
  }
  EXPECT_EQ(request->GetJavascriptResult(), "");
  EXPECT_FALSE(request->GetShutdownDownload());
  const int32_t length = int32_t(sizeof text - 1);
  EXPECT_EQ(NPP_Write(&instance_, &stream, 0, length, text), length);
  EXPECT_EQ(NPP_DestroyStream(&instance_, &stream, kNPReasonNetworkError), 0);
  EXPECT_EQ(request->NumRefs(), before);

  EXPECT_EQ(NPP_Write(&instance_, &stream, 0, 4, text), -1);
  NPP_StreamAsFile(&instance_, &stream, "/nonexistent/file");
  EXPECT_EQ(NPP_DestroyStream(&instance_, &stream, 0), 0);
  EXPECT_EQ(request->GetJavascriptResult(), text);
  EXPECT_EQ(request->GetStatus(), 3);
  EXPECT_EQ(request->NumRefs(), before);

  // A stream that outlives its player keeps its request alive until it ends, and nothing reaches the request.
  NPStream late = {};
  late.url = kPageLocationUrl;
  ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &late, 0, &type), 0);
  NPP_Destroy(&instance_, nullptr);
  ASSERT_EQ(m_DownloadManager, nullptr);
  EXPECT_EQ(NPP_Write(&instance_, &late, 0, 4, text), -1);
  NPP_StreamAsFile(&instance_, &late, "/nonexistent/file");
  EXPECT_EQ(NPP_NewStream(&instance_, nullptr, &late, 0, &type), kNPErrInvalidUrl);
  EXPECT_EQ(NPP_DestroyStream(&instance_, &late, 0), 0);
  EXPECT_EQ(late.pdata, nullptr);
}

// An applet of 2 GB or more (the browser's stream length is unsigned 32-bit) is counted as it is: the splash
// shows its size, never a negative one.
TEST_F(PluginStreamsTest, TheSplashCountsAnAppletOfMoreThanTwoGigabytes) {
  ASSERT_NO_FATAL_FAILURE(Play_applet());
  uint16_t type = 0;
  NPStream applet = {};
  applet.url = "http://127.0.0.1:9/a.ovvm";
  applet.end = 3000000000u;
  ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &applet, 0, &type), 0);
  char block[1024] = {};
  ASSERT_EQ(NPP_Write(&instance_, &applet, 0, 1024, block), 1024);
  Wait_for_sizes();
  EXPECT_TRUE(g_drawProgressText) << "a known size shows the counts";
  EXPECT_EQ(Splash_text(g_currentAppletSize, g_totalAppletSize), "1.0 KB of 2.79 GB");
  EXPECT_STREQ(Splash_picture_name(g_currentAppletSize, g_totalAppletSize, false), "empty.jpg");
  NPP_Destroy(&instance_, nullptr);  // stopped first: the splash draws nothing more
  EXPECT_EQ(NPP_DestroyStream(&instance_, &applet, kNPReasonNetworkError), 0);
}

// Past 4 GB, as the self-fetch back end reports an applet's sizes on its request, the splash counts it whole.
TEST_F(PluginStreamsTest, TheSplashCountsAnAppletPastFourGigabytes) {
  ASSERT_NO_FATAL_FAILURE(Play_applet());
  IHttpRequest* request = m_DownloadManager->FindRequest("http://127.0.0.1:9/a.ovvm");
  ASSERT_NE(request, nullptr);
  const uint64_t total = (uint64_t(5) << 30) + 10;
  const uint64_t received = (uint64_t(9) << 29) + 10;  // 4.5 GB
  request->SetDownloadedSize(received);
  request->SetSize(total);
  Wait_for_sizes();
  EXPECT_EQ(g_totalAppletSize, int64_t(total));
  EXPECT_EQ(g_currentAppletSize, int64_t(received));
  EXPECT_EQ(Splash_text(g_currentAppletSize, g_totalAppletSize), "4.50 GB of 5.00 GB");
  EXPECT_STREQ(Splash_picture_name(g_currentAppletSize, g_totalAppletSize, false), "80percent.jpg");
  NPP_Destroy(&instance_, nullptr);
}

}  // namespace
