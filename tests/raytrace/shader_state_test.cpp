// The shader state: the stack across nested rays, the weight and depth limits of secondary rays, the optics of
// reflection and refraction, and fog. The scene is empty, so every traced ray misses and shows the background.
#include "raytrace/shader_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/errors.h"
#include "raytrace/illumination.h"
#include "ov_test.h"
#include "raytrace/traverse.h"
#include "render/kind_colors.h"
#include "render/render_state.h"

namespace {

constexpr color_type kBackground{0.2f, 0.4f, 0.6f};
constexpr color_type kHalf{0.5f, 0.5f, 0.5f};

// Rays here run on global shader and coordinate state, so each test starts from the same
// initialised state and one sample: a point 5 along +y, its normal turned straight back against
// the viewing direction. Tests then overwrite single globals to reach the case they need.
class ShaderState : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_state_vars();
    Init_coords();
    Init_shading();
    Init_walk_voxels();
    background_color = kBackground;
    rendering = true;
    reflections = refractions = true;
    Describe_sample({0, 5, 0}, neg_y_vector, y_vector);
  }
  void TearDown() override {
    rendering = false;
    Init_shading();
    Init_coords();
  }

  // The vectors come by value because the setters take addresses. Inval_coords goes first, so that
  // nothing derived from the previous sample is read as belonging to this one.
  static void Describe_sample(vector_type location, vector_type normal, vector_type direction) {
    Inval_coords();
    Set_location(&location, world_coords);
    Set_normal(&normal, world_coords);
    Set_direction(&direction, world_coords);
    Set_distance(5.0f);
  }

  // The search number goes up by one for each ray traced, so the difference tells a traced ray
  // from a refused one.
  int Traced_since(uint32_t before) const { return int(Ray_search_number() - before); }
};

void Expect_color(color_type got, color_type want) {
  EXPECT_NEAR(got.red, want.red, 1e-6f);
  EXPECT_NEAR(got.green, want.green, 1e-6f);
  EXPECT_NEAR(got.blue, want.blue, 1e-6f);
}

TEST_F(ShaderState, ReflectionsStopWhenTheWeightFallsToTheMinimum) {
  min_ray_weight_squared = 0.1f;
  // First bounce from a primary sample: weight 0.5 each, squared length 0.75.
  uint32_t before = Ray_search_number();
  Expect_color(Reflected_ray_color(kHalf), kBackground * 0.5f);
  EXPECT_EQ(Traced_since(before), 1);
  // Second and third bounces, as the hits of the nested rays would ask for them.
  const struct {
    color_type weight_before;
    int traced;
  } bounces[] = {{kHalf, 1}, {{0.25f, 0.25f, 0.25f}, 0}};
  // The weight is multiplied by kHalf before it is compared. From 0.5 it falls to 0.25, squared
  // length 3 × 0.0625 = 0.1875, above 0.1, so a ray is traced; from 0.25 it falls to 0.125,
  // squared length 0.047, and none is.
  for (const auto& bounce : bounces) {
    Save_shader_state();
    current_ray_weight = bounce.weight_before;
    before = Ray_search_number();
    // A refused ray yields the background just as a ray that misses does, so the colour is the
    // same for both bounces and only the count tells them apart. The weight carried so far does
    // not scale the result.
    Expect_color(Reflected_ray_color(kHalf), kBackground * 0.5f);
    EXPECT_EQ(Traced_since(before), bounce.traced);
    Expect_color(current_ray_weight, bounce.weight_before);
    Restore_shader_state();
  }
  EXPECT_EQ(Shader_states_saved(), 0);
}

TEST_F(ShaderState, TheDepthLimitTracesNothingAndKeepsTheStackBalanced) {
  // Setting the level by hand stands for being that many reflections deep.
  reflection_level = max_reflections;
  uint32_t before = Ray_search_number();
  Expect_color(Reflected_ray_color(kHalf), kBackground * 0.5f);
  EXPECT_EQ(Traced_since(before), 0);
  EXPECT_EQ(Shader_states_saved(), 0);
  EXPECT_EQ(reflection_level, max_reflections);
}

