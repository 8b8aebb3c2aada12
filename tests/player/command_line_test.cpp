// orvplay's command line as users type it, without a display: what it does with files that are no applet,
// with window sizes and frame counts it cannot use, and with renderer names it does not know.
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "ov_test.h"

namespace playertest {
namespace {

const std::string kOrvplay = OV_BUILD_DIR "/bin/orvplay";
const std::string kHello = OV_BUILD_DIR "/examples/hello.ovvm";
const std::string kFrames = OV_BUILD_DIR "/tests/player/applets/frames.ovvm";  // prints "frame" after each frame

const char* const kHelloOutput = "Hello from the Orvantium 3D Player!\nArguments: 0\n";

// The width and height in a PNG file's header, or 0 x 0 when it is no PNG file.
std::pair<uint32_t, uint32_t> Png_size(const std::string& path) {
  std::string bytes = ovtest::Read_file(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&bytes](size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; i++) value = value << 8 | uint8_t(bytes[i]);
    return value;
  };
  return {word(16), word(20)};
}

class CommandLineTest : public testing::Test {
 protected:
  std::vector<std::pair<std::string, const char*>> Environment() const {
    return {{"HOME", home_.path().c_str()},
            {"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},
            {"ORV_FRAME_DIR", frames_.path().c_str()}};
  }

  ChildResult Play(std::vector<std::string> arguments) {
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path())) std::filesystem::remove(entry);
    arguments.insert(arguments.begin(), kOrvplay);
    return Run_child(arguments, Environment());
  }

  // The names of the frame files written, in order.
  std::vector<std::string> Frame_files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path()))
      files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }

  ovtest::TempDir home_;    // HOME of the runs
  ovtest::TempDir frames_;  // ORV_FRAME_DIR of the runs
};

TEST_F(CommandLineTest, AFileThatIsNoAppletEndsTheRunWith255AndItsReport) {
  std::filesystem::create_directories(home_ / "folder.ovvm");
  ovtest::Write_file(home_ / "empty.ovvm", "");
  struct Case {
    std::string path;
    const char* report;  // in the output; null: no output at all
  };
  const Case cases[] = {
      {home_ / "folder.ovvm", "Error when reading from bytecode file."},
      {home_ / "empty.ovvm", "Error when reading from bytecode file."},
      {"", nullptr},                                      // an empty path ends the run without a word
      {"-width", "error opening file: -width\n"},         // options come after the applet
      {home_ / "no such folder/a.ovvm", "error opening file: "},
  };
  for (const Case& c : cases) {
    ChildResult result = Play({c.path, "-width", "100"});
    EXPECT_TRUE(result.exited) << c.path;
    EXPECT_EQ(result.status, 255) << c.path;
    if (c.report)
      EXPECT_NE(result.output.find(c.report), std::string::npos) << c.path << ": " << result.output;
    else
      EXPECT_EQ(result.output, "") << c.path;
    EXPECT_TRUE(Frame_files().empty()) << c.path;
  }
}

TEST_F(CommandLineTest, AnAppletWhosePathHoldsBlanksQuotesAndLettersBeyondAsciiPlays) {
  for (const char* name : {"with blank.ovvm", "\"quoted\" 'word'.ovvm", "\xc3\xa9t\xc3\xa9 \xe2\x98\x83.ovvm"}) {
    std::string path = home_ / name;
    std::filesystem::copy_file(kHello, path, std::filesystem::copy_options::overwrite_existing);
    ChildResult result = Play({path});
    EXPECT_EQ(result.status, 0) << name << ": " << result.output;
    EXPECT_EQ(result.output, kHelloOutput) << name;
  }
}

// A size that no window can have (not a number, zero, negative, above the largest side) leaves that side at the
// default; the other side keeps the size it was given.
TEST_F(CommandLineTest, AWindowSideGivenOutOfRangeTakesTheDefault) {
  struct Case {
    const char* width;
    const char* height;
    uint32_t frame_width;
    uint32_t frame_height;
  };
  const Case cases[] = {
      {"100", "50", 100, 50},     {"0x20", "010", 32, 8},          {"0", "50", 640, 50},
      {"-1", "-1", 640, 480},     {"100", "abc", 100, 480},        {"16385", "50", 640, 50},
      {"16384", "1", 16384, 1},   {"99999999999", "50", 640, 50},  {"1", "-99999999999", 1, 480},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.width) + " x " + c.height;
    ChildResult result = Play({kFrames, "-width", c.width, "-height", c.height, "-frames", "1", "-renderer", "t3d"});
    EXPECT_EQ(result.status, 0) << what << ": " << result.output;
    ASSERT_EQ(Frame_files(), std::vector<std::string>{"frame-00001.png"}) << what;
    EXPECT_EQ(Png_size(frames_ / "frame-00001.png"), std::make_pair(c.frame_width, c.frame_height)) << what;
  }
}

