// Lights and materials: a light's numbers from its colour and brightness, its direction, distance and
// intensity at a point through the caches, the spot cone, the dark light, and material references.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "ref_counts.h"

namespace {

// The tests share global state: the light list, its counters and the least ray weight, so each one
// starts from an emptied list and a weight of 0.01. A Make call puts its light at the head of
// light_list, where the tests pick it up. The getters then work out direction, distance and
// intensity for a point and keep them in the light, so Reset_light_info has to come before a
// question about another point.
class Lights : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_lighting();
    Set_min_ray_weight(0.01f);
  }
  void TearDown() override { Init_lighting(); }

  // The square is held in a global of its own, so both must change together: 0.01 goes with
  // 0.0001.
  static void Set_min_ray_weight(float weight) {
    min_ray_weight = weight;
    min_ray_weight_squared = weight * weight;
  }
};

constexpr color_type kWhite{1, 1, 1};
constexpr vector_type kOrigin{0, 0, 0};
// The length of the white colour (1, 1, 1). A light's colour is made unit length, so white becomes
// 1/√3 per channel and its brightness grows by √3.
const float kRoot3 = std::sqrt(3.0f);

TEST_F(Lights, PointLightNumbers) {
  Make_point_light(kOrigin, 2, kWhite, true);
  light_type* light = light_list;
  EXPECT_NEAR(light->color.red, 1 / kRoot3, 1e-6f);
  EXPECT_NEAR(light->brightness, 2 * kRoot3, 1e-5f);
  // The intensity takes the brightness squared: (2√3)² = 12, times the channel 1/√3, is about
  // 6.93. At distance 2 it falls to a quarter, 3/√3 or about 1.73.
  EXPECT_NEAR(light->intensity.green, 12 / kRoot3, 1e-5f);
  vector_type at{0, 2, 0};
  EXPECT_NEAR(Get_light_intensity(light, &at).blue, 3 / kRoot3, 1e-5f);
  EXPECT_EQ(Get_light_direction(light, &at), (vector_type{0, -1, 0}));
  EXPECT_FLOAT_EQ(Get_light_distance(light, &at), 2);
  EXPECT_TRUE(Get_light_shadows(light));
  EXPECT_FALSE(Get_light_shadows(nullptr));
  EXPECT_EQ(number_of_point_lights, 1);

  Reset_light_info(light);
  // At distance 0 there is no 1/d² and no direction, so white and the zero vector are expected.
  EXPECT_EQ(Get_light_intensity(light, &kOrigin), (color_type{1, 1, 1})) << "at its own location";
  EXPECT_EQ(Get_light_direction(light, &kOrigin), kOrigin);
}

TEST_F(Lights, RangeFollowsTheLightestRay) {
  Make_point_light(kOrigin, 1, kWhite, false);
  // The squared range is the brightness over the least weight: √3 / 0.01 is about 173.2, a range
  // of about 13.2.
  EXPECT_NEAR(light_list->range_squared, kRoot3 / 0.01f, 1e-2f);
  EXPECT_NEAR(light_list->range, std::sqrt(kRoot3 / 0.01f), 1e-3f);
  // With weight 0 no distance is too far, so the range must be infinite. The spot light made next
  // is now the head of the list.
  Set_min_ray_weight(0);
  Make_spot_light(kOrigin, {0, 0, 1}, 1, 60, kWhite, false);
  EXPECT_TRUE(std::isinf(light_list->range));
  EXPECT_TRUE(std::isinf(light_list->range_squared));
}

TEST_F(Lights, DistantLightIsFarAndEven) {
  Make_distant_light(kOrigin, {0, 0, 5}, 2, kWhite, false);
  light_type* light = light_list;
  EXPECT_EQ(light->direction, (vector_type{0, 0, 1}));
  // A large finite number serves as both range and distance, wherever the point lies.
  EXPECT_EQ(light->range, 1e38f);
  vector_type here{1, 2, 3}, there{-50, 7, 9};
  EXPECT_EQ(Get_light_distance(light, &here), 1e38f);
  color_type near_intensity = Get_light_intensity(light, &here);
  // Without this reset the second intensity would come from the cache and prove nothing about
  // evenness.
  Reset_light_info(light);
  EXPECT_EQ(Get_light_intensity(light, &there), near_intensity);
  // A distant light's brightness is not squared: 1/√3 times 2√3 is 2.
  EXPECT_NEAR(near_intensity.red, 2, 1e-5f);
}

TEST_F(Lights, EachPointIsComputedOnceUntilReset) {
  Make_point_light(kOrigin, 1, kWhite, false);
  light_type* light = light_list;
  vector_type first{0, 0, 1}, second{0, 0, 4};
  float at_first = Get_light_distance(light, &first);
  // The cache does not compare points: the second point is 4 away, yet the answer is still the
  // first point's 1.
  EXPECT_EQ(Get_light_distance(light, &second), at_first) << "cached";
  color_type intensity = Get_light_intensity(light, &second);
  EXPECT_NEAR(intensity.red, light->intensity.red, 1e-6f) << "the cached distance 1";
  Reset_light_info(light);
  EXPECT_FLOAT_EQ(Get_light_distance(light, &second), 4);
}

