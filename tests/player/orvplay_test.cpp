// orvplay as users run it: no display, HOME in a temporary folder, the exit status and the output.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "ov_test.h"

namespace playertest {
namespace {

const std::string kOrvplay = OV_BUILD_DIR "/bin/orvplay";
const std::string kOvrun = OV_BUILD_DIR "/bin/ovrun";
const std::string kApplets = OV_BUILD_DIR "/tests/player/applets/";
const std::string kHello = OV_BUILD_DIR "/examples/hello.ovvm";
const std::string kCalls = OV_BUILD_DIR "/tests/applets/calls.ovvm";

class OrvplayTest : public testing::Test {
 protected:
  // The environment of every run: no display, and a home folder of the test's own.
  std::vector<std::pair<std::string, const char*>> Environment() const {
    return {{"HOME", home_.path().c_str()}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  }

  ChildResult Play(std::vector<std::string> arguments, const std::string& cwd = "") {
    arguments.insert(arguments.begin(), kOrvplay);
    return Run_child(arguments, Environment(), cwd);
  }

  // Starts a looping applet, waits until it has printed what shows it loops, sends the signal and returns
  // how the player ended.
  ChildResult Stop_looping_applet(const std::string& applet, int signal_number,
                                  const std::string& looping = "looping\n") {
    Child child({kOrvplay, kApplets + applet}, Environment());
    EXPECT_TRUE(child.Wait_for_output(looping));
    child.Signal(signal_number);
    return child.Finish();
  }

  static std::string Usage_golden() { return ovtest::Read_file(OV_SOURCE_DIR "/tests/player/usage.golden"); }

  ovtest::TempDir home_;  // HOME of the runs
};

TEST_F(OrvplayTest, WithoutAnAppletPrintsTheUsageAndEndsWithOne) {
  ChildResult result = Play({});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, Usage_golden());
}

TEST_F(OrvplayTest, AnOptionWithoutItsValuePrintsTheUsage) {
  for (const char* option : {"-width", "-height", "-frames", "-starting_frame", "-renderer"}) {
    ChildResult result = Play({kHello, "x", option});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.output, Usage_golden()) << option;
  }
  ChildResult result = Play({kHello, "-rm", "3", "a,b"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, Usage_golden());
}

TEST_F(OrvplayTest, ADisplayThatCannotBeOpenedIsNamedAndTheAppletRunsWithoutAWindow) {
  ChildResult result = Run_child({kOrvplay, kHello},
                                 {{"HOME", home_.path().c_str()}, {"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", nullptr}});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "Hello from the Orvantium 3D Player!\nArguments: 0\n");
  EXPECT_EQ(result.errors.rfind("display: cannot open :4242 (", 0), 0u) << result.errors;
  EXPECT_NE(result.errors.find("); the windows are headless\n"), std::string::npos) << result.errors;
}

TEST_F(OrvplayTest, AMissingFileIsReportedWithStatus255) {
  std::string path = home_ / "missing 100%s.ovvm";
  ChildResult result = Play({path});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("error opening file: " + path + "\n"), std::string::npos) << result.output;
}

