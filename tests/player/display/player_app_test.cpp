// The player's application on a display, in-process: an opened applet's path reaches the engine as one
// argument, a dropped file replaces the playing applet, and a second run in the process starts clean.
#include <SDL2/SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/exit.h"
#include "foundation/hashtable.h"
#include "host/device_host.h"
#include "host/host_window.h"
#include "natives/ovx_main.h"
#include "interpreter/native_names.h"
#include "ov_test.h"
#include "platform/frame_writer.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"
#include "platform/sdl_video.h"
#include "player/standalone_player.h"

namespace playertest {
namespace {

const std::string kSphere = OV_BUILD_DIR "/tests/applets/pictures/sphere.ovvm";
const std::string kLooping = OV_BUILD_DIR "/tests/player/applets/spin_calls.ovvm";
constexpr std::chrono::seconds kWait{30};

// The arguments the engine was started with, run after run.
std::vector<std::vector<std::string>> s_EngineArguments;

// An engine that ends the run ends the test: every applet here keeps its window until it is stopped.
[[noreturn]] void Unexpected_exit(int status) {
  std::fprintf(stderr, "the engine ended the run with status %d\n", status);
  std::abort();
}

int Recording_main(int argc, char** argv) {
  s_EngineArguments.emplace_back(argv, argv + argc);
  return OVXMain(argc, argv);
}

class PlayerAppTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(Start_sdl_video()) << "no display"; }

  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("ORV_FRAME_DIR", frames_.path().c_str(), 1);  // read by each window as it is made
    Set_device_host(&devices_);
    Set_exit_hook(Unexpected_exit);
    Reset_frame_numbers();
    s_EngineArguments.clear();
  }

  void TearDown() override {
    app_.EndPlayer();
    Set_device_host(nullptr);
  }

  // Serves the application's events until done() holds; false when it does not within the wait.
  bool Serve_until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 10)) app_.Handle_event(event);
    }
    return true;
  }

  // Whether the numbered frame has been written.
  bool Frame_written(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    return std::filesystem::exists(frames_ / name);
  }

  ovtest::TempDir home_;    // the engine's home folder
  ovtest::TempDir frames_;  // where each window writes its frames
  ovtest::TempDir files_;   // applets under odd names
  OVSdlDeviceHost devices_;
  CarbonApp app_{&devices_, Recording_main};
};

TEST_F(PlayerAppTest, AnOpenedPathReachesTheEngineAsOneArgumentAndPlays) {
  const std::string path = files_ / "my \" -rm 1 applet.ovvm";
  std::filesystem::copy_file(kSphere, path);
  app_.OpenOrvantiumFile({path});
  ASSERT_TRUE(Serve_until([&] { return Frame_written(1); })) << "the applet drew no frame";
  ASSERT_EQ(s_EngineArguments.size(), 1u);
  EXPECT_EQ(s_EngineArguments[0], (std::vector<std::string>{"Orvantium3D", path}));
}

TEST_F(PlayerAppTest, ADroppedFileStopsThePlayingAppletAndPlays) {
  app_.OpenOrvantiumFile({kLooping});
  TWindow* first = app_.OnlyWnd();
  ASSERT_NE(first, nullptr);
  uint32_t first_id = first->GetEventTarget();
  Push_file_drop(first->Host(), kSphere);
  ASSERT_TRUE(Serve_until([&] { return Frame_written(1); })) << "the dropped applet drew no frame";
  ASSERT_NE(app_.OnlyWnd(), nullptr);
  EXPECT_NE(app_.OnlyWnd()->GetEventTarget(), first_id);
  EXPECT_EQ(app_.Window_count(), 1u) << "the first applet's window is gone";
  ASSERT_EQ(s_EngineArguments.size(), 2u);
  EXPECT_EQ(s_EngineArguments[1], (std::vector<std::string>{"Orvantium3D", kSphere}));
}

TEST_F(PlayerAppTest, DroppedTextIsFreedAndOpensNothing) {
  int outstanding = SDL_GetNumAllocations();
  SDL_Event event = {};
  event.type = SDL_DROPTEXT;
  event.drop.file = SDL_strdup(kSphere.c_str());
  app_.Handle_event(event);
  EXPECT_EQ(SDL_GetNumAllocations(), outstanding);
  EXPECT_EQ(app_.Window_count(), 0u);
}

TEST_F(PlayerAppTest, ASecondRunInTheProcessStartsCleanAndReusesTheNameTables) {
  std::set<hashtable_type*> tables[2];
  for (int run = 0; run < 2; run++) {
    app_.OpenOrvantiumFile({kSphere});
    ASSERT_TRUE(Serve_until([&] { return Frame_written(run + 1); })) << "run " << run + 1 << " drew no frame";
    tables[run] = {native_model_data_table, native_render_data_table};
  }
  EXPECT_EQ(tables[1], tables[0]) << "the second run's name tables come from the first run's";
  app_.EndPlayer();
  EXPECT_EQ(native_model_data_table, nullptr);
  EXPECT_EQ(app_.OnlyWnd(), nullptr);
}

TEST_F(PlayerAppTest, ANewWindowIsShownAndItsCloseWaitsForNoEngine) {
  TWindow* window = app_.New_window();
  EXPECT_TRUE(SDL_GetWindowFlags(window->Host().Sdl_window()) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(window->Has_engine());
  app_.Close(window);
  EXPECT_EQ(app_.Window_count(), 0u);
  EXPECT_EQ(app_.Quit_status(), 0) << "the close of the last window quits";
}

TEST_F(PlayerAppTest, WithoutGtkTheOpenCommandPrintsAnErrorAndDoesNothing) {
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");  // GTK finds no display; SDL keeps the one it opened
  setenv("GDK_BACKEND", "x11", 1);
  testing::internal::CaptureStderr();
  app_.HandleCommand(file_command_type::open, nullptr);
  std::string errors = testing::internal::GetCapturedStderr();
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_NE(errors.find("The open dialog cannot be shown"), std::string::npos) << errors;
  EXPECT_EQ(app_.Window_count(), 0u);
  EXPECT_TRUE(s_EngineArguments.empty());
}

}  // namespace
}  // namespace playertest