TEST_F(ShaderState, BlackOutsideAFrameAndForAReflectedShadowRay) {
  rendering = false;
  // A white factor leaves any colour unchanged, so black can only come from the ray being refused.
  // This differs from the depth limit, which gives the background.
  Expect_color(Reflected_ray_color(white_color), black_color);
  Expect_color(Refracted_ray_color(1.0f, white_color), black_color);
  rendering = true;
  ray_kind = shadow_ray;
  Expect_color(Reflected_ray_color(white_color), black_color);
  EXPECT_EQ(Shader_states_saved(), 0);
}

TEST_F(ShaderState, AShadowRayPassesStraightThroughWithTheRemainingDistance) {
  ray_kind = shadow_ray;
  // With the surface at 2 in a span of 10, a distance of 8 remains beyond it. The checks see only
  // that the full span is back after the call.
  shader_t = 2.0f;
  shader_tmax = 10.0f;
  current_ray_weight = white_color;
  Save_shader_state();  // as the shadow test of a light does
  // The light passes the transparent surface: the weight, times the transmission, arrives.
  Expect_color(Refracted_ray_color(1.5f, kHalf), white_color * 0.25f);
  EXPECT_EQ(shader_tmax, 10.0f);  // restored
  EXPECT_FALSE(ray_inside);
  Restore_shader_state();
}

// The sine of the angle between a direction and the normal's line.
float Sine_to(vector_type d, vector_type n) {
  NormalizeInPlace(&d);
  return Vector_length(Cross_product(d, n));
}

TEST_F(ShaderState, RefractionBendsMirrorsAndPassesStraight) {
  const vector_type n = z_vector, d{std::sqrt(0.5f), 0, -std::sqrt(0.5f)};  // 45 degrees onto the surface
  // Refract reads ray_inside to choose between entering and leaving, and changes it when the ray
  // crosses, so the calls below depend on their order. Entering gives 0.7071 / 1.5 = 0.4714.
  ray_inside = false;
  vector_type entering = Refract(d, n, 1.5f);
  EXPECT_NEAR(Sine_to(entering, n), 0.4714045f, 1e-6f);
  EXPECT_LT(entering.z, 0.0f);
  EXPECT_TRUE(ray_inside);
  vector_type mirrored = Refract(d, n, 1.5f);  // leaving: sine 1.5 × 0.7071 ≥ 1
  EXPECT_NEAR(mirrored.x, d.x, 1e-6f);
  EXPECT_NEAR(mirrored.z, -d.z, 1e-6f);
  EXPECT_TRUE(ray_inside);
  // The total reflection before left the ray inside, so this call leaves the glass: 0.4714 × 1.5 =
  // 0.7071, the first angle again. The normal is the same for both directions.
  vector_type leaving = Refract(entering, n, 1.5f);
  EXPECT_NEAR(Sine_to(leaving, n), std::sqrt(0.5f), 1e-6f);
  EXPECT_FALSE(ray_inside);
  // Index 1 hands back the direction with its length of 3 and does not touch ray_inside.
  vector_type straight = Refract(d * 3.0f, n, 1.0f);
  EXPECT_EQ(straight.x, d.x * 3.0f);
  EXPECT_FALSE(ray_inside);
  // Here the sine is zero, so there is no sideways part to bend; the ray must still count as
  // having entered.
  Refract(neg_z_vector, n, 1.5f);  // along the normal
  EXPECT_TRUE(ray_inside);
}

TEST_F(ShaderState, ReflectMirrorsAndAZeroNormalTurnsTheRayBack) {
  vector_type d{1, 0, -1}, n = z_vector, zero = zero_vector;
  vector_type r = Reflect(&d, &n);
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.z, 1.0f);
  // With a zero normal there is nothing to mirror about, and the result is the direction negated.
  r = Reflect(&d, &zero);
  EXPECT_EQ(r.x, -1.0f);
  EXPECT_EQ(r.z, 1.0f);
}

TEST_F(ShaderState, FogAtItsDistanceAndWithoutIt) {
  const color_type c{1, 0.5f, 0}, f{0, 0.5f, 1};
  // Where the distance equals the fog distance, the surface keeps e^-1 = 0.3679 of its colour and
  // the fog supplies the rest. A fog distance of zero, as below, means no fog.
  Expect_color(Fog(c, f, 3.0f, 3.0f), c * 0.3678794f + f * 0.6321206f);
  Expect_color(Fog(c, f, 3.0f, 0.0f), c);
}

TEST_F(ShaderState, FresnelReflectanceAtNormalIncidenceIsNearTheGivenValue) {
  // The second argument is the angle in radians: 0.01 is almost head on, 1.5 almost grazing (a
  // right angle is 1.5708), where reflectance climbs steeply.
  EXPECT_NEAR(Fresnel_reflectance(0.04f, 0.01f), 0.99f * 0.04f, 1e-3f);
  EXPECT_GT(Fresnel_reflectance(0.04f, 1.5f), 0.5f);
}

TEST_F(ShaderState, TheStackHolds255StatesAndRefusesTheNext) {
  for (int i = 0; i < kMaxShaderStates; i++) Save_shader_state();
  EXPECT_EQ(Shader_states_saved(), 255);
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Save_shader_state(); }), 0);
  // An ASSERT, since calling back() on an empty list is undefined.
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_EQ(ovtest::Alerts().back().title, Error_row(kErrInternal)->title);
  EXPECT_NE(ovtest::Alerts().back().text.find("shader stack overflow"), std::string::npos);
  EXPECT_EQ(Shader_states_saved(), 255);
}

// Depth limits set far above the stack (as an applet may set them) stop nested rays where the stack ends, as
// the depth limit does, instead of overflowing it; the last state stays free for a shadow ray.
TEST_F(ShaderState, AFullStackStopsReflectedAndRefractedRaysAsTheDepthLimitDoes) {
  max_reflections = max_refractions = 100000;
  // At 254 one state is still free, yet both kinds of ray must decline it; at 255 none is left.
  for (const int saved : {kMaxShaderStates - 1, kMaxShaderStates}) {
    while (Shader_states_saved() < saved) Save_shader_state();
    const uint32_t before = Ray_search_number();
    Expect_color(Reflected_ray_color(kHalf), kBackground * 0.5f);
    Expect_color(Refracted_ray_color(1.5f, kHalf), kBackground * 0.5f);
    EXPECT_EQ(Traced_since(before), 0) << saved;
    EXPECT_EQ(Shader_states_saved(), saved);
    EXPECT_EQ(reflection_level + refraction_level, 0);
  }
  while (Shader_states_saved() > 0) Restore_shader_state();
}

TEST_F(ShaderState, ARestoreWithNothingSavedChangesNothing) {
  shader_tmax = 7.0f;
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Restore_shader_state(); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("shader stack underflow"), std::string::npos);
  EXPECT_EQ(shader_tmax, 7.0f);
  // The location from SetUp must survive too, so a refused restore may not copy anything before it
  // fails.
  EXPECT_EQ(Get_location(world_coords).y, 5.0f);
}

TEST_F(ShaderState, ANestedShaderSeesValuesDerivedFromTheRestoredWorldOnes) {
  coord_stack_type* frames = New_coord_stack();
  coord_stack_type* normals = New_coord_stack();
  trans_type moved = unit_trans;
  moved.origin = {0, 0, 1};
  coord_axes_type axes;
  Trans_to_axes(&axes, &moved);
  Push_coord_stack(frames, &axes);
  Push_coord_stack(normals, &unit_axes);
  Set_coord_stack_data(frames, normals, 1);
  Save_shader_state();
  Describe_sample({7, 7, 7}, x_vector, x_vector);  // the nested sample
  // This read derives an object location from the nested sample. If the restore brought back the
  // world values but kept derived ones, the next read would still give 7.
  EXPECT_EQ(Get_location(object_coords).x, 7.0f);
  Restore_shader_state();
  vector_type object = Get_location(object_coords);
  EXPECT_EQ(object.y, 5.0f);
  // Object space has its origin at world (0, 0, 1), so the restored (0, 5, 0) becomes (0, 5, -1).
  // Normals go through their own stack, which holds unit axes, and stay as they were.
  EXPECT_EQ(object.z, -1.0f);
  EXPECT_EQ(Get_normal(object_coords).y, -1.0f);
  EXPECT_EQ(Get_distance(), 5.0f);
  // The coordinate state was given both stacks, so it is reset before they are freed.
  Init_coords();
  Free_coord_stack(&frames);
  Free_coord_stack(&normals);
}

TEST_F(ShaderState, RayKindsPrintTheirNames) {
  ovtest::ExitReport report = ovtest::Run_to_exit([] {
    Write_ray_kind(shader_ray);
    Write_ray_kind(shadow_ray);
  });
  // The names run together because each is written without a separator or line end.
  EXPECT_EQ(report.output, "shader_rayshadow_ray");
}

}  // namespace
