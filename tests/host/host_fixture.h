// Test fixture for the start-up units: every setting they write starts clean, and HOME is an empty
// temporary folder, so that no preferences file or log of the user is read or written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/scoped_env.h"
#include "render/video_settings.h"
#include "foundation/exit.h"
#include "foundation/file.h"
#include "foundation/file_mapper.h"
#include "foundation/message_queue.h"
#include "host/component_load.h"
#include "host/imagelib_client.h"
#include "natives/ovx_main.h"
#include "host/ov_log.h"
#include "host/resource_finder.h"
#include "host/standard_arguments.h"
#include "host/standard_options.h"
#include "modeller/trimmed_nurbs_client.h"
#include "ov_test.h"
#include "render/render_state.h"

namespace hosttest {

// Resets the settings and services that start-up touches.
inline void Reset_startup_state() {
  Init_exit_handlers();
  Init_named_paths();
  Init_video_settings();
  show_pictures = true;
  starting_frame_number = 1;
  Init_standard_arguments();
  Init_standard_options();
  Init_ov_log();
  Init_component_load();
  imagelib = {};
  trimmed_nurbs = {};
  delete g_MessageQueue;
  g_MessageQueue = nullptr;
  FileMapper::Destroy();
  CResourceFinder::Destroy();
}

// An argument vector over copies of texts, ending with a null entry, as main receives it.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int count() const { return static_cast<int>(texts_.size()); }
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;  // the arguments' characters
  std::vector<char*> pointers_;     // the vector, null-terminated
};

// The texts of args[0] .. args[count - 1].
inline std::vector<std::string> Texts(int count, char** args) {
  return std::vector<std::string>(args, args + count);
}

class StartupTest : public testing::Test {
 protected:
  void SetUp() override { Reset_startup_state(); }
  void TearDown() override { Reset_startup_state(); }

  // Runs OVXMain with the texts as its command line, to the end of the run.
  ovtest::ExitReport Run(const std::vector<std::string>& texts) {
    Arguments arguments(texts);
    return ovtest::Run_to_exit([&] { OVXMain(arguments.count(), arguments.data()); });
  }

  // The usage text that the player prints, with its first line naming the program "Orvantium3D".
  static std::string Usage_golden() { return ovtest::Read_file(OV_SOURCE_DIR "/tests/player/usage.golden"); }

  // The preferences folder under the test's HOME.
  std::string Prefs_folder() const { return home_.path() + "/.orvantium"; }

  // Writes the preferences file with the given text.
  void Write_preferences(const std::string& text) {
    std::filesystem::create_directories(Prefs_folder());
    ovtest::Write_file(Prefs_folder() + "/OV3Dprefs", text);
  }

  ovtest::TempDir home_;                                    // the user's home folder
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};  // points HOME at it
};

}  // namespace hosttest
