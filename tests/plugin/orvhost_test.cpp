// orvhost with liborvplugin.so, as child processes: instances, alerts, destroys, rounds, the port's dump,
// threads and the library's exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "orvhost_page.h"

namespace {

using playertest::ChildResult;
using plugintest::Count;
using plugintest::Expect_no_thread_left;
using plugintest::kLibrary;
using plugintest::kOrvhost;
const std::string kScenarios = OV_SOURCE_DIR "/tests/plugin/scenarios/";
// Tests compare this with the whole of the child's error output, so one further line on stderr
// fails them.
const std::string kTooMany = "Too Many Player Instances\n\nError: only one instance of the player can be run at a time\n";

class OrvhostTest : public testing::Test {
 protected:
  // Puts the host and the library ahead of the case's own arguments and gives the child the test's
  // temporary folder as HOME, so settings in the user's real home play no part.
  ChildResult Host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {kOrvhost, kLibrary});
    return playertest::Run_child(arguments, {{"HOME", home_.path().c_str()}, {"DISPLAY", nullptr}});
  }

  // googletest builds a new fixture for each test, so runs within one test share this folder and
  // separate tests do not.
  ovtest::TempDir home_;
};

TEST_F(OrvhostTest, SecondInstanceShowsTheAlertAndDestroyingItLeavesTheFirstPlaying) {
  ChildResult result = Host({"--instance", "--embed", "appletsrc=a.ovvm", "--instance", "--embed",
                             "appletsrc=b.ovvm", "--scenario", kScenarios + "two_instances.txt"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, kTooMany);
  const std::string& out = result.output;
  EXPECT_NE(out.find("host: NP_GetEntryPoints -> 0 size 4 version 11\n"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "browser: NPN_CreateObject"), 2u);
  // A release down to count 0 for both created objects shows that the refused instance gives up
  // its object as well as the playing one.
  EXPECT_EQ(Count(out, "browser: NPN_ReleaseObject count 0"), 2u);
  EXPECT_NE(out.find("host: NPP_Destroy 2 -> 0\n"), std::string::npos);
  EXPECT_NE(out.find("host: NPP_Destroy 1 -> 0\n"), std::string::npos);
  EXPECT_NE(out.find("host: objects alive 0\n"), std::string::npos);
  Expect_no_thread_left(out);
}

TEST_F(OrvhostTest, DestroyAfterTheFirstWindowLeavesNoThread) {
  ChildResult result = Host({"--instance", "--scenario", kScenarios + "destroy_after_window.txt"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // The search for the destroy line starts at this offset, so the test checks the order of the two
  // calls and not just their presence.
  size_t window = result.output.find("host: NPP_SetWindow 1 -> 0\n");
  ASSERT_NE(window, std::string::npos) << result.output;
  EXPECT_NE(result.output.find("host: NPP_Destroy 1 -> 0\n", window), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("host: instance 1 is gone\n"), std::string::npos);
  Expect_no_thread_left(result.output);
}

TEST_F(OrvhostTest, ThreeRoundsInOneProcessEachStartFresh) {
  ChildResult result = Host({"--rounds", "3", "--instance", "--instance", "--scenario",
                             kScenarios + "two_instances.txt"});
  EXPECT_EQ(result.status, 0) << result.errors;
  // Each round starts two instances and refuses one. If the first round's player were still held,
  // both instances of the next round would be refused and the text would appear more than three
  // times.
  EXPECT_EQ(result.errors, kTooMany + kTooMany + kTooMany) << "one refusal a round, none left over";
  EXPECT_EQ(Count(result.output, "host: round "), 3u);
  EXPECT_EQ(Count(result.output, "host: objects alive 0\n"), 3u);
  Expect_no_thread_left(result.output);
}

TEST_F(OrvhostTest, DumpWindowWritesThePortAsPng) {
  std::string png = home_ / "port.png";
  ChildResult result = Host({"--instance", "--size", "40x30", "--offset", "5,7", "--dump-window", png});
  EXPECT_EQ(result.status, 0) << result.errors;
  std::string bytes = ovtest::Read_file(png);
  // The PNG signature (8 bytes), the chunk length (4) and the type IHDR (4) put the width at
  // offset 16 and the height at 20, so both end at byte 24.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // PNG stores integers with the high byte first. Each char goes through uint8_t because a signed
  // char of 0x80 or more would otherwise spread its sign bit over the higher bytes.
  auto big_endian = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  // The port reaches from its origin to the plug-in's far corner: 5 + 40 = 45 wide and 7 + 30 = 37
  // high.
  EXPECT_EQ(big_endian(16), 45u);
  EXPECT_EQ(big_endian(20), 37u);
}

TEST_F(OrvhostTest, BadScenarioStepOrOptionEndsWithTwo) {
  ChildResult step = Host({"--instance", "--scenario", kScenarios + "unknown_step.txt"});
  EXPECT_EQ(step.status, 2);
  EXPECT_NE(step.errors.find("unknown_step.txt:2: unknown step: reload 1"), std::string::npos) << step.errors;
  // Here "--embed" has no "--instance" before it to belong to.
  ChildResult option = Host({"--embed", "appletsrc=a.ovvm"});
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.errors.find("Usage: orvhost"), std::string::npos);
}

TEST(PluginLibraryTest, ExportsOnlyTheThreeEntryPoints) {
  std::string command = "nm -D --defined-only " + kLibrary;
  FILE* listing = popen(command.c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, listing)) {
    char kind = 0;
    char name[1024];
    // "%*s" skips the address and does not count in sscanf's result, so 2 means that both kind and
    // name were read. Absolute symbols (kind A) are left out of the comparison.
    if (std::sscanf(line, "%*s %c %1023s", &kind, name) == 2 && kind != 'A') names.insert(name);
  }
  EXPECT_EQ(pclose(listing), 0);
  // Comparing whole sets fails on a missing entry point as well as on an additional export.
  EXPECT_EQ(names, (std::set<std::string>{"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown"}));
}

}  // namespace
