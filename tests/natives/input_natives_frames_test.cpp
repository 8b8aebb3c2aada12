// The input natives frame by frame over a fake device host: the mouse at the window's edges and outside it in
// both coordinate kinds, buttons pressed and released between polls, keys held across frames, and clicks
// outside the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "../display/video_fixture.h"
#include "../interpreter/runtime_test_support.h"
#include "host/device_host.h"
#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "interpreter/console.h"
#include "interpreter/data_stack.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_names.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/exec_native_system.h"
#include "natives/native_exec.h"
#include "platform/fake_device_host.h"
#include "program/applet_tags.h"
#include "render/display_windows.h"

namespace {

enum input_row : int32_t {
  kWindowNew = 22, kWindowFree = 23, kGetMouse = 29, kMouseDown = 30, kGetKey = 31, kKeyDown = 32,
  kGetClick = 106, kForceFrameEnd = 113,
};
constexpr int32_t kRasterKind = 1, kScreenKind = 2;
constexpr int32_t kMacShift = 56, kMacA = 0;

class InputNativesFrames : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Init_display();
    runtimetest::Start_runtime();
    Init_exec_native();
    Init_native_system();
    Set_device_host(&devices_);
    Init_devices();
    g_AppletTagData.Reset();
    Push_stack(8);
    window_ = New_memref(7);
    Open_frame(6);
    Set_local_memref(1, window_);
    Set_local_handle(2, New_string("input"));
    Set_local_integer(3, 200);
    Set_local_integer(4, 100);
    Set_local_integer(5, 100);
    Set_local_integer(6, 50);
    Exec_native_method(kWindowNew);
    Pop_stack_frame();
  }
  void TearDown() override {
    Open_frame(1);
    Set_local_memref(1, window_);
    Exec_native_method(kWindowFree);
    Pop_stack_frame();
    Set_device_host(nullptr);
    for (auto& button : s_bButton) button = false;
    Register_focus_event(false);
    runtimetest::Stop_runtime();
    VideoTest::TearDown();
  }

  static void Open_frame(long locals) {
    Push_stack_frame(Get_static_link());
    Push_stack(locals);
  }
  // Calls a row with one integer parameter in a frame of its own, which stays open.
  static void Call(int32_t row, int32_t parameter) {
    Open_frame(1);
    Set_local_integer(1, parameter);
    Exec_native_method(row);
  }
  static void End_frame_now() {
    Open_frame(0);
    Exec_native_method(kForceFrameEnd);
    Pop_stack_frame();
  }
  static vector_type Mouse(int32_t kind) {
    Call(kGetMouse, kind);
    vector_type at = Pop_vector_operand();
    Pop_stack_frame();
    return at;
  }
  static bool Down(int32_t row, int32_t code) {
    Call(row, code);
    bool down = Pop_boolean_operand();
    Pop_stack_frame();
    return down;
  }

  OVFakeDeviceHost devices_;
  int32_t window_ = 0;
};

// The mouse sampled at a frame end, at the corners of a 200 by 100 window and outside it: pixels as they
// are, screen coordinates -1 to 1 over the window and beyond it outside.
TEST_F(InputNativesFrames, TheMouseAtTheEdgesAndOutside) {
  const struct {
    int32_t x, y;
    vector_type screen;
  } cases[] = {
      {0, 0, {-1, 1, 0}},        {200, 100, {1, -1, 0}},    {100, 50, {0, 0, 0}},     {199, 99, {0.99f, -0.98f, 0}},
      {-1, -1, {-1.01f, 1.02f, 0}}, {400, -100, {3, 3, 0}}, {-200, 300, {-3, -5, 0}},
  };
  for (const auto& c : cases) {
    devices_.mouse_x = c.x;
    devices_.mouse_y = c.y;
    End_frame_now();
    EXPECT_EQ(Mouse(kRasterKind), (vector_type{float(c.x), float(c.y), 0})) << c.x << "," << c.y;
    vector_type screen = Mouse(kScreenKind);
    EXPECT_NEAR(screen.x, c.screen.x, 1e-5) << c.x << "," << c.y;
    EXPECT_NEAR(screen.y, c.screen.y, 1e-5) << c.x << "," << c.y;
    devices_.mouse_x = c.x + 7;  // moves after the frame end are not seen in this frame
    EXPECT_EQ(Mouse(kRasterKind), (vector_type{float(c.x), float(c.y), 0})) << c.x << "," << c.y;
  }
}

