// The shading-context natives over a described shading sample and its lights, and the render natives'
// near and far planes: kinds, setters, the lights of shader and shadow rays, and calls outside shading.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/exec_native_render.h"
#include "raytrace/light_grid.h"
#include "raytrace/shader_state.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"

namespace {

// The tests set up a shading sample in the engine's global state and question it through the
// interpreter: parameters go into the locals of a native frame, the native runs by its row number,
// and the answer is popped from the operand stack. Whether light questions are answered depends on
// two globals, the rendering flag and the ray kind, which tests change after the sample is set.
// The fixture initialises this state before each test and clears it afterwards, so that one test's
// light or flag does not reach the next.
constexpr int32_t kLocation = 74;
constexpr int32_t kDirection = 76;
constexpr int32_t kSetDirection = 80;
constexpr int32_t kLightNumber = 82;
constexpr int32_t kLightDirection = 83;
constexpr int32_t kLightIntensity = 84;
constexpr int32_t kDiffuse = 85;
constexpr int32_t kShadowRay = 88;
constexpr int32_t kSetNearFar = 225;

constexpr vector_type kPoint{0.0f, 2.0f, 0.0f};
constexpr vector_type kUp = z_vector;

class ShadingNatives : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_state_vars();
    Init_lighting();
    Init_coords();
    Init_shading();
    Init_render_traversal();
  }
  void TearDown() override {
    Free_lights();
    rendering = false;
    Init_shading();
    Init_render_traversal();
    NativeTest::TearDown();
  }

  // A white distant light straight above the sample at kPoint, facing up, while a shader is evaluated.
  static void Shade_under_one_light() {
    Make_distant_light(zero_vector, z_vector, 1.0f, white_color, false);
    // The light just made is the head of the list. Its intensity is filled in directly and is the
    // value the intensity question must return.
    light_list->intensity = white_color;
    vector_type point = kPoint, normal = kUp;
    // Invalidating comes before the location and normal are set, since it is meant for the old
    // values and not the new ones. Both are given in world coordinates, so kind 4 can return them
    // exactly.
    Inval_coords();
    Set_location(&point, world_coords);
    Set_normal(&normal, world_coords);
    Set_lighting_point(&point);
    // While this flag is false the light natives stop the run.
    rendering = true;
  }

  // Calls a question whose parameter, if any, is one integer.
  static void Ask(int32_t row, const int32_t* integer = nullptr) {
    Open_native_frame(integer ? 1 : 0);
    if (integer) Set_local_integer(1, *integer);
    Exec_native_method(row);
    // The answer lies on the operand stack and outlives the frame; the caller must pop it with the
    // matching type.
    Pop_stack_frame();
  }
  static vector_type Ask_vector(int32_t row, int32_t integer) {
    Ask(row, &integer);
    return Pop_vector_operand();
  }
  static color_type Ask_color(int32_t row, int32_t integer) {
    Ask(row, &integer);
    return Pop_color_operand();
  }
  static int32_t Light_number() {
    Ask(kLightNumber);
    return Pop_integer_operand();
  }
};

TEST_F(ShadingNatives, AppletKindsMapToTheEngineKinds) {
  // Applet kinds count from 1, so kind k is entry k - 1; kind 4, used by the tests below, is
  // world_coords.
  const coord_kind_type expected[] = {display_coords, screen_coords, camera_coords, world_coords,
                                      shader_coords,  surface_coords, uv_coords};
  for (int32_t kind = 1; kind <= 7; kind++) EXPECT_EQ(Applet_coord_kind(kind), expected[kind - 1]) << kind;
  for (int32_t kind : {0, 8, -1}) {
    SCOPED_TRACE(kind);
    runtimetest::Expect_bad_case([kind] { Applet_coord_kind(kind); });
  }
}

TEST_F(ShadingNatives, LocationFourIsTheWorldLocationAndEightIsImpossible) {
  Shade_under_one_light();
  EXPECT_EQ(Ask_vector(kLocation, 4), kPoint);
  runtimetest::Expect_bad_case([] { Ask_vector(kLocation, 8); });
}

