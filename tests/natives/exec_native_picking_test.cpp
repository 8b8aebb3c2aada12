// The picking natives over a stand-in for the OpenGL calls: the layer tests against the picking pass's
// results, the one-frame lag of a registration, and the depth read of "is_any_shape_touched".
#include <cmath>
#include <limits>
#include <vector>

#include "render/backend_window.h"
#include "display/plugin_rects.h"
#include "render/video_settings.h"
#include "host/download_manager.h"
#include "host/host_window.h"
#include "fake_picking_gl.h"
#include "foundation/budgets.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/exec_native_picking.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/viewports.h"

namespace {

constexpr int32_t kIsShapeTouched = 248;
constexpr int32_t kIsAnyShapeTouched = 259;

// An answer: whether touched, and the distance written.
struct touch_type {
  bool touched;
  float distance;
};

class PickingNatives : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_state_vars();
    previous_ = CPickingGL::Install(&gl_);
    window_.projection.orthographic = 0;
    current_window_ptr = &window_;
    window_size = {160, 120};
    Init_project();
    Init_viewports();
    current_projection_ptr = New_projection(perspective, 60.0f, {0, 0, 160, 120}, 1.0f);
    glNear = 1.0f;
    glFar = 101.0f;
  }
  void TearDown() override {
    g_IsPlugin = false;
    g_Rect = {};
    current_window_ptr = nullptr;
    CPickingGL::Install(previous_);
    ResetPicking();
    NativeTest::TearDown();
  }
  static void ResetPicking() {
    picking_shape = picking_overlay = picking_underlay = false;
    pickingObjects_shape->reset();
    pickingObjects_overlay->reset();
    pickingObjects_underlay->reset();
  }

  // "is_shape_touched"(id[, layer]) in a frame of 2 or 3 locals.
  static touch_type Shape_touched(int32_t id, const int32_t* layer = nullptr) {
    long locals = layer ? 3 : 2;
    Open_native_frame(locals);
    Set_local_integer(1, id);
    if (layer) Set_local_integer(2, *layer);
    Exec_native_method(kIsShapeTouched);
    touch_type answer{Pop_boolean_operand(), Get_local_scalar(locals)};
    Pop_stack_frame();
    return answer;
  }

  static touch_type Any_touched(vector_type point) {
    Open_native_frame(4);
    Set_local_vector(1, point);
    Exec_native_method(kIsAnyShapeTouched);
    touch_type answer{Pop_boolean_operand(), Get_local_scalar(4)};
    Pop_stack_frame();
    return answer;
  }

  FakePickingGL gl_;
  CPickingGL* previous_ = nullptr;
  backend_window window_{};
};

TEST_F(PickingNatives, AShapeIsTouchedOnlyWhenTheLastPassSelectedIt) {
  selectedObject_shape = 7;
  selectedObjectDepth_shape = 0.5f;
  touch_type other = Shape_touched(3);
  EXPECT_FALSE(other.touched);
  EXPECT_EQ(other.distance, -1.0f);
  touch_type picked = Shape_touched(7);
  EXPECT_TRUE(picked.touched);
  // Depth 0.5 between 1 and 101 is the eye depth 1 / (1 - 0.99 / 2); the mouse pixel's ray is longer.
  float z = 1.0f / (1.0f - 0.5f * (1.0f - 1.0f / 101.0f));
  EXPECT_GT(picked.distance, z);
  EXPECT_LT(picked.distance, z * 1.3f);
}

// A picked shape is as far away as "is_any_shape_touched" finds the same window depth: in an orthographic
// view the depth runs evenly from the near to the far plane.
TEST_F(PickingNatives, APickedShapeIsAsFarAsTheDepthAtTheMouse) {
  gl_.depth = selectedObjectDepth_shape = 0.5f;
  selectedObject_shape = 7;
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic);
    window_.projection.orthographic = orthographic;
    mouseX = 80;  // the centre, as "is_any_shape_touched" at (0, 0) reads it
    mouseY = 60;
    touch_type any = Any_touched({0, 0, 0});
    EXPECT_NEAR(Shape_touched(7).distance, any.distance, 1e-3f);
  }
  EXPECT_FLOAT_EQ(Any_touched({0, 0, 0}).distance, 51.0f);
}

