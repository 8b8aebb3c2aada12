// "SendMessage" from objects that do not belong to the playing instance: a refused second instance's, and
// one the page kept after its instance was destroyed.
#include <gtest/gtest.h>

#include "browser_objects.h"
#include "foundation/message_queue.h"
#include "host/script_messages.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"

namespace {

using plugintest::Identifier;

class PluginScriptingTest : public plugintest::ScriptingBrowserTest {
 protected:
  void New(NPP_t* instance) {
    char type[] = "application/x-orvantium";
    ASSERT_EQ(NPP_New(type, instance, 1, 0, nullptr, nullptr, nullptr), 0);
  }

  NPP_t playing_ = {};  // the instances, alive until the fixture's end destroys the one still playing
  NPP_t refused_ = {};
  NPP_t next_ = {};
};

TEST_F(PluginScriptingTest, OnlyThePlayingInstancesObjectReachesTheApplet) {
  New(&playing_);
  ASSERT_EQ(g_instance, &playing_);
  New(&refused_);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  auto* own = static_cast<NPObject*>(playing_.pdata);
  auto* other = static_cast<NPObject*>(refused_.pdata);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  // The method name is resolved once per process: by this double when the test runs in a process of its own.
  if (!own->_class->hasMethod(own, Identifier(kSendMessageMethod))) {
    GTEST_SKIP() << "another browser double resolved the method name in this process";
  }

  EXPECT_TRUE(Send(other, "from the other page"));
  EXPECT_EQ(g_MessageQueue->Size(), 0u) << "a refused instance's page reaches no applet";
  EXPECT_TRUE(Send(own, "mine"));
  ASSERT_EQ(g_MessageQueue->Size(), 1u);
  EXPECT_EQ(g_MessageQueue->Front(), "mine");
  g_MessageQueue->Pop();

  // The page keeps its object past its instance; the next page's player takes the queue.
  own->referenceCount++;
  NPP_Destroy(&refused_, nullptr);
  NPP_Destroy(&playing_, nullptr);
  New(&next_);
  ASSERT_EQ(g_instance, &next_);
  EXPECT_TRUE(Send(own, "from the closed page"));
  EXPECT_EQ(g_MessageQueue->Size(), 0u) << "a destroyed instance's object reaches no applet";
  EXPECT_TRUE(Send(static_cast<NPObject*>(next_.pdata), "next"));
  EXPECT_EQ(g_MessageQueue->Size(), 1u);
  plugintest::Release_object(own);
}

}  // namespace
