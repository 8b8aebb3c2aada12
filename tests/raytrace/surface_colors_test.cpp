// Shader evaluation and illumination: the built-in models' terms, fog, shadow rays that miss, the shadow
// cache, and the shadows switches.
#include "raytrace/surface_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "raytrace/illumination.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/shader_state.h"
#include "raytrace/traverse.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"

namespace {

// The point lies 2 from the eye, which SetUp puts at the origin, so the view direction is
// y_vector, at right angles to kUp, and the fog distance is 2.
constexpr vector_type kPoint{0.0f, 2.0f, 0.0f};
constexpr vector_type kUp = z_vector;  // the sample's normal
constexpr vector_type kDown = neg_z_vector;
// Channels that differ show up a swap, and all three are exact in binary, so a product with 1 can
// be compared with EXPECT_EQ.
constexpr color_type kColor{0.25f, 0.5f, 0.75f};

// The evaluators under test read global render state: lights, switches and the described sample. A
// test sets its lights and colours first, then the sample or lighting point, and evaluates last.
class SurfaceColors : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_state_vars();
    Init_lighting();
    Init_coords();
    Init_shading();
    eye_point = zero_vector;
    Set_color_attributes(&attributes_, kColor);
  }
  // Lights are global and would outlive the fixture. The material exists only in tests that called
  // Use_material.
  void TearDown() override {
    Free_lights();
    if (material_) Free_material(material_);
    rendering = false;
  }

  // A distant white light shining straight down on the sample with intensity exactly 1 (the light list
  // keeps a white light's colour normalised, which rounds its product with the brightness).
  static void Light_overhead(bool casts_shadows) {
    Make_distant_light(zero_vector, z_vector, 1.0f, white_color, casts_shadows);
    // Writes to the head of the list, so the list must be empty before the call for this to be the
    // new light.
    light_list->intensity = white_color;
  }

  // Describes the sample at kPoint, facing up, seen from the eye, as the z-buffer pipeline does.
  static void Describe_sample() {
    vector_type point = kPoint, normal = kUp, direction = Normalize(kPoint - eye_point);
    Inval_coords();
    Set_location(&point, world_coords);
    Set_normal(&normal, world_coords);
    Set_direction(&direction, world_coords);
    Set_distance(Vector_length(kPoint - eye_point));
    // Setting the lighting point, even to the same coordinates, makes the next evaluation trace
    // its shadow rays afresh.
    Set_lighting_point(&point);
  }

  // The fast evaluators take point, normal and direction as arguments, so only the lighting point
  // is set beforehand. The Eval_ functions are passed null for these and rely on Describe_sample.
  color_type Fast_lambertian(vector_type normal) {
    vector_type direction = y_vector;
    Set_lighting_point(&kPoint);
    return Fast_eval_lambertian_color(&kPoint, &normal, &direction, &attributes_, nullptr);
  }

  // Call it at most once in a test, since TearDown frees only the last material. Specular is white
  // in every one, so a test without highlights passes power 0.
  void Use_material(color_type diffuse, float power, color_type ambient, color_type emissive, color_type reflective,
                    color_type transmissive) {
    material_ = New_material(diffuse, white_color, power, ambient, emissive, reflective, transmissive, nullptr, false);
    Set_material_attributes(&attributes_, material_);
  }

  // The ray searches since the last Count_traces_from_here.
  int Shadow_traces() const { return int(Ray_search_number() - searches_before_); }
  // Call it just before the evaluation to be measured: the difference counts every ray search,
  // whatever its kind.
  void Count_traces_from_here() { searches_before_ = Ray_search_number(); }

  object_attributes_type attributes_;
  material_type* material_ = nullptr;
  uint32_t searches_before_ = 0;  // Ray_search_number when counting began
};

// For expected values worked out here in floats, whose rounding may differ from the evaluator's.
// Results that must be exact use EXPECT_EQ instead.
void Expect_color(color_type actual, color_type expected) {
  EXPECT_NEAR(actual.red, expected.red, 1e-6);
  EXPECT_NEAR(actual.green, expected.green, 1e-6);
  EXPECT_NEAR(actual.blue, expected.blue, 1e-6);
}

TEST_F(SurfaceColors, AHeadOnLightOfIntensityOneWithoutAmbientGivesExactlyTheColour) {
  Light_overhead(false);
  EXPECT_EQ(Fast_lambertian(kUp), kColor);
  Describe_sample();
  EXPECT_EQ(Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr), kColor);
  EXPECT_EQ(Eval_surface_color(nullptr, nullptr, nullptr, &attributes_, nullptr), kColor);
}

// With the normal up, red is 0.25 * (0.7071 + 0.1), about 0.202. With it down the cosine is
// negative and must count as 0, not darken the ambient term, which leaves 0.025.
TEST_F(SurfaceColors, LambertTakesTheCosineAddsAmbientAndIgnoresLightsBehind) {
  Make_distant_light(zero_vector, {0.0f, 1.0f, 1.0f}, 1.0f, white_color, false);  // 45 degrees off the normal
  ambient_color = {0.1f, 0.2f, 0.3f};
  float c = std::sqrt(0.5f);
  Expect_color(Fast_lambertian(kUp), {kColor.red * (c + 0.1f), kColor.green * (c + 0.2f), kColor.blue * (c + 0.3f)});
  Expect_color(Fast_lambertian(kDown), {kColor.red * 0.1f, kColor.green * 0.2f, kColor.blue * 0.3f});
}

// In red the reflected, refracted, ambient and emissive terms are 0.1 + 0.05 + 0.05 + 0.01 = 0.21.
// The light has full intensity, so a diffuse or specular term that slipped in would show.
TEST_F(SurfaceColors, BlackDiffuseAndPowerZeroLeaveAmbientEmissiveReflectedAndRefractedTerms) {
  Light_overhead(false);
  rendering = true;
  ambient_color = {0.5f, 0.5f, 0.5f};
  background_color = {0.2f, 0.4f, 0.6f};
  color_type ambient{0.1f, 0.2f, 0.3f}, emissive{0.01f, 0.02f, 0.03f}, reflective{0.5f, 0.5f, 0.5f},
      transmissive{0.25f, 0.25f, 0.25f};
  Use_material(black_color, 0.0f, ambient, emissive, reflective, transmissive);
  Describe_sample();
  // Nothing is traced: each secondary ray shows the background times its factor.
  color_type expected{0.5f * 0.2f + 0.25f * 0.2f + 0.1f * 0.5f + 0.01f, 0.5f * 0.4f + 0.25f * 0.4f + 0.2f * 0.5f + 0.02f,
                      0.5f * 0.6f + 0.25f * 0.6f + 0.3f * 0.5f + 0.03f};
  Expect_color(Eval_material_color(nullptr, nullptr, nullptr, &attributes_, nullptr), expected);
  // Each state saved for a secondary ray has been restored.
  EXPECT_EQ(Shader_states_saved(), 0);
}

// Red is 0.5 diffuse, 0.5 * 0.2 reflected background and 0.1 * 0.5 ambient, 0.65 in all. Emissive
// is white, so adding it would push each channel above 1.
TEST_F(SurfaceColors, TheFastMaterialTakesTheBackgroundForReflectionAndHasNoEmissiveTerm) {
  Light_overhead(false);
  ambient_color = {0.5f, 0.5f, 0.5f};
  background_color = {0.2f, 0.4f, 0.6f};
  Use_material({0.5f, 0.5f, 0.5f}, 0.0f, {0.1f, 0.1f, 0.1f}, white_color, {0.5f, 0.5f, 0.5f}, white_color);
  material_->specular = black_color;
  vector_type direction = y_vector;
  Set_lighting_point(&kPoint);
  color_type c = Fast_eval_material_color(&kPoint, &kUp, &direction, &attributes_, nullptr);
  Expect_color(c, {0.5f + 0.1f + 0.05f, 0.5f + 0.2f + 0.05f, 0.5f + 0.3f + 0.05f});
}

// The first view ray mirrors to (0, 0.707, 0.707), the light's own direction, so the power of 8
// leaves 1 and only the cosine 0.707 remains. In the second the mirror term is 0.707 squared, 0.5,
// which gives about 0.354.
TEST_F(SurfaceColors, SpecularPeaksAlongTheMirrorDirection) {
  Make_distant_light(zero_vector, {0.0f, 1.0f, 1.0f}, 1.0f, white_color, false);  // 45 degrees, ahead
  vector_type direction = Normalize({0.0f, 1.0f, -1.0f});  // the view ray mirrors onto the light
  Set_lighting_point(&kPoint);
  color_type s = Fast_specular_illumination(&kPoint, &kUp, &direction, 8.0f);
  float d = std::sqrt(0.5f);  // the cosine at the normal; the mirror term is 1
  Expect_color(s, {d, d, d});
  direction = y_vector;  // a grazing view: the mirror is the view itself, at 45 degrees from the light
  Set_lighting_point(&kPoint);
  s = Fast_specular_illumination(&kPoint, &kUp, &direction, 2.0f);
  Expect_color(s, {d * 0.5f, d * 0.5f, d * 0.5f});
}