TEST_F(ShadingNatives, ASetDirectionIsReadBackInItsKind) {
  Shade_under_one_light();
  const vector_type d{0.0f, 0.6f, -0.8f};
  // The kind takes local 1 and the vector locals 2 to 4, hence four locals.
  Open_native_frame(4);
  Set_local_integer(1, 4);
  Set_local_vector(2, d);
  Exec_native_method(kSetDirection);
  Pop_stack_frame();
  EXPECT_EQ(Ask_vector(kDirection, 4), d);
}

TEST_F(ShadingNatives, AShaderRaySeesItsLightsAndIndicesOutsideThemSelectNone) {
  Shade_under_one_light();
  EXPECT_EQ(Light_number(), 1);
  EXPECT_EQ(Ask_vector(kLightDirection, 1), z_vector);
  EXPECT_EQ(Ask_color(kLightIntensity, 1), white_color);
  // The light direction and the normal are both z, so their cosine is 1 and the diffuse colour is
  // the full white of the light.
  Ask(kDiffuse);
  EXPECT_EQ(Pop_color_operand(), white_color);
  // Index 0 selects no light silently, whereas 2, one past the only light, and -1 print an error
  // as well. None of them stops the run.
  struct {
    int32_t index;
    const char* printed;
  } cases[] = {{2, "Error - id index out of range\n"}, {0, ""}, {-1, "Error - id index out of range\n"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.index);
    testing::internal::CaptureStdout();
    vector_type direction = Ask_vector(kLightDirection, c.index);
    color_type intensity = Ask_color(kLightIntensity, c.index);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(direction, zero_vector);
    EXPECT_EQ(intensity, black_color);
    // Both questions, direction and intensity, run inside the capture and each prints its own
    // message, so the text is expected twice.
    EXPECT_EQ(printed, std::string(c.printed) + c.printed);
  }
}

TEST_F(ShadingNatives, AShadowRaySeesNoLight) {
  Shade_under_one_light();
  // The light stays in the list, so the zero count below comes from the ray kind alone.
  ray_kind = shadow_ray;
  EXPECT_EQ(Light_number(), 0);
  EXPECT_EQ(Ask_vector(kLightDirection, 1), zero_vector);
  EXPECT_EQ(Ask_color(kLightIntensity, 1), black_color);
  Ask(kShadowRay);
  EXPECT_TRUE(Pop_boolean_operand());
}

TEST_F(ShadingNatives, LightNativesOutsideShadingStopTheRun) {
  Shade_under_one_light();
  // Only the flag changes; the light and sample are still in place.
  rendering = false;
  for (int32_t row : {kLightNumber, kLightDirection, kLightIntensity}) {
    SCOPED_TRACE(row);
    int32_t one = 1;
    // The light count takes no parameter, so its frame is opened without locals; the other two ask
    // for light 1.
    runtimetest::Expect_applet_error([&] { Ask(row, row == kLightNumber ? nullptr : &one); },
                                     "Cannot call a shader directly.");
  }
}

TEST_F(ShadingNatives, ManualPlanesAreStoredUnchecked) {
  struct {
    // The cases include a near plane of zero and, with manual planes off, a near plane beyond the
    // far one. All must arrive unchanged, even when switched off.
    bool on;
    float near, far;
  } cases[] = {{true, 0.5f, 200.0f}, {true, 0.0f, 10.0f}, {false, 3.0f, 1.0f}};
  for (auto c : cases) {
    Open_native_frame(3);
    Set_local_boolean(1, c.on);
    Set_local_scalar(2, c.near);
    Set_local_scalar(3, c.far);
    Exec_native_method(kSetNearFar);
    Pop_stack_frame();
    EXPECT_EQ(bool(g_manualNearFar), c.on);
    EXPECT_EQ(g_z_near, c.near);
    EXPECT_EQ(g_z_far, c.far);
  }
}

}  // namespace