// A spot light of 90° shining down -z: full on its axis, fading toward 45°, black outside.
TEST_F(Lights, SpotConeInsideOnAndOutside) {
  // The aim has length 3 and only its direction counts; the 90 degrees are the full cone, so the
  // edge is 45 degrees off the axis.
  Make_spot_light({0, 0, 0}, {0, 0, -3}, 1, 90, kWhite, false);
  light_type* light = light_list;
  struct cone_case {
    vector_type point;
    float fraction;  // of the intensity over d²
  };
  float k = std::cos(45 * 3.14159265f / 180);
  float c30 = std::cos(30 * 3.14159265f / 180);
  // The second point is 30 degrees off the axis: (0.866 - 0.707) / (1 - 0.707) is about 0.54 of
  // the full light. The third lies on the edge, the fourth outside it and the last behind the
  // light.
  for (const cone_case& c : {cone_case{{0, 0, -2}, 1}, cone_case{{std::tan(30 * 3.14159265f / 180) * 2, 0, -2},
                                                                   (c30 - k) / (1 - k)},
                             cone_case{{2, 0, -2}, 0}, cone_case{{3, 0, -1}, 0}, cone_case{{0, 0, 2}, 0}}) {
    Reset_light_info(light);
    float d = Vector_length(c.point);
    color_type got = Get_light_intensity(light, &c.point);
    EXPECT_NEAR(got.red, light->intensity.red * c.fraction / (d * d), 1e-4f) << c.point.x << "," << c.point.z;
  }
  Reset_light_info(light);
  EXPECT_EQ(Get_light_intensity(light, &kOrigin), (color_type{1, 1, 1}));
}

TEST_F(Lights, BlackLightIsDark) {
  // Black has length 0, so neither scaling to unit length nor a range of 0 / 0 at weight 0 may let
  // a NaN through.
  for (float weight : {0.01f, 0.0f}) {
    Set_min_ray_weight(weight);
    Make_point_light(kOrigin, 3, {0, 0, 0}, false);
    light_type* light = light_list;
    EXPECT_EQ(light->brightness, 0);
    EXPECT_EQ(light->range, 0);
    EXPECT_EQ(light->range_squared, 0);
    vector_type at{1, 0, 0};
    EXPECT_EQ(Get_light_intensity(light, &at), (color_type{0, 0, 0}));
  }
}

TEST_F(Lights, FreeLightsEmptiesTheListAndRecyclesRecords) {
  Make_point_light(kOrigin, 1, kWhite, false);
  Make_distant_light(kOrigin, {1, 0, 0}, 1, kWhite, false);
  EXPECT_EQ(Get_num_lights(), 2);
  EXPECT_EQ(number_of_lights, 2);
  // Clears the flag first, so that finding it set afterwards shows that Free_lights set it.
  Unmark_lightlist_dirty();
  light_type* old[] = {light_list, light_list->next};
  Free_lights();
  EXPECT_TRUE(Is_lightlist_dirty());
  EXPECT_EQ(Get_num_lights(), 0);
  EXPECT_EQ(number_of_lights + number_of_distant_lights + number_of_point_lights, 0);
  Make_point_light(kOrigin, 1, kWhite, false);
  // Either record will do, as the order of reuse is left open. Its cache must start invalid, or
  // the new light would answer with an old light's distance.
  EXPECT_TRUE(light_list == old[0] || light_list == old[1]) << "taken from the free list";
  EXPECT_FALSE(light_list->distance_valid);
}

TEST(Materials, ReferencesAndTheTexture) {
  Init_materials();
  z_texture_type texture;
  material_type* m = New_material({1, 1, 1}, {}, 8, {}, {}, {}, {}, &texture, false);
  EXPECT_EQ(References(texture), 2) << "its own and the material's";
  material_type* second = m;
  // Copying the pointer counts nothing, so the second holder is added by hand.
  second->references++;
  Free_material(m);
  EXPECT_EQ(m, nullptr) << "the caller's pointer goes, the material stays";
  EXPECT_EQ(second->references, 1);
  // The material holds one reference to the texture however many holders it has itself, and gives
  // it back only when the last of them goes.
  EXPECT_EQ(References(texture), 2);
  Free_material(second);
  EXPECT_EQ(References(texture), 1);
  material_type* again = New_material({}, {}, 0, {}, {}, {}, {}, nullptr, true);
  EXPECT_EQ(again->references, 1);
  EXPECT_EQ(again->texture, nullptr);
  Free_material(again);
  Init_materials();
}

}  // namespace