// The window takes -width and -height when they are given, else the size the applet's bound width and height
// hold when its first picture opens the window, else 640 x 480. "sphere" binds both and sets them to 160 x 120
// in statements before its picture; "sphere_sized_twice" also initialises them to 100 x 80 first;
// "sphere_unsized" binds neither.
TEST_F(CommandLineTest, TheWindowTakesTheSizeTheAppletHoldsAtItsFirstPicture) {
  const std::string pictures = OV_BUILD_DIR "/tests/applets/pictures/";
  struct Case {
    const char* applet;
    std::vector<std::string> size;  // the options
    uint32_t width, height;
  };
  const Case cases[] = {
      {"sphere", {}, 160, 120},
      {"sphere", {"-width", "200", "-height", "100"}, 200, 100},
      {"sphere", {"-height", "100"}, 160, 100},
      {"sphere_sized_twice", {}, 160, 120},
      {"sphere_unsized", {}, 640, 480},
      {"sphere_unsized", {"-width", "200", "-height", "100"}, 200, 100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {pictures + c.applet + ".ovvm", "-frames", "1", "-renderer", "t3d"};
    arguments.insert(arguments.end(), c.size.begin(), c.size.end());
    SCOPED_TRACE(testing::Message() << c.applet << " " << c.size.size() << " options");
    ChildResult result = Play(arguments);
    EXPECT_EQ(result.status, 0) << result.output;
    ASSERT_EQ(Frame_files(), std::vector<std::string>{"frame-00001.png"});
    EXPECT_EQ(Png_size(frames_ / "frame-00001.png"), std::make_pair(c.width, c.height));
  }
}

TEST_F(CommandLineTest, TheLastOfRepeatedOptionsCounts) {
  ChildResult result = Play({kFrames, "-frames", "5", "-width", "9", "-frames", "2", "-renderer", "nothing",
                             "-height", "7", "-width", "12", "-renderer", "t3d"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "frame\n");
  ASSERT_EQ(Frame_files(), (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
  EXPECT_EQ(Png_size(frames_ / "frame-00002.png"), std::make_pair(12u, 7u));
}

// A frame count of 0, or one that no run reaches, sets no limit: the applet plays on until it is stopped.
TEST_F(CommandLineTest, AFrameCountOfZeroOrBelowSetsNoLimit) {
  for (const char* count : {"0", "-1", "abc"}) {
    Child child({kOrvplay, kFrames, "-frames", count, "-renderer", "t3d", "-width", "16", "-height", "16"},
                Environment());
    EXPECT_TRUE(child.Wait_for_output("frame\nframe\nframe\n")) << count;
    child.Signal(SIGTERM);
    ChildResult result = child.Finish();
    EXPECT_TRUE(result.exited) << count;
    EXPECT_EQ(result.status, 143) << count;
    EXPECT_GE(Frame_files().size(), 3u) << count;
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path())) std::filesystem::remove(entry);
  }
}

TEST_F(CommandLineTest, ARendererOfNoKnownNameEndsTheRunUnlessThePreferencesForceOne) {
  for (const char* name : {"bogus", "OGL", "t3d ", "ogl2"}) {
    ChildResult result = Play({kFrames, "-frames", "1", "-renderer", name});
    EXPECT_EQ(result.status, 255) << name;
    EXPECT_NE(result.output.find("Failed to find a workable rasterizer."), std::string::npos) << result.output;
    EXPECT_TRUE(Frame_files().empty()) << name;
  }
  std::filesystem::create_directories(home_ / ".orvantium");
  ovtest::Write_file(home_ / ".orvantium/OV3Dprefs", "FORCE_RENDERER=t3d\n");
  ChildResult result = Play({kFrames, "-frames", "1", "-renderer", "bogus"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Frame_files(), std::vector<std::string>{"frame-00001.png"});
}

}  // namespace
}  // namespace playertest
