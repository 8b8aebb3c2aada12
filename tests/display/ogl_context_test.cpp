// The OpenGL context and window lifetime: one context shared by the windows of a run and logged once, the
// fall-back to the software rasteriser when none can be had, the capabilities, and the stop of the engine.
#include <pthread.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/ogl_drawing.h"
#include "display/ogl_transport.h"
#include "host/host_stop.h"
#include "host/ov_log.h"
#include "host/sound_output.h"
#include "host/temporary_files.h"
#include "ogl_fixture.h"
#include "render/render_traversal.h"

namespace {

using ogltest::OglTest;

class OglContextTest : public OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    Init_ov_log();
    g_log_sysinfo = true;
  }
  void TearDown() override {
    Init_ov_log();
    OglTest::TearDown();
  }

  // The log's lines that name the driver, in order.
  std::vector<std::string> Driver_lines() {
    std::ifstream log(home_.path() + "/.orvantium/ovlog.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      for (const char* key : {"VENDOR: ", "RENDERER: ", "VERSION: ", "EXTENSIONS: "})
        if (line.rfind(key, 0) == 0) lines.push_back(key);
    }
    return lines;
  }
};

const std::vector<std::string> kOneLog = {"VENDOR: ", "RENDERER: ", "VERSION: ", "EXTENSIONS: "};

TEST_F(OglContextTest, WindowsShareOneContextThatIsLoggedOnceAndEndsWithTheLastWindow) {
  int32_t first = Open_current(32, 24);
  EXPECT_EQ(current_rasterizer, &rasterizers[0]);
  EXPECT_EQ(OVGLContext::Creations(), 1);
  EXPECT_EQ(Ogl_driver_kind(), kOglSoftware);
  EXPECT_EQ(Driver_lines(), kOneLog);
  EXPECT_TRUE(Is_context_valid());
  EXPECT_EQ(current_window_ptr->projection.near, -1);
  EXPECT_EQ(current_window_ptr->projection.far, 1);

  int32_t second = Open_current(16, 16);
  EXPECT_EQ(OVGLContext::Creations(), 1);
  EXPECT_EQ(Ogl_context_references(), 2);
  EXPECT_EQ(Driver_lines(), kOneLog);

  Close_video_window(first);
  EXPECT_TRUE(Is_context_valid());
  Close_video_window(second);
  EXPECT_FALSE(Is_context_valid());

  Open_current(8, 8);
  EXPECT_EQ(OVGLContext::Creations(), 2);
  std::vector<std::string> twice = kOneLog;
  twice.insert(twice.end(), kOneLog.begin(), kOneLog.end());
  EXPECT_EQ(Driver_lines(), twice);
}

TEST_F(OglContextTest, WithoutOpenGLTheSoftwareRasteriserDrawsUnlessOpenGLIsForced) {
  OVGLContext::Set_failing(true);
  Open_current(8, 8);
  EXPECT_STREQ(current_rasterizer->name, "t3d");
  EXPECT_FALSE(Is_context_valid());

  Restart();
  OVGLContext::Set_failing(true);
  g_strForcedRenderer = "ogl";
  EXPECT_NE(ovtest::Exit_status([] { Open_video_window("w", 8, 8, 4, 4); }), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].text.find("Failed to find a workable rasterizer."), std::string::npos);
}

TEST_F(OglContextTest, AHardwareOnlyRequestRefusesTheSoftwareRenderer) {
  Prepare_transport_ogl_hw();
  backend_window window{};
  window.width = window.height = 4;
  window.host_window = host_;
  EXPECT_FALSE(Open_ogl_window(&window));
  EXPECT_FALSE(Is_context_valid());
  Prepare_transport_ogl_sw();
  EXPECT_TRUE(Open_ogl_window(&window));
  EXPECT_EQ(Ogl_driver_kind(), kOglSoftware);
  Close_ogl_window(&window);
  EXPECT_FALSE(Is_context_valid());
}

// OpenGL projects the points of every window it draws, single-buffered ones too.
TEST_F(OglContextTest, CapsAreOpenGlsInBothBufferModes) {
  const backend_caps opengl = {1, 1, 1, 1, 0};
  Set_double_buffer(true);
  Open_current(8, 8);
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &opengl, sizeof opengl));
  backend.Set_double_buffer(false);
  backend_caps caps;
  backend.Get_caps(current_window_ptr, caps);
  EXPECT_EQ(0, std::memcmp(&caps, &opengl, sizeof opengl)) << "single-buffered";
  EXPECT_EQ(backend.Set_color, Set_ogl_color);
  GLint drawn = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawn);
  EXPECT_EQ(drawn, GL_FRONT);
}

// A window opened while another is current gets its own capabilities, and each window's come back with it:
// one with persistent display, which the software rasteriser draws, answers as that rasteriser.
TEST_F(OglContextTest, CapsAreReadForTheWindowTheyDescribe) {
  const backend_caps opengl = {1, 1, 1, 1, 0}, software = {1, 0, 1, 0, 0};
  Set_persistent_display(true);
  int32_t first = Open_current(8, 8);
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &software, sizeof software));
  Set_persistent_display(false);
  int32_t second = Open_video_window("second", 8, 8, 4, 4);
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &opengl, sizeof opengl)) << "the window opened, not the current one";
  Set_video_window(second);
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &opengl, sizeof opengl));
  Set_video_window(first);
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &software, sizeof software));
}

TEST_F(OglContextTest, PreparationsAreCountedUntilReleased) {
  EXPECT_FALSE(Close_transport_ogl(false));
  Prepare_transport_ogl();
  Prepare_transport_ogl();
  EXPECT_EQ(s_RequestedOGLDriverMode, kOglAny);
  EXPECT_TRUE(Close_transport_ogl(false));
  EXPECT_TRUE(Close_transport_ogl(true));
  EXPECT_FALSE(Close_transport_ogl(true));
  EXPECT_FALSE(Close_transport_ogl(false));
}

// The engine thread, stopped by the host, destroys the context and resets the manual depth range.
TEST_F(OglContextTest, AStopDestroysTheContextAndResetsTheRun) {
  std::string sound;
  std::thread engine([this, &sound] {
    Open_current(8, 8);
    g_manualNearFar = 1;
    g_z_near = 2;
    g_z_far = 3;
    sound = New_temporary_file(&g_tmpSoundList);
    mainWindow = nullptr;
    Is_window_valid();
    ADD_FAILURE() << "the stop returned";
  });
  engine.join();
  EXPECT_FALSE(Ogl_context_references());
  EXPECT_EQ(Ogl_driver_kind(), -1);
  EXPECT_EQ(rcOGLPrepared, 0);
  EXPECT_EQ(g_manualNearFar, 0);
  EXPECT_EQ(g_z_near, 0.01f);
  EXPECT_EQ(g_z_far, 1000.0f);
  EXPECT_FALSE(sound.empty());
  EXPECT_TRUE(g_tmpSoundList.empty());
  EXPECT_FALSE(std::ifstream(sound).good());
  mainWindow = host_;
}

}  // namespace
