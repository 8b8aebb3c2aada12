// orvhost on a page of a temporary site, as a child process: the site's folders, applets copied into them,
// scenario files, and runs without a display, with TMPDIR in a home folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "ov_test.h"

namespace plugintest {

const std::string kOrvhost = OV_BUILD_DIR "/bin/orvhost";
const std::string kLibrary = OV_BUILD_DIR "/lib/liborvplugin.so";
const std::string kApplets = OV_BUILD_DIR "/tests/plugin/";

// How often part occurs in text.
inline size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
  return count;
}

// Every "host: threads N (start M)" line has N equal to M, and the library was unloaded.
inline void Expect_no_thread_left(const std::string& transcript) {
  size_t at = 0;
  while ((at = transcript.find("host: threads ", at)) != std::string::npos) {
    int now = 0;
    int start = 0;
    ASSERT_EQ(std::sscanf(transcript.c_str() + at, "host: threads %d (start %d)", &now, &start), 2);
    EXPECT_EQ(now, start) << transcript.substr(at, 40);
    at++;
  }
  EXPECT_NE(transcript.find("host: dlclose\n"), std::string::npos) << transcript;
}

// The site holds dir/page.html, dir/apps/a.ovvm (plugin_download) and dir/apps/res.xml.
class OrvhostPageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(site_ / "dir/apps");
    ovtest::Write_file(site_ / "dir/page.html", "<embed>");
    ovtest::Write_file(site_ / "dir/apps/res.xml", "<a/>");
    Copy("plugin_download.ovvm", "dir/apps/a.ovvm");
  }

  // Copies one of the packed plug-in test applets into the site.
  void Copy(const std::string& applet, const std::string& to) {
    ovtest::Write_file(site_ / to, ovtest::Read_file(kApplets + applet));
  }

  // A scenario file holding the steps.
  std::string Scenario(const std::string& steps) {
    std::string path = home_ / ("scenario-" + std::to_string(++scenarios_) + ".txt");
    ovtest::Write_file(path, steps);
    return path;
  }

  // Under the sanitizers, what the system libraries keep until exit (fontconfig's, for the splash text) is
  // neither reported nor listed on the child's error output.
  playertest::ChildResult Host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {kOrvhost, kLibrary});
    return playertest::Run_child(arguments, {{"HOME", home_.path().c_str()}, {"DISPLAY", nullptr},
                                             {"TMPDIR", home_.path().c_str()}, {"LSAN_OPTIONS", kLsanOptions}});
  }

  // The transfer folders left in TMPDIR.
  std::vector<std::string> Transfer_folders() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
      std::string name = entry.path().filename();
      if (name.rfind("ovdownload-", 0) == 0) left.push_back(name);
    }
    return left;
  }

  ovtest::TempDir site_;
  ovtest::TempDir home_;  // HOME and TMPDIR of the runs

 private:
  static constexpr const char* kLsanOptions =
      "suppressions=" OV_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0";
  int scenarios_ = 0;
};

}  // namespace plugintest
