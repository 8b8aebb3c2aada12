// The plug-in's window over the browser's port: the first pictures take the size of the plug-in's area,
// frames shown on the engine's thread never touch a port record, or a port, that the browser has replaced,
// and a resize from the browser's thread never switches the window that the engine's picture opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/scoped_env.h"
#include "browser_objects.h"
#include "display/plugin_rects.h"
#include "display/video_settings.h"
#include "display/video_windows.h"
#include "display/window_attributes.h"
#include "foundation/exit.h"
#include "host/host_window.h"
#include "interpreter/engine_lock.h"
#include "interpreter/exec_graphics.h"
#include "natives/native_copies.h"
#include "platform/gl_layer.h"
#include "plugin/plugin_streams.h"
#include "plugin/plugin_window.h"
#include "plugin/stack_mutex.h"
#include "render/display_windows.h"
#include "render/lights.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/view_builder.h"

namespace {

class PluginPortTest : public plugintest::BrowserTest {
 protected:
  void TearDown() override {
    plugintest::BrowserTest::TearDown();
    g_h_size = g_v_size = 0;
  }

  // A playing instance whose first window record has the given size, at the port's top-left corner.
  void Play(uint32_t width, uint32_t height) {
    char type[] = "application/x-orvantium";
    char name[] = "appletsrc";
    char value[] = "a.ovvm";
    char* names[] = {name};
    char* values[] = {value};
    ASSERT_EQ(NPP_New(type, &instance_, 1, 1, names, values, nullptr), 0);
    port_ = {pixels_.data(), 64, 48, 0, 0};
    window_ = {&port_, 0, 0, width, height, {0, 0, int32_t(height), int32_t(width)}};
    ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  }

  NPP_t instance_ = {};
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(64 * 48);
  NPPort port_ = {};
  NPWindow window_ = {};
};

// The engine sizes its first picture from the host window (-width/-height, else the applet's size): in the
// plug-in that window already has the area's size, so the first frames fill the area. An area of no size
// leaves the engine's own size, which a later window record corrects.
TEST_F(PluginPortTest, TheFirstPictureTakesTheSizeOfThePlugInsArea) {
  struct size_case {
    uint32_t area_w, area_h;     // the first window record's size
    int32_t option_w, option_h;  // -width and -height, 0 when not given
    pixel_type expected;
  };
  const size_case cases[] = {
      {40, 30, 0, 0, {40, 30}},
      {40, 30, 640, 480, {40, 30}},
      {0, 0, 0, 0, kDefaultHostWindowSize},
      {0, 0, 320, 200, {320, 200}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_w << " x " << c.area_h << ", options " << c.option_w);
    TearDown();
    SetUp();
    g_h_size = c.option_w;
    g_v_size = c.option_h;
    Play(c.area_w, c.area_h);
    ASSERT_NE(mainWindow.load(), nullptr);
    window_size = {0, 0};
    Get_rendering_window_data();  // what the engine's picture reads, on its first frame
    EXPECT_EQ(window_size, c.expected);
  }
}

// The browser changes its port record and its pixels on its own thread and announces the new record with
// NPP_SetWindow; once that returns it frees the old pixels. The engine meanwhile shows frames: none lands in
// freed pixels or reads the record while the browser writes it.
TEST_F(PluginPortTest, FramesShownWhileTheBrowserReplacesItsPortStayInTheCurrentPort) {
  constexpr int32_t kSide = 96;
  Play(kSide, kSide);
  OVHostWindow* host = mainWindow.load();
  ASSERT_NE(host, nullptr);
  auto pixels = std::make_unique<std::vector<uint32_t>>(size_t(kSide) * kSide, 0u);
  port_ = {pixels->data(), kSide, kSide, 0, 0};
  ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  const std::vector<uint32_t> frame(size_t(kSide) * kSide, 0x123456u);
  std::atomic<bool> done{false};
  std::thread engine([&] {
    while (!done) {
      OVStackMutex drawing(g_Lock, true);  // the engine shows each frame under its lock
      host->Present_frame(frame.data(), kSide, kSide, kSide);
    }
  });
  for (int round = 0; round < 2000; round++) {
    const int32_t width = kSide + round % 7, height = kSide + round % 5;
    auto fresh = std::make_unique<std::vector<uint32_t>>(size_t(width) * size_t(height), 0u);
    port_.pixels = fresh->data();
    port_.width = width;
    port_.height = height;
    port_.portx = -(round % 3);
    port_.porty = -(round % 2);
    window_.clipRect = {0, 0, height, width};
    EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
    pixels = std::move(fresh);  // the old pixels are freed
  }
  done = true;
  engine.join();
  host->Present_frame(frame.data(), kSide, kSide, kSide);
  const int32_t left = -port_.portx, top = -port_.porty;
  EXPECT_EQ((*pixels)[size_t(top) * size_t(port_.width) + size_t(left)], 0x123456u);
  const size_t bottom = size_t(top + kSide - 1), right = size_t(left + kSide - 1);
  EXPECT_EQ((*pixels)[bottom * size_t(port_.width) + right], 0x123456u);
  EXPECT_EQ((*pixels)[bottom * size_t(port_.width) + right + 1], 0u) << "nothing beyond the area";
}

// The engine opens (or selects) each picture's window, then draws the picture under g_Lock; the browser's
// thread resizes the current window whenever it gets g_Lock. The window current when the engine draws is
// always the one its picture opened.
TEST_F(PluginPortTest, ABrowserResizeNeverSwitchesTheWindowThatAPictureOpened) {
  Play(24, 20);
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  Init_exit_handlers();
  Init_video_settings();
  IWindowAttributeManager::Reset();
  ResetInitVideo();
  OVGLContext::Set_failing(true);
  g_strForcedRenderer = "t3d";
  Init_object_units();
  Init_picture_units();
  Init_picture_driver();
  code_data_type pictures[2] = {};
  std::atomic<bool> done{false};
  int wrong = 0;
  bool resized = false;
  std::thread engine([&] {
    for (int frame = 0; frame < 3000 && wrong == 0; frame++) {
      for (code_data_type& picture : pictures) {
        Open_picture_window(&picture);
        OVStackMutex drawing(g_Lock, true);
        const display_window_type* current = Current_display_window();
        if (current == nullptr || current->id != picture.window_id) wrong++;
        resized = resized || (current != nullptr && current->size != pixel_type{24, 20});
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // the applet's own work between frames
    }
    done = true;
  });
  for (uint32_t round = 0; !done; round++) {
    window_.width = 20 + round % 9;
    window_.height = 16 + round % 7;
    NPP_SetWindow(&instance_, &window_);
  }
  engine.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(resized) << "the browser's resizes reached the windows";
  for (const code_data_type& picture : pictures) {
    if (picture.window_id != 0) Close_window(picture.window_id);
  }
  Init_state_vars();
  Free_lights();
  Release_preview();
  Init_display();
  Cleanup_video(nullptr);
  ResetInitVideo();
  OVGLContext::Set_failing(false);
  IWindowAttributeManager::Reset();
  Init_exit_handlers();
  Init_video_settings();
}

}  // namespace
