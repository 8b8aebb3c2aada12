// The overlay and picking natives on the OpenGL backend with what an applet may pass at the edges: screen
// positions that are not numbers or lie far outside the window, pixel heights near the integer limit, and long
// texts with control and non-ASCII bytes. The run goes on and only what lies in the window counts.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../display/ogl_fixture.h"
#include "../interpreter/runtime_test_support.h"
#include "display/overlay_text.h"
#include "interpreter/console.h"
#include "interpreter/data_stack.h"
#include "interpreter/typed_access.h"
#include "natives/native_exec.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/viewports.h"

namespace {

// These tests call two natives by number, as an applet's call would: they open a stack frame, fill
// its local slots with arguments and run Exec_native_method. For overlays the result is read from
// the shown picture, for picking from the boolean left on the operand stack. The fixture starts
// the interpreter runtime and opens a small OpenGL window first, since the natives work on both.
constexpr int32_t kOverlayText = 192;
constexpr int32_t kIsAnyShapeTouched = 259;
// This matches the box colour {1, 0, 0} that Overlay passes, so the search finds the text's
// background.
constexpr uint32_t kRed = 0xff0000u;

class RenderNativesLimits : public ogltest::OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    runtimetest::Start_runtime();
    Init_exec_native();
    Init_state_vars();
    OVOverlayTextCache::ResetFontCache();
    Push_stack(4);
    Open_cleared("ogl", kWidth, kHeight);
    window_size = {kWidth, kHeight};
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: fonts first, then the runtime, then the OpenGL
    // fixture.
    OVOverlayTextCache::ResetFontCache();
    runtimetest::Stop_runtime();
    OglTest::TearDown();
  }

  // "overlay_text" of the text on a red box, left and top aligned at a screen position.
  static void Overlay(const std::string& text, float x, float y, int32_t size) {
    Push_stack_frame(Get_static_link());
    // A vector takes three slots, so the position fills 2 to 4, the text colour 12 to 14 and the
    // box colour 16 to 18, the last of the 18 locals.
    Push_stack(18);
    Set_local_handle(1, New_string(text.c_str()));
    Set_local_vector(2, {x, y, 0});
    Set_local_handle(5, New_string("DejaVu Sans"));
    Set_local_boolean(6, false);
    Set_local_boolean(7, false);
    Set_local_boolean(8, false);
    Set_local_integer(9, size);
    Set_local_integer(10, h_align_left);
    Set_local_integer(11, v_align_top);
    Set_local_vector(12, {1, 1, 1});
    Set_local_boolean(15, false);
    Set_local_vector(16, {1, 0, 0});
    Exec_native_method(kOverlayText);
    Pop_stack_frame();
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }

  static constexpr int32_t kWidth = 160, kHeight = 80;
};

TEST_F(RenderNativesLimits, HostileArgumentsDrawOnlyWhatFallsInTheWindow) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const int32_t most = std::numeric_limits<int32_t>::max();
  // The position (-1, 1) is the window's top left corner, so a drawn box starts at pixel (0, 0).
  // The text with high bytes is split before "b", which would otherwise be read as another hex
  // digit of \xff.
  struct {
    const char* name;
    std::string text;
    float x, y;
    int32_t size;
    bool drawn;
  } const cases[] = {
      {"x not a number", "Hgy", nan, 0, 20, false},
      {"y infinite", "Hgy", 0, -inf, 20, false},
      {"far right", "Hgy", 1e9f, 0, 20, false},
      {"far above", "Hgy", 0, 1e12f, 20, false},
      {"largest height", "Hgy", -1, 1, most, false},
      {"height past a billion", "Hgy", -1, 1, 600000000, false},
      {"negative height", "Hgy", -1, 1, -5, false},
      {"control and high bytes", "a\x01\t\n\x7f\x80\xc3\xa9\xff" "b", -1, 1, 20, true},
      {"long text", std::string(20000, 'W'), -1, 1, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Red left by the case before would count as drawn.
    Clear();
    Overlay(c.text, c.x, c.y, c.size);
    ogltest::extent_type box = ogltest::Lit(Shown(), kRed);
    if (c.drawn) {
      EXPECT_EQ(box.left, 0);
      EXPECT_EQ(box.top, 0);
    } else {
      // Lit gives -1 when it finds no pixel of the colour.
      EXPECT_EQ(box.left, -1);
    }
  }
}

TEST_F(RenderNativesLimits, AWindowFullOfDepthIsTouchedOnlyAtPointsInIt) {
  Init_project();
  Init_viewports();
  current_projection_ptr = New_projection(perspective, 60.0f, {0, 0, kWidth, kHeight}, 1.0f);
  Load_perspective(60, 1.0f, 101.0f);
  // At distance 5 a 60-degree view reaches 5 * tan 30°, about 2.9, from its centre. A half-width
  // of 50 therefore covers the whole window, and a miss below has to come from the point's
  // position.
  Draw_polygon(Square(5, 50), {1, 1, 1});
  Shown();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The window spans -1 to 1 on both axes. Comparisons with a NaN are false, so a test for
  // "outside" alone would let it through.
  struct {
    vector_type point;
    bool touched;
  } const cases[] = {{{0.99f, -0.99f, 0}, true}, {{1.1f, 0, 0}, false}, {{0, -1.1f, 0}, false},
                     {{3, 3, 0}, false},          {{-1e9f, 0, 0}, false}, {{0, 1e30f, 0}, false},
                     {{nan, 0, 0}, false},        {{0, -inf, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point.x) + "," + testing::PrintToString(c.point.y));
    Push_stack_frame(Get_static_link());
    // The point takes slots 1 to 3, and slot 4 receives the distance, which is not checked here.
    Push_stack(4);
    Set_local_vector(1, c.point);
    Exec_native_method(kIsAnyShapeTouched);
    EXPECT_EQ(Pop_boolean_operand(), c.touched);
    Pop_stack_frame();
  }
  // The view lives in globals, so it is freed here and not left for the next test.
  Free_viewport(&current_viewport_ptr);
  Free_projection(&current_projection_ptr);
}

}  // namespace
