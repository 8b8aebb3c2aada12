// Instances in-process: the one-instance rule, the attributes, the player's stop and its repeats.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "browser_objects.h"
#include "host/download_manager.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

using plugintest::Create_object;
using plugintest::Free_objects;
using plugintest::Release_object;
using plugintest::s_Objects;

// Calls the plug-in's entry points in-process, with a small function table in place of a browser,
// and checks the plug-in's global state after each step. A test makes an instance with New, may
// give it a window with Set_window, which is when the download manager appears, and ends it with
// NPP_Destroy or DestroyOrvantium. That state and the list s_Objects belong to the process, not to
// an instance, so the fixture resets them before and after a test. The fixture also holds the
// strings, port and window record, because the plug-in receives them as pointers.
class PluginInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    Init_plugin_state();
    mainWindow = nullptr;
    Free_objects();
    // Filled in before NP_Initialize gets the table; the other entries stay null.
    funcs_.version = kNPScriptingVersion;
    funcs_.createobject = Create_object;
    funcs_.releaseobject = Release_object;
    NP_Initialize(&funcs_);
    // Tests compare the number of alerts, so alerts from an earlier test must not remain.
    ovtest::Clear_alerts();
  }
  void TearDown() override {
    Free_objects();
    // Usually null by now, which delete accepts. After a stop that gave up on its engine thread
    // the manager is still there and is freed here.
    delete m_DownloadManager;
    m_DownloadManager = nullptr;
    Init_plugin_state();
    mainWindow = nullptr;
  }

  // NPP_New with the attributes given as name, value pairs.
  NPError New(NPP_t* instance, std::vector<std::pair<std::string, std::string>> attributes = {}) {
    // Moved into the fixture so that the character pointers stay valid after this call and a test
    // can look at the same buffers later.
    attributes_ = std::move(attributes);
    std::vector<char*> names;
    std::vector<char*> values;
    // Bound by reference: a copy would leave the pointers dangling after its round.
    for (auto& [name, value] : attributes_) {
      names.push_back(name.data());
      values.push_back(value.data());
    }
    char type[] = "application/x-orvantium";
    return NPP_New(type, instance, 1, int16_t(names.size()), names.data(), values.data(), nullptr);
  }

  // Gives the instance a window over the test's port.
  void Set_window(NPP_t* instance) {
    window_.window = &port_;
    window_.width = 4;
    window_.height = 4;
    NPP_SetWindow(instance, &window_);
  }

  NPBrowserFuncs funcs_ = {};
  std::vector<std::pair<std::string, std::string>> attributes_;
  uint32_t pixels_[16] = {};
  NPPort port_ = {pixels_, 4, 4, 0, 0};
  NPWindow window_ = {};
};

TEST_F(PluginInstanceTest, SecondInstanceShowsTheAlertAndItsDestroyLeavesThePlayer) {
  NPP_t first = {};
  NPP_t second = {};
  EXPECT_EQ(New(&first, {{"appletsrc", "a.ovvm"}}), 0);
  Set_window(&first);
  DownloadManager* manager = m_DownloadManager;
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(ovtest::Alerts().empty());

  // Refusal is not an error to the browser: the call still returns 0, and only the alert and the
  // unread attributes show it.
  EXPECT_EQ(New(&second, {{"appletsrc", "b.ovvm"}}), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, "Too Many Player Instances");
  EXPECT_EQ(ovtest::Alerts()[0].text, "Error: only one instance of the player can be run at a time");
  EXPECT_EQ(m_RemoteAppletPath, "a.ovvm") << "a refused instance reads no attributes";
  // One object for each instance, the refused one included.
  EXPECT_EQ(s_Objects.size(), 2u);

  EXPECT_EQ(NPP_Destroy(&second, nullptr), 0);
  EXPECT_EQ(g_instance, &first);
  EXPECT_TRUE(g_isPlayerRunning);
  EXPECT_EQ(m_DownloadManager, manager);
  EXPECT_NE(mainWindow.load(), nullptr);
  EXPECT_EQ(second.pdata, nullptr);
  EXPECT_EQ(s_Objects.size(), 1u) << "the refused instance frees its own object";

  EXPECT_EQ(NPP_Destroy(&first, nullptr), 0);
  EXPECT_EQ(g_instance, nullptr);
  EXPECT_FALSE(g_isPlayerRunning);
  EXPECT_EQ(m_DownloadManager, nullptr);
  EXPECT_EQ(mainWindow.load(), nullptr);
  EXPECT_EQ(m_CurlLock, nullptr);
  EXPECT_TRUE(s_Objects.empty());
}