TEST_F(OrvplayTest, ACorruptOrExpiredAppletGetsTheLoadersErrorAndStatus255) {
  struct Case {
    const char* bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not an applet at all\n", "The selected file is not recognized as an applet file."},
      {"Orvantium3D: 0 13 0 run=interpreter1:13\nrest\n", "The applet file is in an old format and has expired."},
  };
  for (const Case& c : cases) {
    std::string path = home_ / "bad.ovvm";
    ovtest::Write_file(path, c.bytes);
    ChildResult result = Play({path});
    EXPECT_EQ(result.status, 255) << c.bytes;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

TEST_F(OrvplayTest, ARunTimeErrorPrintsTheStoppedReportWithStatus255) {
  ChildResult result = Play({kApplets + "first_arg.ovvm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output.rfind("Stopped!", 0), 0u) << result.output;
  EXPECT_NE(result.output.find("Cannot dereference a nil array."), std::string::npos) << result.output;
}

TEST_F(OrvplayTest, TheDebugFileBesideTheAppletGivesTheErrorItsLine) {
  const std::string applet = kApplets + "first_arg.ovvm";
  const std::string debug = kApplets + "first_arg.ovdb";
  struct Case {
    const char* folder;  // made in the home folder
    const char* name;    // the applet's name in it; its debug file takes the same name with .ovdb
    bool line_reported;
  };
  const Case cases[] = {
      {"plain", "c", true},
      {"a.ovvm.d", "b", false},  // the folder's ".ovvm" is the one replaced: a.ovdb.d/b.ovvm does not exist
  };
  for (const Case& c : cases) {
    std::string folder = home_ / c.folder;
    std::filesystem::create_directories(folder);
    std::string name = folder + "/" + c.name;
    ovtest::Write_file(name + ".ovvm", ovtest::Read_file(applet));
    ovtest::Write_file(name + ".ovdb", ovtest::Read_file(debug));
    ChildResult result = Play({name + ".ovvm"});
    EXPECT_EQ(result.status, 255) << c.folder;
    EXPECT_EQ(result.output.find("Error at line #7.") != std::string::npos, c.line_reported) << result.output;
  }
}

TEST_F(OrvplayTest, AConsoleAppletPrintsItsOutputAndEndsWithZero) {
  ChildResult result = Play({kHello, "one", "-width", "300", "two words", "-bench", "-Width", "-x"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "Hello from the Orvantium 3D Player!\nArguments: 4\n  one\n  two words\n  -Width\n  -x\n");
  EXPECT_EQ(result.errors, "");
}

TEST_F(OrvplayTest, TheEngineGroupsReachNoApplet) {
  ChildResult result = Play({kHello, "-rm", "1", "a.jpg,/tmp/a.jpg", "-rp", "1", "/res", "-rm", "0", "z"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "Hello from the Orvantium 3D Player!\nArguments: 3\n  -rm\n  0\n  z\n");
}

TEST_F(OrvplayTest, ABareAppletNameIsFoundInTheWorkingFolder) {
  ChildResult result = Play({"hello.ovvm", "here"}, OV_BUILD_DIR "/examples");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "Hello from the Orvantium 3D Player!\nArguments: 1\n  here\n");
}

TEST_F(OrvplayTest, AnAppletWithMethodCallsRunsToItsEnd) {
  ChildResult result = Play({kCalls});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "42\n");
}

TEST_F(OrvplayTest, SigtermStopsALoopingAppletWith143) {
  ChildResult result = Stop_looping_applet("spin_calls.ovvm", SIGTERM);
  EXPECT_TRUE(result.exited) << "signal " << result.status;
  EXPECT_EQ(result.status, 143);
  EXPECT_EQ(result.output, "looping\n");
}

TEST_F(OrvplayTest, SigintStopsALoopingAppletWith130) {
  ChildResult result = Stop_looping_applet("spin_calls.ovvm", SIGINT);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 130);
}

// The stop ends the engine thread by unwinding it from the next method call, however deep the applet is.
TEST_F(OrvplayTest, AStopEndsTheAppletWhereverItCallsAMethod) {
  struct Case {
    const char* applet;   // loops at that place, calling a method each time round
    const char* looping;  // its output up to the loop
  };
  const Case cases[] = {
      {"spin_nested.ovvm", "looping\n"},                  // dozens of calls deep in a recursion
      {"spin_destructor.ovvm", "made 1\nmade 2\nfreed 1\n"},  // in a destructor that the collector runs
  };
  for (const Case& c : cases) {
    ChildResult result = Stop_looping_applet(c.applet, SIGTERM, c.looping);
    EXPECT_TRUE(result.exited) << c.applet << ": signal " << result.status;
    EXPECT_EQ(result.status, 143) << c.applet;
    EXPECT_EQ(result.output, c.looping) << c.applet;
  }
}

// A loop without method calls, empty or of statements, ends at the interpreter's next event check after a stop
// signal: well before the grace time after which the player would end without its engine.
TEST_F(OrvplayTest, AStopSignalEndsALoopWithoutMethodCallsAtOnce) {
  for (const char* applet : {"spin_tight.ovvm", "spin_statements.ovvm"}) {
    for (int signal_number : {SIGINT, SIGTERM}) {
      Child child({kOrvplay, kApplets + applet}, Environment());
      ASSERT_TRUE(child.Wait_for_output("looping\n")) << applet;
      auto signalled = std::chrono::steady_clock::now();
      child.Signal(signal_number);
      ChildResult result = child.Finish();
      auto took = std::chrono::steady_clock::now() - signalled;
      EXPECT_TRUE(result.exited) << applet << ": signal " << result.status;
      EXPECT_EQ(result.status, 128 + signal_number) << applet;
      EXPECT_LT(took, std::chrono::seconds(1)) << applet << " with signal " << signal_number;
    }
  }
}

// The resident memory of a process in kB, or -1 when it cannot be read.
int64_t Resident_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string label; status >> label;) {
    int64_t kb = -1;
    if (label == "VmRSS:" && status >> kb) return kb;
  }
  return -1;
}

// How much the resident memory of program playing the applet script_loop grows from 1 s to 4 s after it printed
// "looping", then its exit status after SIGTERM. The applet asks the page to run a script for ever: without a
// page the requests are dropped, so the memory stays level (the sanitizer's quarantine of freed blocks kept small).
void Expect_script_requests_dropped(const std::string& program, int status_after_sigterm,
                                    const std::vector<std::pair<std::string, const char*>>& base_environment) {
  std::string sanitizer = std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                          ":quarantine_size_mb=1";
  auto environment = base_environment;
  environment.emplace_back("ASAN_OPTIONS", sanitizer.c_str());
  Child child({program, kApplets + "script_loop.ovvm"}, environment);
  ASSERT_TRUE(child.Wait_for_output("looping\n"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int64_t first_kb = Resident_kb(child.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int64_t last_kb = Resident_kb(child.Pid());
  child.Signal(SIGTERM);
  ChildResult result = child.Finish();
  ASSERT_GT(first_kb, 0);
  EXPECT_LT(last_kb - first_kb, 8 * 1024) << first_kb << " kB after 1 s, " << last_kb << " kB after 4 s";
  if (status_after_sigterm >= 0) {
    EXPECT_EQ(result.status, status_after_sigterm) << result.errors;
  }
}

TEST_F(OrvplayTest, AnAppletThatKeepsAskingForScriptsDoesNotGrowThePlayer) {
  Expect_script_requests_dropped(kOrvplay, 143, Environment());
}

// ovrun has no page either; SIGTERM simply ends it.
TEST_F(OrvplayTest, AnAppletThatKeepsAskingForScriptsDoesNotGrowOvrun) {
  Expect_script_requests_dropped(kOvrun, -1, Environment());
}

}  // namespace
}  // namespace playertest
