// Test fixture for the video layer: a clean layer started on a host window that records the frames it is
// shown, HOME in an empty folder (no user settings), and every window closed afterwards. No OpenGL context
// can be had unless a derived fixture sets use_opengl_, so windows are the software rasteriser's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/scoped_env.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "host/window_attributes.h"
#include "foundation/exit.h"
#include "host/host_window.h"
#include "ov_test.h"
#include "platform/gl_layer.h"

namespace videotest {

// A host window without a display that keeps a copy of every frame presented.
class RecordingHost : public OVHostWindow {
 public:
  RecordingHost() : OVHostWindow(true) {}
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override {
    std::vector<uint32_t> frame;
    for (int32_t y = 0; y < height; y++) frame.insert(frame.end(), pixels + y * stride, pixels + y * stride + width);
    frames.push_back(frame);
  }
  std::vector<std::vector<uint32_t>> frames;  // the frames presented, rows packed
};

class VideoTest : public testing::Test {
 protected:
  void SetUp() override {
    Init_exit_handlers();
    Init_video_settings();
    IWindowAttributeManager::Reset();
    ResetInitVideo();
    OVGLContext::Reset_counts();
    OVGLContext::Set_failing(!use_opengl_);
    mainWindow = host_;
    Init_video();
  }

  void TearDown() override {
    Cleanup_video(nullptr);
    ResetInitVideo();
    mainWindow = nullptr;
    IWindowAttributeManager::Reset();
    Init_exit_handlers();
    Init_video_settings();
    OVGLContext::Reset_counts();
    ovtest::Clear_alerts();
  }

  // Opens a window of width x height centred on its own middle and makes it current.
  int32_t Open_current(int32_t width, int32_t height) {
    int32_t id = Open_video_window("test", width, height, width / 2, height / 2);
    Set_video_window(id);
    return id;
  }

  // Writes the settings file of the user.
  void Write_settings(const std::string& text) {
    std::filesystem::create_directories(home_.path() + "/.orvantium");
    ovtest::Write_file(home_.path() + "/.orvantium/OVRegistry.dat", text);
  }

  bool use_opengl_ = false;                                   // an OpenGL context can be had
  ovtest::TempDir home_;                                      // the user's home folder
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};  // points HOME at it
  RecordingHost recording_host_;                              // the default host window
  OVHostWindow* host_ = &recording_host_;                     // the host window Init_video sees
};

}  // namespace videotest