// Buttons and keys as the frames see them: each frame holds the state at its start, whatever happened
// between two polls, and a key held across frames stays down in each.
TEST_F(InputNativesFrames, ButtonsAndKeysAcrossFrames) {
  Register_focus_event(true);
  const struct Frame {
    const char* name;
    std::function<void(OVFakeDeviceHost&)> before;  // what the host does before the frame end
    std::function<void(OVFakeDeviceHost&)> during;  // what it does during the frame, between two polls
    bool buttons[3];
    bool shift, a;
  } frames[] = {
      {"press button 1, hold shift",
       [](OVFakeDeviceHost& d) { s_bButton[0] = true; d.Hold_key(kMacShift, true); }, [](OVFakeDeviceHost&) {},
       {true, false, false}, true, false},
      {"still held; release them during the frame", [](OVFakeDeviceHost&) {},
       [](OVFakeDeviceHost& d) { s_bButton[0] = false; d.Hold_key(kMacShift, false); },
       {true, false, false}, true, false},
      {"released", [](OVFakeDeviceHost&) {}, [](OVFakeDeviceHost&) {}, {false, false, false}, false, false},
      {"buttons 2 and 3 and A pressed and released before the frame end",
       [](OVFakeDeviceHost& d) {
         s_bButton[1] = s_bButton[2] = true;
         d.Hold_key(kMacA, true);
         s_bButton[1] = s_bButton[2] = false;
         d.Hold_key(kMacA, false);
       },
       [](OVFakeDeviceHost&) {}, {false, false, false}, false, false},
      {"hold A and button 3 over several frames",
       [](OVFakeDeviceHost& d) { s_bButton[2] = true; d.Hold_key(kMacA, true); }, [](OVFakeDeviceHost&) {},
       {false, false, true}, false, true},
      {"A and button 3 still held", [](OVFakeDeviceHost&) {}, [](OVFakeDeviceHost&) {}, {false, false, true},
       false, true},
      {"focus lost during the frame", [](OVFakeDeviceHost&) {}, [](OVFakeDeviceHost&) { Register_focus_event(false); },
       {false, false, true}, false, true},
      {"no focus", [](OVFakeDeviceHost&) {}, [](OVFakeDeviceHost&) {}, {false, false, true}, false, false},
  };
  for (const Frame& frame : frames) {
    frame.before(devices_);
    End_frame_now();
    for (int poll = 0; poll < 2; poll++) {
      for (int32_t button = 1; button <= 3; button++)
        EXPECT_EQ(Down(kMouseDown, button), frame.buttons[button - 1]) << frame.name << ", button " << button;
      for (int32_t button : {0, 4, -1, INT32_MIN, INT32_MAX}) EXPECT_FALSE(Down(kMouseDown, button)) << button;
      EXPECT_EQ(Down(kKeyDown, 1000), frame.shift) << frame.name << ", poll " << poll;
      EXPECT_EQ(Down(kKeyDown, 1), frame.a) << frame.name << ", poll " << poll;
      for (int32_t code : {0, 96, 999, 1004, -1, INT32_MIN}) EXPECT_FALSE(Down(kKeyDown, code)) << code;
      if (poll == 0) frame.during(devices_);
    }
  }
}

// Clicks outside the window come with their coordinates beyond the window's, in both kinds.
TEST_F(InputNativesFrames, ClicksOutsideTheWindow) {
  const struct {
    float x, y;
    vector_type screen;
  } cases[] = {{-10, -10, {-1.1f, 1.2f, 0}}, {200, 100, {1, -1, 0}}, {1000, 50, {9, 0, 0}}};
  for (const auto& c : cases) {
    Enqueue_mouse_event(1, 1.0, kMousePress, 1, c.x, c.y, 0);
    Enqueue_mouse_event(1, 2.0, kMouseRelease, 1, c.x, c.y, 0);
  }
  End_frame_now();
  for (const auto& c : cases) {
    for (OVMouseAction action : {kMousePress, kMouseRelease}) {
      Open_frame(10);
      Set_local_integer(1, kScreenKind);
      Set_local_integer(2, 1);
      Exec_native_method(kGetClick);
      EXPECT_EQ(Pop_integer_operand(), action) << c.x;
      vector_type at = Get_local_vector(4);
      EXPECT_NEAR(at.x, c.screen.x, 1e-5) << c.x;
      EXPECT_NEAR(at.y, c.screen.y, 1e-5) << c.x;
      Pop_stack_frame();
    }
  }
  End_frame_now();
  Open_frame(10);
  Set_local_integer(1, kRasterKind);
  Set_local_integer(2, 0);
  Exec_native_method(kGetClick);
  EXPECT_EQ(Pop_integer_operand(), 0) << "every click was read and dropped";
  Pop_stack_frame();
}

}  // namespace
