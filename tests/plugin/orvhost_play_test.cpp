// orvhost plays pages with real applets: served over HTTP by a Python server on 127.0.0.1 (through the
// browser's streams, or fetched by the plug-in itself) or from a folder; the engine's arguments, the
// splash, page scripting both ways, a second player in one process, applets that fail to read and sounds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../host/wav_fixture.h"
#include "host/imagelib.h"
#include "orvhost_page.h"
#include "plugin/plugin_splash.h"

namespace {

using playertest::ChildResult;
using plugintest::Count;

const std::string kSplash = OV_SOURCE_DIR "/resources/splash/";
const std::string kNotFound = "Error\n\nThe applet could not be found\n";

// A port on 127.0.0.1 that was free a moment ago.
int Free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class OrvhostPlayTest : public plugintest::OrvhostPageTest {
 protected:
  void TearDown() override {
    if (server_) {
      server_->Signal(SIGTERM);
      server_log_ = server_->Finish().errors;
    }
  }

  // Serves the site over HTTP; the page's URL.
  std::string Serve() {
    int port = Free_port();
    server_ = std::make_unique<playertest::Child>(
        std::vector<std::string>{"/usr/bin/python3", "-u", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1",
                                 "--directory", site_.path()},
        std::vector<std::pair<std::string, const char*>>{});
    EXPECT_TRUE(server_->Wait_for_output("Serving HTTP"));
    return "http://127.0.0.1:" + std::to_string(port) + "/dir/page.html";
  }

  // The server's request log, once it has stopped.
  std::string Server_log() {
    TearDown();
    server_.reset();
    return server_log_;
  }

  std::unique_ptr<playertest::Child> server_;
  std::string server_log_;
};

TEST_F(OrvhostPlayTest, TheAppletComesFromThePageFolderAndItsResourceFromTheAppletFolder) {
  std::string page = Serve();
  std::string base = page.substr(0, page.rfind('/') + 1);
  ChildResult result = Host({"--page", page, "--instance", "--embed", "appletsrc=apps/a.ovvm", "--scenario",
                             Scenario("wait 3000\nlocation\nwait 300\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  const std::string& out = result.output;
  EXPECT_EQ(Count(out, "browser: NPN_GetURLNotify 1 " + base + "apps/a.ovvm (none)\n"), 1u) << out;
  EXPECT_EQ(Count(out, "applet ok\n"), 1u) << out;
  EXPECT_NE(out.find("browser: NPN_GetURLNotify 1 " + base + "apps/res.xml (none)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("resource asked\n"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "browser: NPP_NewStream javascript:window.location.href -> 0 type 1"), 2u)
      << "the second location arrived and changed nothing";
  EXPECT_EQ(result.errors, "");
  EXPECT_NE(out.find("host: dlclose\n"), std::string::npos) << out;
  std::string log = Server_log();
  EXPECT_NE(log.find("GET /dir/apps/res.xml"), std::string::npos) << log;
}

TEST_F(OrvhostPlayTest, InSelfFetchModeThePlugInFetchesThroughCurl) {
  std::string page = Serve();
  ChildResult result = Host({"--page", page, "--instance", "--embed", "appletsrc=apps/a.ovvm", "--embed",
                             "browser=Safari 3", "--scenario", Scenario("wait 3000\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  const std::string& out = result.output;
  EXPECT_EQ(Count(out, "NPN_GetURLNotify"), 1u) << "only the page location goes through the browser: " << out;
  EXPECT_NE(out.find("applet ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("resource asked\n"), std::string::npos) << out;
  std::string log = Server_log();
  EXPECT_NE(log.find("GET /dir/apps/a.ovvm"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /dir/apps/res.xml"), std::string::npos) << log;
}

TEST_F(OrvhostPlayTest, AMissingAppletAlertsInBothModes) {
  std::string page = Serve();
  // The plug-in's own fetch answers later than the browser's stream: on a loaded machine well after a second.
  for (const char* mode : {"browser=", "browser=Safari"}) {
    ChildResult result = Host({"--page", page, "--instance", "--embed", "appletsrc=apps/missing.ovvm", "--embed",
                               mode, "--scenario", Scenario("wait 4000\n")});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, kNotFound) << mode;
  }
}

// The program text names a mnemonic that no node has: the applet opens, and its reading fails.
TEST_F(OrvhostPlayTest, AnAppletThatFailsToReadEndsEveryRunWithItsErrorAndLeavesNothingOpen) {
  Copy("plugin_invalid.ovvm", "dir/bad.ovvm");
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--rounds", "3", "--instance", "--embed",
                             "appletsrc=bad.ovvm", "--scenario", Scenario("wait 1500\n")});
  EXPECT_EQ(result.status, 0) << result.errors;  // LeakSanitizer ends it otherwise
  EXPECT_EQ(Count(result.errors, "An Application Error has occured"), 3u) << result.errors;
  EXPECT_EQ(Count(result.output, "host: objects alive 0\n"), 3u) << result.output;
}

TEST_F(OrvhostPlayTest, PageWordsReachTheAppletAsArgumentsAndNeverAsEngineOptions) {
  Copy("plugin_args.ovvm", "dir/args.ovvm");
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--instance", "--embed",
                             "appletsrc=args.ovvm", "--embed", "commandline=-rm 1 x,/etc/passwd -rp 1 /",
                             "--scenario", Scenario("wait 2000\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.output.find("6\n-rm\n1\nx,/etc/passwd\n-rp\n1\n/\n"), std::string::npos) << result.output;
}

TEST_F(OrvhostPlayTest, AFileAppletCannotReadFileResources) {
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--instance", "--embed",
                             "appletsrc=apps/a.ovvm", "--scenario", Scenario("wait 2000\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.output.find("applet ok\n"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("apps/res.xml (none)"), std::string::npos) << "no file: request for the engine";
}

// Reads a PNG as 0x00RRGGBB pixels.
std::vector<uint32_t> Read_png(const std::string& path, int* width, int* height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pixels;
  *width = int(image.width);
  *height = int(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  return pixels;
}

long Read_bytes(void* user, char* buffer, long count) {
  auto* source = static_cast<std::pair<std::string, size_t>*>(user);
  long taken = std::min<long>(count, long(source->first.size() - source->second));
  std::copy_n(source->first.data() + source->second, taken, buffer);
  source->second += size_t(taken);
  return taken;
}

bool Seek_bytes(void* user, long position) {
  static_cast<std::pair<std::string, size_t>*>(user)->second = size_t(position);
  return true;
}

// The splash picture, rows from the top.
std::vector<uint32_t> Picture(const std::string& name) {
  std::pair<std::string, size_t> source(ovtest::Read_file(kSplash + name), 0);
  ImageLoader* loader = imagelib_open(Read_bytes, Seek_bytes, &source);
  std::vector<uint8_t> rgb(256 * 256 * 3);
  EXPECT_TRUE(loader && imagelib_load(loader, rgb.data(), nullptr, 0));
  imagelib_close(loader);
  std::vector<uint32_t> pixels;
  for (int row = 255; row >= 0; row--) {
    for (int column = 0; column < 256; column++) {
      const uint8_t* p = &rgb[(size_t(row) * 256 + column) * 3];
      pixels.push_back((p[0] << 16) | (p[1] << 8) | p[2]);
    }
  }
  return pixels;
}

TEST_F(OrvhostPlayTest, TheSplashAtFortyFivePercentShowsTheFortyPercentPictureAndTheCounts) {
  ovtest::Write_file(site_ / "dir/big.ovvm", std::string(1000, 'x'));
  std::string png = home_ / "splash.png";
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--size", "320x300", "--offset",
                             "4,6", "--stall-url", "big.ovvm:450", "--instance", "--embed", "appletsrc=big.ovvm",
                             "--scenario", Scenario("wait 800\n"), "--dump-window", png});
  EXPECT_EQ(result.status, 0) << result.errors;
  int width = 0, height = 0;
  std::vector<uint32_t> port = Read_png(png, &width, &height);
  ASSERT_EQ(width, 324);
  ASSERT_EQ(height, 306);
  int32_t x = 0, y = 0;
  Splash_picture_corner(4, 6, 320, 300, &x, &y);
  std::vector<uint32_t> picture = Picture("40percent.jpg");
  std::vector<uint32_t> other = Picture("60percent.jpg");
  size_t same = 0, same_as_other = 0;
  for (int row = 0; row < 256; row++) {
    for (int column = 0; column < 256; column++) {
      uint32_t shown = port[size_t(y + row) * width + x + column];
      same += shown == picture[size_t(row) * 256 + column];
      same_as_other += shown == other[size_t(row) * 256 + column];
    }
  }
  EXPECT_EQ(same, 256u * 256u) << "the 40 % picture, centred";
  EXPECT_LT(same_as_other, 256u * 256u);
  EXPECT_EQ(port[size_t(6) * width + 4], 0xffffffu) << "the plug-in's corner is painted white";
  EXPECT_EQ(port[0], 0xc0c0c0u) << "nothing outside the plug-in";
  size_t dark = 0;
  for (int row = 6 + 300 - 24; row < 6 + 300 - 8; row++) {
    for (int column = 4 + 10; column < 4 + 200; column++) dark += port[size_t(row) * width + column] != 0xffffffu;
  }
  EXPECT_GT(dark, 40u) << "the text \"450.0 Bytes of 1000.0 Bytes\" is drawn below the picture";
}

// The splash paints the plug-in's rectangle and nothing else of the port, also where its picture is larger
// than the rectangle, and within the rectangle only what the browser's clip rectangle shows.
TEST_F(OrvhostPlayTest, TheSplashStaysInThePlugInsVisibleRectangle) {
  struct Case {
    std::vector<std::string> place;  // orvhost's size, offset, port and clip options
    int left, top, right, bottom;    // the visible part of the plug-in in the port
  };
  const Case cases[] = {
      {{"--size", "200x100", "--offset", "60,80", "--port", "320x260"}, 60, 80, 260, 180},
      {{"--size", "320x240", "--offset", "10,20", "--port", "340x280"}, 10, 20, 330, 260},
      {{"--size", "200x100", "--offset", "60,80", "--port", "320x260", "--clip", "100,90,220,170"}, 100, 90, 220, 170},
  };
  ovtest::Write_file(site_ / "dir/big.ovvm", std::string(1000, 'x'));
  for (const Case& c : cases) {
    std::string png = home_ / "splash.png";
    std::vector<std::string> arguments = {"--page", "file://" + (site_ / "dir/page.html"), "--stall-url",
                                          "big.ovvm:450", "--instance", "--embed", "appletsrc=big.ovvm",
                                          "--scenario", Scenario("wait 800\n"), "--dump-window", png};
    arguments.insert(arguments.end(), c.place.begin(), c.place.end());
    ChildResult result = Host(arguments);
    EXPECT_EQ(result.status, 0) << result.errors;
    int width = 0, height = 0;
    std::vector<uint32_t> port = Read_png(png, &width, &height);
    ASSERT_EQ(port.size(), size_t(width) * size_t(height)) << c.place[1];
    size_t inside = 0, outside = 0;
    for (int row = 0; row < height; row++) {
      for (int column = 0; column < width; column++) {
        bool painted = port[size_t(row) * width + column] != 0xc0c0c0u;
        bool visible = column >= c.left && column < c.right && row >= c.top && row < c.bottom;
        (visible ? inside : outside) += painted;
      }
    }
    EXPECT_EQ(outside, 0u) << c.place[1] << " at " << c.place[3];
    EXPECT_EQ(inside, size_t(c.right - c.left) * size_t(c.bottom - c.top)) << c.place[1] << " at " << c.place[3];
  }
}

TEST_F(OrvhostPlayTest, PageMessagesReachTheAppletWhichAnswersThroughScriptInTwoRunsOfOneProcess) {
  Copy("plugin_messages.ovvm", "dir/m.ovvm");
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--rounds", "2", "--instance",
                             "--embed", "appletsrc=m.ovvm", "--scenario",
                             Scenario("wait 1500\nsend ping()\nsend-none\nsend-number 3\nwait 1000\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  const std::string& out = result.output;
  // The applet's lines and the host's transcript share the pipe: an applet line may be split by a host line.
  EXPECT_EQ(Count(out, "waiting"), 2u) << out;
  EXPECT_EQ(Count(out, "host: SendMessage -> true\n"), 6u) << out;
  EXPECT_EQ(Count(out, "browser: NPN_GetURL 1 javascript:ping() (none)\n"), 2u) << out;
  EXPECT_EQ(Count(out, "answered"), 2u) << out;
  EXPECT_EQ(Count(out, "host: threads "), 2u);
  EXPECT_NE(out.find("host: dlclose\n"), std::string::npos) << "the engine threads ended with their applets";
}

// "xml_parse_file" of a resource that takes seconds to parse (64 MB of elements, fetched by the plug-in
// itself), stopped a second into the run (five in the sanitizer builds, which parse it in less than ten), while
// it parses: the engine thread ends at once, so the instance's destruction waits for it (not letting it go), its
// download folder goes and the library unloads.
TEST_F(OrvhostPlayTest, AStopDuringALongXmlParseEndsTheEngineThreadAtOnce) {
  std::string elements = "<r>";
  elements.reserve(size_t(64) << 20);
  while (elements.size() < (size_t(64) << 20)) elements += "<a/><a/><a/><a/><a/><a/><a/><a/>";
  ovtest::Write_file(site_ / "dir/apps/res.xml", elements + "</r>");
  elements = std::string();
  std::string page = Serve();
  ChildResult result = Host({"--page", page, "--instance", "--embed", "appletsrc=apps/a.ovvm", "--embed",
                             "browser=Safari", "--scenario",
                             Scenario("wait " + std::to_string(ovtest::kSanitized ? 5000 : 1000) + "\ndestroy 1\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  const std::string& out = result.output;
  EXPECT_EQ(Count(out, "applet ok\n"), 1u) << out;
  EXPECT_EQ(Count(out, "resource asked\n"), 0u) << "the native was under way at the stop: " << out;
  int took = -1;
  const size_t at = out.find("host: NPP_Destroy 1 took ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "host: NPP_Destroy 1 took %d ms", &took), 1);
  EXPECT_LT(took, 100 + 500 * ovtest::kSlowdown) << "the stop's pause, then the engine thread's end";
  plugintest::Expect_no_thread_left(out);
  EXPECT_EQ(Transfer_folders(), std::vector<std::string>());
}

// An applet that never reads its page messages: once the unread ones fill the budget (1 MiB here), the page's
// "SendMessage" answers false for each message refused, and every message answered true waits.
TEST_F(OrvhostPlayTest, PageMessagesPastTheBudgetAreAnsweredFalse) {
  Copy("plugin_spin.ovvm", "dir/f.ovvm");
  std::filesystem::create_directories(home_ / ".orvantium");
  ovtest::Write_file(home_ / ".orvantium/OVRegistry.dat", "Security/MemoryBudgetMB=1\n");
  std::string steps = "wait 1000\n";
  for (int i = 0; i < 40; i++) steps += "send " + std::string(64 << 10, 'p') + "\n";
  ChildResult result = Host({"--page", "file://" + (site_ / "dir/page.html"), "--instance", "--embed",
                             "appletsrc=f.ovvm", "--scenario", Scenario(steps + "wait 300\n")});
  EXPECT_EQ(result.status, 0) << result.errors;
  const size_t refused = Count(result.errors, "SendMessage: a page message of 65536 bytes is refused");
  EXPECT_EQ(Count(result.output, "host: SendMessage -> false\n"), refused);
  EXPECT_EQ(Count(result.output, "host: SendMessage -> true\n"), 40 - refused);
  EXPECT_GE(refused, 24u) << "at most 16 messages of 64 KiB fit 1 MiB";
  EXPECT_EQ(Count(result.output, "spinning\n"), 1u) << "the applet runs";
}

TEST_F(OrvhostPlayTest, UserAgentsDecideWhetherTheObjectIsRetained) {
  for (const auto& [agent, count] : {std::pair<std::string, int>{"X AppleWebKit/419 Safari", 1},
                                     std::pair<std::string, int>{"X AppleWebKit/420 Safari", 2}}) {
    ChildResult result = Host({"--user-agent", agent, "--instance", "--scenario", Scenario("getvalue 1\n")});
    EXPECT_NE(result.output.find("host: NPP_GetValue 1 -> 0 count " + std::to_string(count) + "\n"),
              std::string::npos)
        << agent << result.output;
    EXPECT_NE(result.output.find("host: objects alive 0\n"), std::string::npos) << result.output;
  }
}

// A sound the applet plays, fetched by the plug-in itself, goes with the instance: the sound output and its
// threads end when the instance is destroyed while the sound plays, the library unloads, and the next load
// plays it again. SDL's dummy driver stands for a sound card.
TEST_F(OrvhostPlayTest, ASoundPlayingWhenTheInstanceIsDestroyedLeavesNoThread) {
  ovtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Copy("plugin_sound.ovvm", "dir/apps/sound.ovvm");
  std::string page = Serve();
  const struct {
    int format;
    int loads;
  } cases[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3}, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1}};
  const int wait_ms = ovtest::kSanitized ? 6000 : 1500;  // the sound has begun and plays on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ovtest::Write_file(site_ / "dir/apps/tone.snd", wavtest::Encoded(c.format, 1, 22050, 8.0, 12000, home_));
    ChildResult result = Host({"--page", page, "--loads", std::to_string(c.loads), "--instance", "--embed",
                               "appletsrc=apps/sound.ovvm", "--embed", "browser=Safari", "--scenario",
                               Scenario("wait " + std::to_string(wait_ms) + "\ndestroy 1\n")});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Count(result.output, "sound status 4\n"), size_t(c.loads)) << result.output;
    EXPECT_EQ(Count(result.output, "host: threads "), size_t(c.loads));
    EXPECT_EQ(Count(result.output, "host: dlclose\n"), size_t(c.loads)) << result.output;
    plugintest::Expect_no_thread_left(result.output);
  }
}

}  // namespace
