// The host's posted window sizes as the engine thread delivers them to its current window.
#include <climits>
#include <vector>

#include "../foundation/scoped_env.h"
#include "display/ogl_transport.h"
#include "render/video_settings.h"
#include "event_fixture.h"
#include "ov_test.h"
#include "render/display_windows.h"

namespace {

// The event services over an OpenGL context without a display (an EGL pbuffer), so that resizes are delivered.
class InboxResizeTest : public eventtest::EventTest {
 protected:
  InboxResizeTest() { use_opengl_ = true; }

  void TearDown() override {
    for (int32_t id : opened_) Close_window(id);
    EventTest::TearDown();
  }

  // Opens a shown window through OpenGL and makes it current; null when no context can be had.
  display_window_type* Open_ogl(int32_t width, int32_t height) {
    g_strForcedRenderer = "ogl";
    opened_.push_back(Open_window("test", {width, height}, {width / 2, height / 2}));
    return Is_context_valid() ? Current_display_window() : nullptr;
  }

  std::vector<int32_t> opened_;                               // ids to close
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};          // no X server
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};  // no Wayland compositor
};

TEST_F(InboxResizeTest, ASizeInRangeResizesTheWindowAndOneOutOfRangeIsIgnored) {
  display_window_type* w = Open_ogl(64, 48);
  if (!w) GTEST_SKIP() << "no OpenGL context without a display";
  Post_window_resize(200, 150);
  Deliver_host_events();
  EXPECT_EQ(w->size, (pixel_type{200, 150}));

  struct Case {
    int32_t width, height;
  };
  const Case out_of_range[] = {{300, 0}, {300, -4}, {20000, 100}, {100, 20000}, {8000, 8000}};
  for (const Case& size : out_of_range) {
    Post_window_resize(size.width, size.height);
    ovtest::ExitReport report = ovtest::Run_to_exit([] {
      bool shift, option, control;
      Get_key(&shift, &option, &control);  // delivers what was posted
    });
    EXPECT_EQ(report.status, INT_MIN) << size.width << " x " << size.height << " ended the run";
    EXPECT_EQ(w->size, (pixel_type{200, 150})) << size.width << " x " << size.height;
  }
}

}  // namespace
