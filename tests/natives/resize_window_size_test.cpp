// The window size a frame takes after the host resized the window shown in it, and the pixel
// "is_any_shape_touched" then reads.
#include <vector>

#include "../foundation/scoped_env.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "host/host_window.h"
#include "interpreter/typed_access.h"
#include "fake_picking_gl.h"
#include "native_test_support.h"
#include "natives/exec_native_picking.h"
#include "natives/native_copies.h"
#include "ov_test.h"
#include "platform/gl_layer.h"
#include "render/display_windows.h"
#include "render/render_state.h"

namespace {

constexpr int32_t kIsAnyShapeTouched = 259;

// A host window fixed at 48 x 30 with the software video layer and the display layer on it.
class ResizedWindow : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_video_settings();
    ResetInitVideo();
    OVGLContext::Set_failing(true);
    mainWindow = &host_;
    Init_video();
    Init_display();
    host_.Fix_size(48, 30);
    previous_ = CPickingGL::Install(&gl_);
  }
  void TearDown() override {
    CPickingGL::Install(previous_);
    for (int32_t id : opened_) Close_window(id);
    Init_display();
    Cleanup_video(nullptr);
    ResetInitVideo();
    mainWindow = nullptr;
    Init_video_settings();
    OVGLContext::Reset_counts();
    window_size = window_center = {0, 0};
    NativeTest::TearDown();
  }

  // The first frame's window, opened as the picture driver opens it.
  void Open_picture_window(show_mode_type mode) {
    Get_rendering_window_data();
    Set_show_mode(mode);
    opened_.push_back(Open_window("test", window_size, {window_size.h / 2, window_size.v / 2}));
    Set_show_mode(show_in_video_window);
  }

  // The pixel "is_any_shape_touched" reads for a screen point.
  pixel_type Pixel_read(vector_type point) {
    gl_.reads.clear();
    Open_native_frame(4);
    Set_local_vector(1, point);
    Exec_native_method(kIsAnyShapeTouched);
    Pop_boolean_operand();
    Pop_stack_frame();
    return gl_.reads.empty() ? pixel_type{-1, -1} : gl_.reads.back();
  }

  OVHostWindow host_{true};
  FakePickingGL gl_;
  CPickingGL* previous_ = nullptr;
  std::vector<int32_t> opened_;
  ovtest::TempDir home_;
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

TEST_F(ResizedWindow, TheNextFrameTakesTheSizeTheHostResizedTheWindowTo) {
  Open_picture_window(show_in_video_window);
  ASSERT_EQ(window_size, (pixel_type{48, 30}));
  EXPECT_EQ(Pixel_read({0.9f, 0.9f, 0}), (pixel_type{45, 28}));

  Get_rendering_window_data();  // a frame before the engine has taken a resize keeps the window's size
  EXPECT_EQ(window_size, (pixel_type{48, 30}));
  Set_window_resize({26, 40});  // the host's resize, delivered between frames
  EXPECT_EQ(window_size, (pixel_type{26, 40}));
  EXPECT_EQ(Pixel_read({0.9f, 0.9f, 0}), (pixel_type{24, 38}));

  ASSERT_EQ(get_current_window_width(), 26);  // the video window follows at once
  Get_rendering_window_data();  // the next frame
  EXPECT_EQ(window_size, (pixel_type{26, 40}));
  EXPECT_EQ(window_center, (pixel_type{12, 19}));
  EXPECT_EQ(Pixel_read({0.9f, 0.9f, 0}), (pixel_type{24, 38})) << "read for the window as drawn";
}

TEST_F(ResizedWindow, AWindowNotShownOnTheHostLeavesTheFrameAtTheHostSize) {
  Open_picture_window(show_nowhere);
  Set_window_resize({26, 40});
  Get_rendering_window_data();
  EXPECT_EQ(window_size, (pixel_type{48, 30}));
}

}  // namespace
