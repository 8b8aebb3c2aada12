// The render and picking natives on the OpenGL backend without a display: overlay texts placed by screen
// position and alignment, and "is_any_shape_touched" reading the depth a drawn square left.
#include <gtest/gtest.h>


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

  // "overlay_text" of four blanks on a red box, 20 pixels high, at a screen position.
  static void Overlay_blanks(float x, float y, int32_t h_align, int32_t v_align) {
    Open_frame(18);
    Set_local_handle(1, New_string("    "));
    Set_local_vector(2, {x, y, 0});
    Set_local_handle(5, New_string("DejaVu Sans"));
    Set_local_boolean(6, false);
    Set_local_boolean(7, false);
    Set_local_boolean(8, false);
    Set_local_integer(9, 20);
    Set_local_integer(10, h_align);
    Set_local_integer(11, v_align);
    Set_local_vector(12, {1, 1, 1});
    Set_local_boolean(15, false);
    Set_local_vector(16, {1, 0, 0});
    Exec_native_method(kOverlayText);
    Pop_stack_frame();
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
  Init_project();
  Init_viewports();
  current_projection_ptr = New_projection(perspective, 60.0f, {0, 0, kWidth, kHeight}, 1.0f);
  Load_perspective(60, 1.0f, 101.0f);
  Draw_polygon(Square(5, 0.5f), {1, 1, 1});
  Shown();
  struct {
    vector_type point;
    bool touched;
  } cases[] = {{{0, 0, 0}, true}, {{-0.9f, 0.9f, 0}, false}, {{0.9f, -0.9f, 0}, false}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point.x) + "," + testing::PrintToString(c.point.y));
    Open_frame(4);
    Set_local_vector(1, c.point);
    Exec_native_method(kIsAnyShapeTouched);
    EXPECT_EQ(Pop_boolean_operand(), c.touched);
    float distance = Get_local_scalar(4);
    Pop_stack_frame();
    if (c.touched) {
      EXPECT_NEAR(distance, 5.0f, 0.05f);
    } else {
      EXPECT_EQ(distance, -1.0f);
    }
  }
  Free_viewport(&current_viewport_ptr);
  Free_projection(&current_projection_ptr);
}

}  // namespace
