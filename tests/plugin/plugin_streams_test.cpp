// Streams from a browser that misbehaves: blocks with impossible offsets and lengths, calls after the stream or
// the player has ended. Every reference a stream takes is given back once.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "browser_objects.h"
#include "host/download_manager.h"
#include "host/http_request.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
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

}  // namespace