TEST_F(PickingNatives, SelectionIdOneIsLookedUpAs5001) {
  selectedObject_shape = 5001;
  selectedObjectDepth_shape = 0.25f;
  EXPECT_TRUE(Shape_touched(1).touched);
  EXPECT_TRUE(pickingObjects_shape->isPickingObject(5001));
  EXPECT_FALSE(pickingObjects_shape->isPickingObject(1));
}

// In the plug-in the pass keeps the mouse in the picture's pixels: the distance is along the ray through that
// pixel wherever the plug-in's area lies in its port and whatever size the host window was first given.
TEST_F(PickingNatives, InThePlugInTheDistanceIsAlongTheRayThroughTheMouse) {
  OVHostWindow host(true);
  host.Fix_size(160, 120);
  window_.host_window = &host;
  Free_projection(&current_projection_ptr);
  current_projection_ptr = New_projection(perspective, 60.0f, {0, 0, 160, 80}, 1.0f);
  selectedObject_shape = 7;
  selectedObjectDepth_shape = 0.5f;
  mouseX = 80;  // the centre of the picture: its ray runs along the viewing axis
  mouseY = 40;
  const float standalone = Shape_touched(7).distance;
  EXPECT_NEAR(standalone, 1.0f / (1.0f - 0.5f * (1.0f - 1.0f / 101.0f)), 0.05f);
  g_IsPlugin = true;
  // The area after a resize from the host's first 160 x 120, moved within the port, and scrolled up.
  const OVRect areas[] = {{0, 0, 160, 80}, {30, 20, 190, 100}, {0, -50, 160, 30}};
  for (const OVRect& area : areas) {
    SCOPED_TRACE(area.top);
    g_Rect = area;
    EXPECT_NEAR(Shape_touched(7).distance, standalone, 1e-4f);
  }
}

TEST_F(PickingNatives, TheFirstCallRegistersTheIdAndTheNextPassAnswersIt) {
  EXPECT_FALSE(Shape_touched(9).touched);
  EXPECT_TRUE(picking_shape);
  EXPECT_TRUE(pickingObjects_shape->isPickingObject(9));
  // The next frame's pass selects it.
  selectedObject_shape = 9;
  selectedObjectDepth_shape = 0.5f;
  EXPECT_TRUE(Shape_touched(9).touched);
}

TEST_F(PickingNatives, TheLayerChoosesTheOverlayOrTheUnderlay) {
  struct {
    int32_t layer;
    bool* request;
    PickingObjects* listed;
    int32_t* selected;
  } cases[] = {{7, &picking_overlay, pickingObjects_overlay, &selectedObject_overlay},
               {-3, &picking_underlay, pickingObjects_underlay, &selectedObject_underlay},
               {0, &picking_shape, pickingObjects_shape, &selectedObject_shape}};
  for (auto c : cases) {
    SCOPED_TRACE(c.layer);
    ResetPicking();
    selectedObject_shape = selectedObject_overlay = selectedObject_underlay = -1;
    EXPECT_FALSE(Shape_touched(4, &c.layer).touched);
    EXPECT_TRUE(*c.request);
    EXPECT_TRUE(c.listed->isPickingObject(4));
    EXPECT_EQ(picking_shape + picking_overlay + picking_underlay, 1);
    *c.selected = 4;
    EXPECT_TRUE(Shape_touched(4, &c.layer).touched);
  }
}

// -1 is also what a pass that hit nothing selects: no id, -1 included, is touched then, on any layer.
TEST_F(PickingNatives, NoIdIsTouchedWhenThePassSelectedNothing) {
  selectedObject_shape = selectedObject_overlay = selectedObject_underlay = -1;
  selectedObjectDepth_shape = selectedObjectDepth_overlay = selectedObjectDepth_underlay = 0.5f;
  for (int32_t layer : {0, 2, -2}) {
    for (int32_t id : {-1, 0, 3}) {
      SCOPED_TRACE(testing::Message() << "layer " << layer << ", id " << id);
      touch_type answer = Shape_touched(id, &layer);
      EXPECT_FALSE(answer.touched);
      EXPECT_EQ(answer.distance, -1.0f);
    }
  }
}

