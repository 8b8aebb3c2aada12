// The engine start-up without an applet to run: bindings and exit handlers, usage, option and file errors.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/budgets.h"
#include "foundation/file.h"
#include "host/engine_services.h"
#include "natives/ovx_main.h"
#include "host_fixture.h"
#include "foundation/engine_lock.h"

namespace hosttest {
namespace {

using OVXMainTest = StartupTest;

TEST_F(OVXMainTest, TheProgramWordAlonePrintsTheUsageAndEndsWithOne) {
  ovtest::ExitReport report = Run({"Orvantium3D"});
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.output, Usage_golden());
}

TEST_F(OVXMainTest, BadEngineArgumentsPrintTheUsageAndEndWithOne) {
  // An option at the end lacks its value, -rm is given 2 or -1, and -rp is given a count of 9 with
  // one folder after it, or a negative count. Each ends in the usage text, before any attempt to
  // report a.ovvm as unopenable.
  const std::vector<std::string> cases[] = {
      {"Orvantium3D", "a.ovvm", "-width"},
      {"Orvantium3D", "a.ovvm", "x", "-bench", "-renderer"},
      {"Orvantium3D", "a.ovvm", "-rm", "2", "a,b"},
      {"Orvantium3D", "a.ovvm", "-rm", "-1", "a,b"},
      {"Orvantium3D", "a.ovvm", "-rp", "9", "/res"},
      {"Orvantium3D", "a.ovvm", "-rm", "0", "-rp", "-2", "/res"},
  };
  for (const std::vector<std::string>& c : cases) {
    // Every run leaves options and bindings behind, so the next case needs a fresh start.
    Reset_startup_state();
    ovtest::ExitReport report = Run(c);
    EXPECT_EQ(report.status, 1) << c.back();
    EXPECT_EQ(report.output, Usage_golden()) << c.back();
  }
}

TEST_F(OVXMainTest, TheProgramWordIsPrintedAsATextNeverAsAFormat) {
  ovtest::ExitReport report = Run({"%s%n%d"});
  EXPECT_EQ(report.status, 1);
  // The 30 characters are "Usage: " (7), the program word (6), " file <options>" (15), the line
  // end and the first letter of the next line. Used as a format, %n would write to memory.
  EXPECT_EQ(report.output.substr(0, 30), "Usage: %s%n%d file <options>\nS");
}

TEST_F(OVXMainTest, AFileThatCannotBeOpenedIsAnApplicationError) {
  // The second path holds format characters and must come back unchanged in the message.
  for (const char* path : {"/nonexistent/a.ovvm", "/nonexistent/100%s%n.ovvm"}) {
    Reset_startup_state();
    ovtest::Clear_alerts();
    ovtest::ExitReport report = Run({"Orvantium3D", path, "-width", "5"});
    // A file error ends with -1, which sets it apart from the 1 of the usage text.
    EXPECT_EQ(report.status, -1);
    EXPECT_NE(report.output.find(std::string("error opening file: ") + path + "\n"), std::string::npos)
        << report.output;
    ASSERT_EQ(ovtest::Alerts().size(), 1u);
    EXPECT_NE(ovtest::Alerts()[0].title.find("Application Error"), std::string::npos);
  }
}

// The status is that of a file that cannot be opened, but nothing is printed and no alert is
// raised.
TEST_F(OVXMainTest, AnEmptyPathEndsTheRunWithoutAMessage) {
  ovtest::Clear_alerts();
  ovtest::ExitReport report = Run({"Orvantium3D", ""});
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(report.output, "");
  EXPECT_TRUE(ovtest::Alerts().empty());
}

TEST_F(OVXMainTest, TheStartingFrameIsZeroUnlessTheOptionSetsIt) {
  // The file need not exist: the options are applied before the failed open ends the run.
  Run({"Orvantium3D", "/nonexistent/a.ovvm"});
  EXPECT_EQ(starting_frame_number, 0);
  Reset_startup_state();
  Run({"Orvantium3D", "/nonexistent/a.ovvm", "-starting_frame", "0x10"});
  // The 0x prefix is honoured, so 0x10 is read as 16.
  EXPECT_EQ(starting_frame_number, 16);
}

TEST_F(OVXMainTest, PluginModeBindsTheServicesAndReturns) {
  // The last option lacks its value, which would bring up the usage text in a normal run. Here
  // neither it nor the missing file matters, because the call returns 0 before reading options or
  // opening the file.
  Arguments arguments({"Orvantium3D", "/nonexistent/a.ovvm", "PluginMode", "-width"});
  EXPECT_EQ(OVXMain(arguments.count(), arguments.data()), 0);
  // The names are compared by index, so the order of registration is checked as well as the set. A
  // handler added to the start-up has to be added here at its place.
  const std::vector<std::string> handlers = {"component_load_shutdown", "imagelib_client_shutdown",
                                             "message_queue_shutdown", "trimmed_nurbs_client_shutdown",
                                             "deleting resource finder"};
  ASSERT_EQ(Exit_handler_count(), static_cast<int>(handlers.size()));
  for (int i = 0; i < Exit_handler_count(); i++) EXPECT_EQ(Exit_handler_name(i), handlers[i]);
  // The start-up's own value is 1; a normal run without the option sets it to 0.
  EXPECT_EQ(starting_frame_number, 1) << "no option is read";
  EXPECT_FALSE(s_StandardArguments.width_set);
  OVFile components;
  EXPECT_TRUE(OVFile::GetNamedPath(components, PATH_NAME_COMPONENTS_USER));
  EXPECT_EQ(components.Swizzle(), Prefs_folder() + "/components/");
  EXPECT_NE(Component_load_table(), nullptr);
  EXPECT_EQ(Component_load_table()->version, 2);
  EXPECT_NE(Component_load_table()->busy, nullptr);
  EXPECT_NE(imagelib.open, nullptr);
  EXPECT_NE(imagelib.get_format, nullptr);
  EXPECT_NE(trimmed_nurbs.tesselate_trimmed_nurbs, nullptr);
  EXPECT_NE(g_MessageQueue, nullptr);
  EXPECT_NE(CResourceFinder::g_pInstance, nullptr);

  // Runs the registered handlers without ending the process, so the test can see that each one
  // resets its binding to null.
  OVExitCleanup();
  EXPECT_EQ(imagelib.open, nullptr);
  EXPECT_EQ(trimmed_nurbs.tesselate_trimmed_nurbs, nullptr);
  EXPECT_EQ(g_MessageQueue, nullptr);
  EXPECT_EQ(CResourceFinder::g_pInstance, nullptr);
}

// The host thread pushes the page's messages under g_Lock, so the queue is set and deleted under it: while
// another thread holds the lock, the engine's start-up and exit wait for it.
TEST_F(OVXMainTest, TheMessageQueueIsMadeAndDeletedUnderTheEngineLock) {
  // Time for a thread that ignores the lock to reach the queue. A slow machine could hide such a
  // fault, but cannot make correct code fail.
  constexpr auto kChance = std::chrono::milliseconds(50);
  g_Lock.Lock();
  std::thread start(InitMessageQueue);
  std::this_thread::sleep_for(kChance);
  // The starting thread has to be blocked on g_Lock at this point, or not have reached it yet.
  EXPECT_EQ(g_MessageQueue, nullptr);
  g_Lock.Unlock();
  start.join();
  // Read after the join, so the creation is complete; a null queue stops the test before the next
  // line uses it.
  ASSERT_NE(g_MessageQueue, nullptr);
  EXPECT_EQ(g_MessageQueue->Max_bytes(), Memory_budget(0)) << "unread page messages cost at most the budget";

  g_Lock.Lock();
  std::thread end(message_queue_shutdown, nullptr);
  std::this_thread::sleep_for(kChance);
  ASSERT_NE(g_MessageQueue, nullptr);
  // With the shutdown held back by the lock, the queue can still take a message, as it must for a
  // host thread that pushes while the engine exits.
  g_MessageQueue->Push("ping");
  EXPECT_EQ(g_MessageQueue->Size(), 1u);
  g_Lock.Unlock();
  // The shutdown can finish only after the unlock above; joining before it would wait forever.
  end.join();
  EXPECT_EQ(g_MessageQueue, nullptr);
}

TEST_F(OVXMainTest, TheComponentLoadersFatalErrorIsAStartupError) {
  ovtest::Clear_alerts();
  // ComponentDie ends the run through the exit path, so it is called inside Exit_status, which
  // gives back the status and lets the test go on to the alert.
  EXPECT_EQ(ovtest::Exit_status([] { ComponentDie(nullptr); }), -1);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].text.find("A fatal error occured. OVE terminating.\n"), std::string::npos);
}

}  // namespace
}  // namespace hosttest
