// Entry points whose work cannot be done because an allocation fails (a page script's huge string, a browser
// short of memory): no C++ exception reaches the browser, the entry reports the failure as it reports others,
// and the plug-in goes on working for the next call. Each case fails the first, second, ... allocation of
// the call in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "browser_objects.h"
#include "foundation/memory.h"
#include "foundation/message_queue.h"
#include "host/host_window.h"
#include "foundation/engine_lock.h"
#include "ov_test.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"

namespace {

// Enough failing positions to reach past the last allocation of each call below.
constexpr long kFailingPositions = 48;

using plugintest::Identifier;

std::vector<std::string> s_NotifyUrls;

NPError Get_url_notify(NPP, const char* url, const char*, void*) {
  s_NotifyUrls.push_back(url);
  return kNPErrNoError;
}

// Runs call with the allocation at position `failing` (0 the first) of this thread failing; whether an
// exception left it.
template <typename Call>
bool Throws_with_failure(long failing, Call call) {
  bool threw = false;
  Set_allocation_failures(failing, 1);
  try {
    call();
  } catch (...) {
    threw = true;
  }
  Set_allocation_failures(0, 0);
  return threw;
}

// Blocks that the download manager and the settings lose when an allocation fails inside them are no
// subject of these tests: the leak checker looks away while it lives.
struct other_leaks_ignored {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler;
#endif
};

class PluginFailuresTest : public plugintest::ScriptingBrowserTest {
 protected:
  void SetUp() override {
    funcs_.geturlnotify = Get_url_notify;
    ScriptingBrowserTest::SetUp();
    s_NotifyUrls.clear();
  }

  NPError New(NPP_t* instance) {
    char type[] = "application/x-orvantium";
    char* names[] = {name_.data(), command_name_.data()};
    char* values[] = {source_.data(), command_.data()};
    return NPP_New(type, instance, 1, 2, names, values, nullptr);
  }

  std::vector<std::string> Queued() {
    std::vector<std::string> queued;
    while (g_MessageQueue->Size() > 0) {
      queued.push_back(g_MessageQueue->Front());
      g_MessageQueue->Pop();
    }
    return queued;
  }

  NPP_t playing_ = {};  // alive until the fixture's end destroys it
  std::string name_ = "appletsrc";
  std::string source_ = "applets/" + std::string(200, 'a') + ".ovvm";
  std::string command_name_ = "commandline";
  std::string command_ = std::string(200, 'c');
  uint32_t pixels_[16] = {};
  NPPort port_ = {pixels_, 4, 4, 0, 0};
  NPWindow window_ = {&port_, 0, 0, 4, 4, {0, 0, 4, 4}};
};

TEST_F(PluginFailuresTest, SendMessageThatCannotBeKeptAnswersFalseAndLeavesTheQueueAndLockWorking) {
  ASSERT_EQ(New(&playing_), 0);
  auto* object = static_cast<NPObject*>(playing_.pdata);
  ASSERT_NE(object, nullptr);
  if (!object->_class->hasMethod(object, Identifier(kSendMessageMethod))) {
    GTEST_SKIP() << "another browser double resolved the method name in this process";
  }
  const std::string text(4096, 'm');
  for (long failing = 0; failing < kFailingPositions; failing++) {
    bool answer = false;
    EXPECT_FALSE(Throws_with_failure(failing, [&] { answer = Send(object, text); })) << failing;
    ASSERT_TRUE(g_Lock.TryLock()) << "g_Lock left held, allocation " << failing;
    g_Lock.Unlock();
    EXPECT_EQ(Queued(), answer ? std::vector<std::string>{text} : std::vector<std::string>{}) << failing;
    EXPECT_TRUE(Send(object, "next"));
    EXPECT_EQ(Queued(), std::vector<std::string>{"next"}) << failing;
  }
}

TEST_F(PluginFailuresTest, AnObjectThatCannotBeMadeIsNull) {
  ASSERT_EQ(New(&playing_), 0);  // the method name is resolved: allocate allocates the object only
  NPObject unset = {};
  NPObject* object = &unset;
  EXPECT_FALSE(Throws_with_failure(0, [&] { object = getPluginClass()->allocate(&playing_, getPluginClass()); }));
  EXPECT_EQ(object, nullptr);
}

TEST_F(PluginFailuresTest, ANewInstanceThatFailsLeavesNoPlayerBehind) {
  std::vector<NPP_t> failed(kFailingPositions), next(kFailingPositions);
  for (long failing = 0; failing < kFailingPositions; failing++) {
    std::string().swap(m_RemoteAppletPath);  // as in a fresh process: the attributes' copies allocate
    std::string().swap(m_CommandArgs);
    NPError error = 0;
    EXPECT_FALSE(Throws_with_failure(failing, [&] { error = New(&failed[failing]); })) << failing;
    if (error == 0) {
      EXPECT_EQ(m_RemoteAppletPath, source_) << failing;
      NPP_Destroy(&failed[failing], nullptr);
    } else {
      EXPECT_EQ(failed[failing].pdata, nullptr) << "the failed instance keeps no object, allocation " << failing;
    }
    ASSERT_EQ(New(&next[failing]), 0) << failing;
    EXPECT_EQ(g_instance, &next[failing]) << "the next page plays, allocation " << failing;
    EXPECT_TRUE(ovtest::Alerts().empty()) << failing;
    ovtest::Clear_alerts();
    NPP_Destroy(&next[failing], nullptr);
  }
}

TEST_F(PluginFailuresTest, AFirstWindowThatFailsIsTakenAgainWhenTheBrowserGivesItAgain) {
  std::vector<NPP_t> instances(kFailingPositions);
  for (long failing = 0; failing < kFailingPositions; failing++) {
    NPP_t& playing = instances[failing];
    ASSERT_EQ(New(&playing), 0);
    NPError error = 0;
    {
      [[maybe_unused]] other_leaks_ignored ignored;  // empty without the leak checker
      EXPECT_FALSE(Throws_with_failure(failing, [&] { error = NPP_SetWindow(&playing, &window_); })) << failing;
    }
    EXPECT_EQ(NPP_SetWindow(&playing, &window_), 0) << failing;
    NPEvent null_event = {};
    NPP_HandleEvent(&playing, &null_event);
    EXPECT_EQ(s_NotifyUrls, std::vector<std::string>{kPageLocationUrl}) << "error " << error << ", allocation "
                                                                         << failing;
    s_NotifyUrls.clear();
    // The page location's stream, failing too: the browser gets an answer, never an exception.
    NPStream stream = {};
    stream.url = kPageLocationUrl;
    uint16_t type = 0;
    EXPECT_FALSE(Throws_with_failure(failing, [&] { NPP_NewStream(&playing, nullptr, &stream, 0, &type); }))
        << failing;
    if (stream.pdata != nullptr) NPP_DestroyStream(&playing, &stream, kNPReasonNetworkError);
    NPP_Destroy(&playing, nullptr);
  }
}

}  // namespace