TEST_F(PickingNatives, WithoutOpenGLNothingIsRegisteredOrTouched) {
  gl_.ready = false;
  gl_.depth = 0.5f;
  selectedObject_shape = 2;
  touch_type shape = Shape_touched(2);
  EXPECT_FALSE(shape.touched);
  EXPECT_EQ(shape.distance, -1.0f);
  EXPECT_FALSE(picking_shape);
  touch_type any = Any_touched({0, 0, 0});
  EXPECT_FALSE(any.touched);
  EXPECT_EQ(any.distance, -1.0f);
  EXPECT_TRUE(gl_.reads.empty());
}

TEST_F(PickingNatives, AnyShapeIsTouchedWhereTheDepthIsBetweenTheNearAndFarPlanes) {
  struct {
    const char* name;
    float depth;
    bool orthographic;
    bool touched;
    float distance;
  } cases[] = {{"background", 1.0f, false, false, -1.0f},
               {"almost the background", 0.99999f, false, false, -1.0f},
               {"the near plane", 0.0f, true, false, -1.0f},
               {"orthographic halfway", 0.5f, true, true, 51.0f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    gl_.depth = c.depth;
    window_.projection.orthographic = c.orthographic;
    touch_type answer = Any_touched({0, 0, 7});
    EXPECT_EQ(answer.touched, c.touched);
    EXPECT_FLOAT_EQ(answer.distance, c.distance);
  }
}

TEST_F(PickingNatives, AnyShapeReadsThePixelCountedFromTheBottomLeft) {
  gl_.depth = 0.5f;
  Any_touched({-1, -1, 0});
  Any_touched({0, 0, 0});
  Any_touched({0.5f, 0.5f, 0});
  ASSERT_EQ(gl_.reads.size(), 3u);
  EXPECT_EQ(gl_.reads[0], (pixel_type{0, 0}));
  EXPECT_EQ(gl_.reads[1], (pixel_type{80, 60}));
  EXPECT_EQ(gl_.reads[2], (pixel_type{120, 90}));
  // In perspective the centre pixel's ray runs along the viewing axis: the distance is the eye depth.
  touch_type centre = Any_touched({0, 0, 0});
  EXPECT_TRUE(centre.touched);
  EXPECT_NEAR(centre.distance, 1.0f / (1.0f - 0.5f * (1.0f - 1.0f / 101.0f)), 0.05f);
}

// A point that is not a number or has no pixel in the integer range reads outside the window.
TEST_F(PickingNatives, AnyShapeAtAPointWithoutAPixelReadsOutsideTheWindow) {
  gl_.depth = 0.5f;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const vector_type points[] = {{nan, 0, 0}, {0, nan, 0}, {inf, 0, 0}, {0, -inf, 0}, {1e30f, 1e30f, 0}};
  for (vector_type point : points) Any_touched(point);
  for (pixel_type read : gl_.reads) {
    EXPECT_TRUE(read.h < 0 || read.v < 0 || read.h >= 160 || read.v >= 120) << read.h << ", " << read.v;
  }
}

// Each call registers its id for the next picking pass: one frame's list stays within the memory budget,
// and the call past it stops the run.
TEST_F(PickingNatives, OneFramesIdsStayWithinTheBudget) {
  ovtest::ScopedHome home;
  home.Write_setting(kMemoryFloorSetting, "1");
  const int64_t limit = Picking_id_limit();
  EXPECT_EQ(limit, (int64_t(1) << 20) / 96) << "a third of the budget at 32 bytes an id";
  for (int64_t i = 0; i < limit; i++) Shape_touched(int32_t(i % 1000) + 2);
  EXPECT_EQ(pickingObjects_shape->count, limit);
  runtimetest::Expect_applet_error([] { Shape_touched(7); },
                                   "is_shape_touched was called for more than 10922 shapes in one frame, the most "
                                   "the memory budget allows (setting Security/MemoryBudgetMB).");
  ResetPicking();
  Shape_touched(7);
  EXPECT_EQ(pickingObjects_shape->count, 1) << "the next frame's list starts empty";
}

}  // namespace
