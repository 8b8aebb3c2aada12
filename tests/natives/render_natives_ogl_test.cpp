// The render and picking natives on the OpenGL backend without a display: overlay texts placed by screen
// position and alignment, and "is_any_shape_touched" reading the depth a drawn square left; also with what an
// applet may pass at the edges: screen positions that are not numbers or lie far outside the window, pixel
// heights near the integer limit, and long texts with control and non-ASCII bytes. The run goes on and only
// what lies in the window counts.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../display/ogl_fixture.h"
#include "../interpreter/runtime_test_support.h"
#include "display/overlay_text.h"
#include "interpreter/console.h"
#include "interpreter/data_stack.h"
#include "interpreter/native_names.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/native_exec.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/viewports.h"

namespace {

constexpr int32_t kOverlayText = 192;
constexpr int32_t kIsAnyShapeTouched = 259;
constexpr uint32_t kRed = 0xff0000u;

class RenderNativesOgl : public ogltest::OglTest {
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
    OVOverlayTextCache::ResetFontCache();
    runtimetest::Stop_runtime();
    OglTest::TearDown();
  }

  static void Open_frame(long locals) {
    Push_stack_frame(Get_static_link());
    Push_stack(locals);
  }

  // "overlay_text" of the text on a red box, size pixels high, at a screen position.
  static void Overlay(const std::string& text, float x, float y, int32_t size, int32_t h_align = h_align_left,
                      int32_t v_align = v_align_top) {
    Open_frame(18);
    Set_local_handle(1, New_string(text.c_str()));
    Set_local_vector(2, {x, y, 0});
    Set_local_handle(5, New_string("DejaVu Sans"));
    Set_local_boolean(6, false);
    Set_local_boolean(7, false);
    Set_local_boolean(8, false);
    Set_local_integer(9, size);
    Set_local_integer(10, h_align);
    Set_local_integer(11, v_align);
    Set_local_vector(12, {1, 1, 1});
    Set_local_boolean(15, false);
    Set_local_vector(16, {1, 0, 0});
    Exec_native_method(kOverlayText);
    Pop_stack_frame();
  }
  // Four blanks, 20 pixels high.
  static void Overlay_blanks(float x, float y, int32_t h_align, int32_t v_align) {
    Overlay("    ", x, y, 20, h_align, v_align);
  }
  static void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }

  // A white square of the half-width, 5 units ahead of the eye in a 60-degree perspective over the window.
  void Draw_square(float half) {
    Init_project();
    Init_viewports();
    current_projection_ptr = New_projection(perspective, 60.0f, {0, 0, kWidth, kHeight}, 1.0f);
    Load_perspective(60, 1.0f, 101.0f);
    Draw_polygon(Square(5, half), {1, 1, 1});
  }
  static void Free_view() {
    Free_viewport(&current_viewport_ptr);
    Free_projection(&current_projection_ptr);
  }
  // "is_any_shape_touched" at a point: its answer, and the distance it writes out.
  static bool Touched(vector_type point, float* distance) {
    Open_frame(4);
    Set_local_vector(1, point);
    Exec_native_method(kIsAnyShapeTouched);
    bool touched = Pop_boolean_operand();
    *distance = Get_local_scalar(4);
    Pop_stack_frame();
    return touched;
  }

  static constexpr int32_t kWidth = 160, kHeight = 80;
};

TEST_F(RenderNativesOgl, AnOverlayAtTheTopLeftCornerStartsAtTheFirstPixel) {
  Overlay_blanks(-1, 1, h_align_left, v_align_top);
  ogltest::extent_type e = ogltest::Lit(Shown(), kRed);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 0);
  EXPECT_GT(e.right, 4);
  EXPECT_GT(e.bottom, 4);
}

TEST_F(RenderNativesOgl, ACentredOverlayAtTheOriginIsCentredInTheWindow) {
  Overlay_blanks(0, 0, h_align_center, v_align_center);
  ogltest::extent_type e = ogltest::Lit(Shown(), kRed);
  ASSERT_GE(e.left, 0);
  EXPECT_NEAR((e.left + e.right) / 2.0, kWidth / 2.0, 1.0);
  EXPECT_NEAR((e.top + e.bottom) / 2.0, kHeight / 2.0, 1.0);
}

// An applet's frame loop: the same overlay text every frame for 200 frames builds its font once.
TEST_F(RenderNativesOgl, TheSameOverlayEveryFrameBuildsOneFont) {
  const uint32_t first_base = OVAGLFontType::GLlistbase;
  for (int frame = 0; frame < 200; frame++) {
    Overlay_blanks(-1, 1, h_align_left, v_align_top);
    ASSERT_EQ(ogltest::Lit(Shown(), kRed).left, 0) << "frame " << frame;
  }
  EXPECT_EQ(OVAGLFontType::GLlistbase, first_base + 256);
}

TEST_F(RenderNativesOgl, AnyShapeIsTouchedWhereTheDrawnSquareLeftItsDepth) {
  Draw_square(0.5f);
  Shown();
  struct {
    vector_type point;
    bool touched;
  } cases[] = {{{0, 0, 0}, true}, {{-0.9f, 0.9f, 0}, false}, {{0.9f, -0.9f, 0}, false}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point.x) + "," + testing::PrintToString(c.point.y));
    float distance = 0;
    EXPECT_EQ(Touched(c.point, &distance), c.touched);
    if (c.touched) {
      EXPECT_NEAR(distance, 5.0f, 0.05f);
    } else {
      EXPECT_EQ(distance, -1.0f);
    }
  }
  Free_view();
}

TEST_F(RenderNativesOgl, HostileArgumentsDrawOnlyWhatFallsInTheWindow) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const int32_t most = std::numeric_limits<int32_t>::max();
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
      {"largest height", "Hgy", -1, 1, most, true},  // drawn at the largest font size
      {"height past a billion", "Hgy", -1, 1, 600000000, true},
      {"negative height", "Hgy", -1, 1, -5, false},
      {"control and high bytes", "a\x01\t\n\x7f\x80\xc3\xa9\xff" "b", -1, 1, 20, true},
      {"long text", std::string(20000, 'W'), -1, 1, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    Overlay(c.text, c.x, c.y, c.size);
    ogltest::extent_type box = ogltest::Lit(Shown(), kRed);
    if (c.drawn) {
      EXPECT_EQ(box.left, 0);
      EXPECT_EQ(box.top, 0);
    } else {
      EXPECT_EQ(box.left, -1);
    }
  }
}

TEST_F(RenderNativesOgl, AWindowFullOfDepthIsTouchedOnlyAtPointsInIt) {
  Draw_square(50);
  Shown();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct {
    vector_type point;
    bool touched;
  } const cases[] = {{{0.99f, -0.99f, 0}, true}, {{1.1f, 0, 0}, false}, {{0, -1.1f, 0}, false},
                     {{3, 3, 0}, false},          {{-1e9f, 0, 0}, false}, {{0, 1e30f, 0}, false},
                     {{nan, 0, 0}, false},        {{0, -inf, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point.x) + "," + testing::PrintToString(c.point.y));
    float distance = 0;
    EXPECT_EQ(Touched(c.point, &distance), c.touched);
  }
  Free_view();
}

}  // namespace