TEST_F(PluginInstanceTest, AttributesAreReadByLowerCaseNameAndTheLastValueWins) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string applet;
    std::string command;
    std::string resources;
    bool safari;
  };
  const Case cases[] = {
      {{{"APPLETSRC", "up.ovvm"}}, "up.ovvm", "", "", false},
      {{{"AppletSrc", "mixed.ovvm"}, {"CommandLine", "-x 1"}}, "mixed.ovvm", "-x 1", "", false},
      {{{"appletsrc", "first.ovvm"}, {"appletsrc", "last.ovvm"}}, "last.ovvm", "", "", false},
      {{{"resources", "'a,b';"}, {"width", "300"}, {"src", "other"}}, "", "", "'a,b';", false},
      {{{"browser", "Safari 3"}}, "", "", "", true},
      {{{"BROWSER", "safari"}}, "", "", "", false},
      {{{"browser", "Firefox"}, {"browser", "AppleWebKit Safari"}}, "", "", "", true},
  };
  for (const Case& c : cases) {
    NPP_t instance = {};
    New(&instance, c.attributes);
    EXPECT_EQ(m_RemoteAppletPath, c.applet) << c.attributes[0].first;
    EXPECT_EQ(m_CommandArgs, c.command) << c.attributes[0].first;
    EXPECT_EQ(m_Resources, c.resources) << c.attributes[0].first;
    // The value is matched with its case, unlike the name: "Safari 3" sets the flag, while
    // "safari" under BROWSER does not.
    EXPECT_EQ(g_IsPluginSafari, c.safari) << c.attributes[0].second;
    // Lowering the name in the caller's buffer would turn "APPLETSRC" into "appletsrc" here.
    EXPECT_EQ(attributes_[0].first, c.attributes[0].first) << "the browser's names stay as they were";
    // Without this the next case would be a second instance, and its attributes would not be read.
    NPP_Destroy(&instance, nullptr);
  }
}

TEST_F(PluginInstanceTest, DestroyAfterTheFirstWindowDeletesTheManagerAndASecondDestroyDoesNothing) {
  NPP_t instance = {};
  New(&instance);
  Set_window(&instance);
  ASSERT_NE(m_DownloadManager, nullptr);
  EXPECT_NE(mainWindow.load(), nullptr);
  DestroyOrvantium();
  EXPECT_EQ(m_DownloadManager, nullptr);
  EXPECT_EQ(mainWindow.load(), nullptr);
  EXPECT_FALSE(g_isPlayerRunning);
  EXPECT_EQ(m_CurlLock, nullptr);
  EXPECT_TRUE(m_DoAbort);
  DestroyOrvantium();
  EXPECT_EQ(m_DownloadManager, nullptr);
  EXPECT_FALSE(g_isPlayerRunning);
}

TEST_F(PluginInstanceTest, WindowOfAnotherInstanceOrWithoutPortIsIgnored) {
  NPP_t first = {};
  NPP_t second = {};
  New(&first);
  New(&second);
  // The second instance was refused, so its window must not start the player, even with a valid
  // port.
  Set_window(&second);
  EXPECT_EQ(m_DownloadManager, nullptr);
  EXPECT_EQ(mainWindow.load(), nullptr);
  NPWindow no_port = {};
  EXPECT_EQ(NPP_SetWindow(&first, &no_port), 0);
  EXPECT_EQ(m_DownloadManager, nullptr);
}

TEST_F(PluginInstanceTest, EachNewInstanceStartsFromFreshState) {
  for (int round = 0; round < 3; round++) {
    NPP_t instance = {};
    // Only round 0 names Safari, so a flag left over from it would show in round 1.
    New(&instance, {{"browser", round == 0 ? "Safari" : "other"}});
    EXPECT_TRUE(ovtest::Alerts().empty()) << round;
    EXPECT_EQ(g_IsPluginSafari, round == 0);
    EXPECT_FALSE(m_DoAbort);
    EXPECT_TRUE(g_drawProgress);
    Set_window(&instance);
    EXPECT_NE(m_DownloadManager, nullptr);
    NPP_Destroy(&instance, nullptr);
    EXPECT_EQ(m_DownloadManager, nullptr);
  }
}

TEST_F(PluginInstanceTest, StopWaitsForAnEngineThreadThatEndsAtTheStop) {
  NPP_t instance = {};
  New(&instance);
  Set_window(&instance);
  ASSERT_TRUE(Start_plugin_thread(&g_thread, [](void*) { Wait_for_host_stop(); }, nullptr));
  DestroyOrvantium();
  EXPECT_FALSE(Has_plugin_thread(g_thread));
  EXPECT_FALSE(g_isPlayerRunning);
  EXPECT_EQ(m_DownloadManager, nullptr);
}

TEST_F(PluginInstanceTest, StopLetsGoOfAnEngineThreadThatDoesNotEndAndKeepsWhatItMayUse) {
  // Static, so that the lambda needs no capture and can be passed as a plain function.
  static std::atomic<bool> release{false};
  static std::atomic<bool> ended{false};
  NPP_t instance = {};
  New(&instance);
  Set_window(&instance);
  ASSERT_TRUE(Start_plugin_thread(&g_thread, [](void*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = true;
  }, nullptr));
  auto start = std::chrono::steady_clock::now();
  DestroyOrvantium();
  // The thread ignores the stop, so the whole grace period must pass before it is let go.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kPluginStopGraceMs));
  EXPECT_FALSE(Has_plugin_thread(g_thread));
  EXPECT_EQ(g_instance, nullptr);
  // The thread may still use the manager and the lock, so they stay, and the player still counts
  // as running, which is why the next instance is refused.
  EXPECT_TRUE(g_isPlayerRunning);
  EXPECT_NE(m_DownloadManager, nullptr);
  EXPECT_NE(m_CurlLock, nullptr);

  NPP_t later = {};
  New(&later);
  EXPECT_EQ(ovtest::Alerts().size(), 1u) << "later instances are refused";
  NPP_Destroy(&later, nullptr);
  // Lets the abandoned thread finish before TearDown deletes the manager.
  release = true;
  while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace
