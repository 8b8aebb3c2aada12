// The plug-in's life cycle as orvhost sees it: whatever the page played (OpenGL pictures, loops without
// method calls, downloads under way), destroying its instance ends every thread the library started and leaves
// no transfer file, so that the library unloads after NP_Shutdown, again and again in one process, holding no
// memory of its own (the sanitizer builds check that at the host's exit).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvhost_page.h"

namespace {

using playertest::ChildResult;
using plugintest::Count;
using plugintest::Expect_no_thread_left;

class OrvhostUnloadTest : public plugintest::OrvhostPageTest {
 protected:
  void SetUp() override {
    OrvhostPageTest::SetUp();
    for (const char* applet : {"plugin_frames.ovvm", "plugin_picture.ovvm", "plugin_spin.ovvm"}) {
      Copy(applet, std::string("dir/") + applet);
    }
  }

  // Plays the applet in rounds, each destroyed after wait_ms, with orvhost's further options and the
  // instance's further attributes.
  ChildResult Play(const std::string& applet, int rounds, int wait_ms, const std::vector<std::string>& options = {},
                   const std::string& attribute = "") {
    std::vector<std::string> arguments = {"--page", "file://" + (site_ / "dir/page.html"), "--rounds",
                                          std::to_string(rounds), "--scenario",
                                          Scenario("wait " + std::to_string(wait_ms) + "\ndestroy 1\n")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--instance", "--embed", "appletsrc=" + applet});
    if (!attribute.empty()) arguments.insert(arguments.end(), {"--embed", attribute});
    return Host(arguments);
  }
};

// The driver's display goes with the last instance, and with it the driver's threads: an applet drawing
// frames when it is destroyed, and one whose program has ended after its picture.
TEST_F(OrvhostUnloadTest, AnOpenGlAppletLeavesNoThreadWhenDestroyed) {
  struct Case {
    const char* applet;
    int wait_ms;
  };
  for (const Case& c : {Case{"plugin_frames.ovvm", 1200}, Case{"plugin_picture.ovvm", 1500}}) {
    ChildResult result = Play(c.applet, 3, c.wait_ms);
    EXPECT_EQ(result.status, 0) << c.applet << result.errors;
    EXPECT_EQ(Count(result.output, "host: threads "), 3u) << c.applet;
    Expect_no_thread_left(result.output);
  }
}

// A loop without method calls ends at the interpreter's event check after the stop: every round plays (no
// engine of an earlier round keeps the player) and nothing is left running.
TEST_F(OrvhostUnloadTest, ALoopWithoutMethodCallsEndsAtTheStop) {
  ChildResult result = Play("plugin_spin.ovvm", 3, 600 * ovtest::kSlowdown);  // the loop has started
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(Count(result.output, "spinning\n"), 3u) << result.output;
  EXPECT_EQ(result.errors, "");
  Expect_no_thread_left(result.output);
}

// A stop while a download is under way: the applet's own (the splash is up), or a resource of the page's
// while the applet loops or draws. No loader thread outlives the page and no transfer folder stays.
TEST_F(OrvhostUnloadTest, AStopDuringADownloadLeavesNoThreadAndNoTransferFolder) {
  struct Case {
    const char* applet;
    const char* stall;      // the stream that stalls
    const char* resources;  // the instance's "resources" attribute
  };
  const Case cases[] = {
      {"plugin_spin.ovvm", "res.xml:2", "resources='r,apps/res.xml';"},
      {"plugin_frames.ovvm", "res.xml:2", "resources='r,apps/res.xml';"},
      {"plugin_picture.ovvm", "plugin_picture.ovvm:100", ""},
  };
  for (const Case& c : cases) {
    ChildResult result = Play(c.applet, 2, 1200, {"--stall-url", c.stall}, c.resources);
    EXPECT_EQ(result.status, 0) << c.applet << result.errors;
    EXPECT_EQ(Count(result.output, "host: threads "), 2u) << c.applet;
    Expect_no_thread_left(result.output);
    EXPECT_EQ(Transfer_folders(), std::vector<std::string>()) << c.applet;
  }
}

// What the engine keeps from one run to the next is freed with the player, once its thread has ended: the
// library unloads in each of three loads, and under LeakSanitizer nothing it allocated is left once it has
// gone. Each load waits long enough for the applet's first frame in the sanitizer builds too.
TEST_F(OrvhostUnloadTest, ThreeLoadsInOneProcessEachUnloadTheLibrary) {
  ChildResult result = Play("plugin_frames.ovvm", 1, 3000, {"--loads", "3"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(Count(result.output, "host: load "), 3u);
  EXPECT_EQ(Count(result.output, "host: dlclose\n"), 3u) << result.output;
  EXPECT_GT(Count(result.output, "frame\n"), 0u) << "the applet drew";
  Expect_no_thread_left(result.output);
  EXPECT_EQ(result.errors.find("LeakSanitizer"), std::string::npos) << result.errors;
}

}  // namespace
