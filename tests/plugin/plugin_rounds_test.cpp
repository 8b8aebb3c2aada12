// Players one after another in one process: what a page's player leaves must not reach the next page's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../foundation/scoped_env.h"
#include "browser_objects.h"
#include "host/download_manager.h"
#include "host/host_inbox.h"
#include "host/host_window.h"
#include "host/http_request.h"
#include "interpreter/interpret.h"
#include "natives/ovx_main.h"
#include "ov_test.h"
#include "plugin/applet_download.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

class PluginRoundsTest : public plugintest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    Init_host_inbox();
  }
  void TearDown() override {
    BrowserTest::TearDown();
    Init_host_inbox();
  }

  // A new instance that takes the player, with a window over the test's port.
  void Play(NPP_t* instance) {
    char type[] = "application/x-orvantium";
    ASSERT_EQ(NPP_New(type, instance, 1, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(g_instance, instance);
    window_ = {&port_, 0, 0, 4, 4, {0, 0, 4, 4}};
    ASSERT_EQ(NPP_SetWindow(instance, &window_), 0);
  }

  int16_t Event(NPP_t* instance, uint16_t what, uintptr_t message) {
    NPEvent event = {};
    event.what = what;
    event.message = message;
    return NPP_HandleEvent(instance, &event);
  }

  uint32_t pixels_[16] = {};
  NPPort port_ = {pixels_, 4, 4, 0, 0};
  NPWindow window_ = {};
};

// A page closed while a button was held: the next page's player has seen no press, so its first release or
// press sends no release of the earlier page's button to its applet.
TEST_F(PluginRoundsTest, ANewPlayerStartsWithNoButtonDown) {
  NPP_t first = {};
  Play(&first);
  EXPECT_EQ(Event(&first, kNPMouseDown, 1), 1);
  ASSERT_TRUE(g_isMouseDown);
  NPP_Destroy(&first, nullptr);

  NPP_t second = {};
  Play(&second);
  EXPECT_FALSE(g_isMouseDown);
  EXPECT_EQ(g_lastButtonDown, 0xffffu) << "the state of a process that has seen no press";
  NPP_Destroy(&second, nullptr);
}

// An applet busy past the stop's limit is let go and keeps the player while it runs; once it has ended, the
// next page's instance takes the player and plays.
TEST_F(PluginRoundsTest, APlayerLetGoIsTakenAgainOnceItsEngineThreadHasEnded) {
  static std::atomic<bool> release{false};
  static std::atomic<bool> ended{false};
  NPP_t first = {};
  Play(&first);
  ASSERT_TRUE(Start_plugin_thread(&g_thread, [](void*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = true;
  }, nullptr));
  NPP_Destroy(&first, nullptr);
  ASSERT_TRUE(g_isPlayerRunning) << "let go";

  ovtest::Clear_alerts();
  NPP_t refused = {};
  char type[] = "application/x-orvantium";
  NPP_New(type, &refused, 1, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(ovtest::Alerts().size(), 1u) << "refused while the let-go thread runs";
  EXPECT_EQ(g_instance, nullptr);
  NPP_Destroy(&refused, nullptr);

  release = true;
  for (int i = 0; i < 400 && Let_go_thread_running(g_thread); i++)  // until it has left its function
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(ended);
  NPP_t next = {};
  Play(&next);
  EXPECT_EQ(ovtest::Alerts().size(), 1u) << "no second refusal";
  EXPECT_FALSE(m_DoAbort);
  EXPECT_NE(m_CurlLock, nullptr);
  EXPECT_NE(m_DownloadManager, nullptr) << "the new player's window made its own manager";
  NPP_Destroy(&next, nullptr);
  EXPECT_FALSE(g_isPlayerRunning);
  EXPECT_EQ(m_DownloadManager, nullptr);
}

// The download folder of a player whose engine thread was let go goes when that thread ends, without a next
// page: the thread may use the folder until then.
TEST_F(PluginRoundsTest, ALetGoThreadsDownloadFolderGoesWhenItEnds) {
  static std::atomic<bool> release{false};
  ovtest::TempDir temporary;
  ovtest::ScopedEnv tmpdir("TMPDIR", temporary.path().c_str());
  auto folders = [&] {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
      count += entry.path().filename().string().rfind("ovdownload-", 0) == 0;
    }
    return count;
  };
  NPP_t first = {};
  Play(&first);
  ASSERT_EQ(folders(), 1u) << "the player's window made its download folder";
  ASSERT_TRUE(Start_plugin_thread(&g_thread, [](void*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }, nullptr));
  NPP_Destroy(&first, nullptr);
  ASSERT_TRUE(Let_go_thread_running(g_thread));
  EXPECT_EQ(folders(), 1u) << "kept while the thread runs";
  release = true;
  EXPECT_TRUE(ovtest::Eventually([&] { return folders() == 0; })) << "gone once it has ended";
  EXPECT_TRUE(ovtest::Eventually([&] { return !Let_go_thread_running(g_thread); }));
  NPP_t next = {};
  Play(&next);  // takes the player again, and frees the one let go
  NPP_Destroy(&next, nullptr);
  EXPECT_EQ(folders(), 0u);
}

// A player let go whose engine thread ends after the last page has gone is freed at the library's shutdown,
// with the threads it kept (the driver's display has its own), so that the library can be unloaded.
TEST_F(PluginRoundsTest, TheShutdownFreesAPlayerLetGoOnceItsEngineThreadHasEnded) {
  static std::atomic<bool> release{false};
  NPP_t first = {};
  Play(&first);
  ASSERT_TRUE(Start_plugin_thread(&g_thread, [](void*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }, nullptr));
  NPP_Destroy(&first, nullptr);
  NP_Shutdown();
  EXPECT_TRUE(g_isPlayerRunning) << "kept while its thread runs";
  EXPECT_NE(m_DownloadManager, nullptr);

  release = true;
  ASSERT_TRUE(ovtest::Eventually([&] { return !Let_go_thread_running(g_thread); }));
  NP_Shutdown();
  EXPECT_FALSE(g_isPlayerRunning);
  EXPECT_EQ(m_DownloadManager, nullptr);
}

// The browser moves the page, and so gives the window again, while an applet that ends by itself is on its
// way out: every run is still released, so that the next page's starts as the first.
TEST_F(PluginRoundsTest, AnAppletThatEndsItselfIsReleasedWhileTheBrowserGivesTheWindowAgain) {
  int unreleased = 0;
  for (int round = 0; round < 8; round++) {
    NPP_t instance = {};
    Play(&instance);
    auto* request = new HttpRequest;  // the applet file on disk, as the download leaves it
    request->SetLocalPath(OV_BUILD_DIR "/tests/plugin/plugin_args.ovvm");
    request->SetStatus(4);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Start_plugin_thread(&g_thread, AppletDownloadThreadProc, request));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) NPP_SetWindow(&instance, &window_);
    NPP_Destroy(&instance, nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "0\n") << "the applet ran and printed its argument count";
    if (syntax_tree_ptr != nullptr) unreleased++;
    syntax_tree_ptr = nullptr;
  }
  EXPECT_EQ(unreleased, 0) << "runs that ended without their release";
}

}  // namespace