TEST_F(SurfaceColors, FogZeroLeavesTheColourAndFogMovesItTowardTheBackground) {
  Light_overhead(false);
  Describe_sample();
  // Set before the check without fog, so that any trace of fog would lighten the colour there.
  background_color = white_color;
  EXPECT_EQ(Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr), kColor);
  fog_factor = 2.0f;  // the distance from the eye is 2: f = 1/e
  float f = 1.0f / std::exp(1.0f);
  // With f about 0.368, red becomes 0.25 * 0.368 + 0.632, about 0.724.
  Expect_color(Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr),
               {kColor.red * f + (1 - f), kColor.green * f + (1 - f), kColor.blue * f + (1 - f)});
}

// The scene is empty, so the shadow ray is traced but blocked by nothing. Afterwards the ray kind
// and the saved states must be as before, and a null light gives black.
TEST_F(SurfaceColors, AShadowRayThatHitsNothingGivesExactlyTheIntensity) {
  Make_point_light({0.0f, 2.0f, 2.0f}, 1.0f, {0.0f, 0.6f, 0.8f}, true);  // 2 above the point
  Describe_sample();
  light_type* light = Index_light(1);
  color_type intensity = Get_light_intensity(light, &kPoint);
  EXPECT_EQ(Get_shadow_light_intensity(light, kPoint), intensity);
  EXPECT_EQ(ray_kind, shader_ray);
  EXPECT_EQ(Shader_states_saved(), 0);
  EXPECT_EQ(Get_shadow_light_intensity(nullptr, kPoint), black_color);
}

// The second evaluation reuses the first one's shadow result. Describing the sample again drops it
// although the coordinates are equal, so the count goes from 1 to 2.
TEST_F(SurfaceColors, TheSamePointShadedTwiceTracesOnceAndANewPointTracesAgain) {
  Light_overhead(true);
  shadows = true;
  Describe_sample();
  Count_traces_from_here();
  Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr);
  Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr);
  EXPECT_EQ(Shadow_traces(), 1);
  Describe_sample();  // the lighting point set again
  Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr);
  EXPECT_EQ(Shadow_traces(), 2);
}

// The picture's switch off means no trace even where the attribute asks for shadows. With it on,
// an attribute that was set decides, and a light that casts none is not traced.
TEST_F(SurfaceColors, ShadowsFollowTheAttributeWhenSetAndThePictureOtherwise) {
  struct Case {
    bool picture, set, attribute, light;
    int traces;
  } cases[] = {{false, false, false, true, 0}, {true, false, false, true, 1}, {true, true, false, true, 0},
               {true, true, true, true, 1},    {false, true, true, true, 0},  {true, false, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << c.set << c.attribute << c.light);
    // Without this the lights of earlier cases would add up and the colour would exceed kColor.
    Free_lights();
    Light_overhead(c.light);
    shadows = c.picture;
    // A copy, so that a shadow attribute set in one case does not carry over to the next.
    object_attributes_type a = attributes_;
    if (c.set) Set_shadow_attributes(&a, c.attribute);
    Describe_sample();
    Count_traces_from_here();
    EXPECT_EQ(Eval_lambertian_color(nullptr, nullptr, nullptr, &a, nullptr), kColor);
    EXPECT_EQ(Shadow_traces(), c.traces);
  }
}

TEST_F(SurfaceColors, ABuiltInSurfaceHitByAShadowRayIsBlack) {
  ray_kind = shadow_ray;
  Describe_sample();
  EXPECT_EQ(Eval_lambertian_color(nullptr, nullptr, nullptr, &attributes_, nullptr), black_color);
  // White diffuse, ambient and emissive would each show if the material were evaluated for a
  // shadow ray.
  Use_material(white_color, 0.0f, white_color, white_color, black_color, black_color);
  EXPECT_EQ(Eval_material_color(nullptr, nullptr, nullptr, &attributes_, nullptr), black_color);
}

}  // namespace
