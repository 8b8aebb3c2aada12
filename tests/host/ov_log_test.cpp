// The diagnostic log: written only with -log_sysinfo, one separator per process, texts never formats.
#include <filesystem>
#include <string>

#include "host_fixture.h"

namespace hosttest {
namespace {

// Each test writes through OVLog or OpenLog and compares the whole file, so a missing, doubled or
// misplaced separator shows. Tests sharing a process each expect a separator of their own, which
// needs the start-up state reset between them.
class LogTest : public StartupTest {
 protected:
  std::string Log_path() const { return Prefs_folder() + "/ovlog.txt"; }
};

TEST_F(LogTest, WritesNothingWithoutTheOption) {
  OVLog("driver %s\n", "x");
  // The file must not even be created, not merely stay empty.
  EXPECT_FALSE(std::filesystem::exists(Log_path()));
}

TEST_F(LogTest, TheOptionTurnsTheLogOn) {
  Arguments arguments({"-log_sysinfo"});
  int count = arguments.count();
  ASSERT_TRUE(ParseStandardArguments(count, arguments.data()));
  OVLog("on\n");
  EXPECT_EQ(ovtest::Read_file(Log_path()), "-------------------------\non\n");
}

TEST_F(LogTest, TheSeparatorPrecedesOnlyTheFirstTextOfAProcess) {
  std::filesystem::create_directories(Prefs_folder());
  ovtest::Write_file(Log_path(), "earlier\n");
  g_log_sysinfo = true;
  OVLog("vendor: %s\n", "Mesa");
  // The log adds no line ends: this 3 runs straight into the next text in the expected file.
  OVLog("%d", 3);
  OVLog("renderer: %s\n", "soft");
  EXPECT_EQ(ovtest::Read_file(Log_path()),
            "earlier\n-------------------------\nvendor: Mesa\n3renderer: soft\n");
}

TEST_F(LogTest, OutsideStringsAreWrittenAsTheyAre) {
  g_log_sysinfo = true;
  // The driver's text goes in as an argument, so its percent signs come out unchanged. Expanding
  // it a second time would read arguments that were not passed.
  const char* driver = "GL %s %n %d 100%";
  OVLog("%s\n", driver);
  EXPECT_EQ(ovtest::Read_file(Log_path()), "-------------------------\nGL %s %n %d 100%\n");
}

TEST_F(LogTest, TheSeparatorWaitsForALogThatOpens) {
  g_log_sysinfo = true;
  {
    // Without HOME the log cannot be opened and the text is lost. The separator must not count as
    // written by that attempt, so it still precedes the next text.
    ovtest::ScopedEnv no_home("HOME", nullptr);
    OVLog("lost\n");
  }
  OVLog("kept\n");
  EXPECT_EQ(ovtest::Read_file(Log_path()), "-------------------------\nkept\n");
}

TEST_F(LogTest, OpenLogAppendsInThePreferencesFolder) {
  FILE* log = OpenLog("other.txt");
  ASSERT_NE(log, nullptr);
  std::fputs("a", log);
  std::fclose(log);
  log = OpenLog("other.txt");
  ASSERT_NE(log, nullptr);
  std::fputs("b", log);
  std::fclose(log);
  EXPECT_EQ(ovtest::Read_file(Prefs_folder() + "/other.txt"), "ab");
  // The file exists by now, but without HOME its folder cannot be found, and the caller gets null.
  ovtest::ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(OpenLog("other.txt"), nullptr);
}

}  // namespace
}  // namespace hosttest
