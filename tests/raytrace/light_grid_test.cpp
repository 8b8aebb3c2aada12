// The light grid: when it is built, its cell counts, which lights reach a point, and the numbered blocks of
// relevant lights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ov_test.h"
#include "raytrace/light_grid.h"
#include "render/lights.h"
#include "render/render_state.h"

namespace {

class LightGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_lighting();
    Init_luxels();
  }
  void TearDown() override {
    Init_luxels();
    Init_lighting();
  }

  // A point light of the given range at a place.
  static light_type* Ranged_light(vector_type at, float range, light_kind_type kind = point_light_kind) {
    if (kind == spot_light_kind) {
      Make_spot_light(at, {0, 0, -1}, 1, 60, {1, 1, 1}, false);
    } else {
      Make_point_light(at, 1, {1, 1, 1}, false);
    }
    light_list->range = range;
    light_list->range_squared = range * range;
    return light_list;
  }

  // The relevant lights of a point, as Index_light numbers them.
  static std::vector<light_type*> Relevant(vector_type point) {
    Set_lighting_point(&point);
    std::vector<light_type*> lights;
    for (int n = 1; n <= Get_light_number(); n++) lights.push_back(Index_light(n));
    return lights;
  }

  // Distant lights in list order, then the others in reach, oldest first.
  static std::vector<light_type*> Expected(vector_type point) {
    std::vector<light_type*> distant, ranged;
    for (light_type* light = light_list; light; light = light->next) {
      if (light->kind == distant_light_kind) {
        distant.push_back(light);
      } else if (Light_in_range(light, &point)) {
        ranged.push_back(light);
      }
    }
    distant.insert(distant.end(), ranged.rbegin(), ranged.rend());
    return distant;
  }
};

TEST_F(LightGrid, TwoPointLightsAndASpotBuildAGridAndTwoDoNot) {
  Ranged_light({0, 0, 0}, 1);
  Ranged_light({10, 0, 0}, 1);
  Make_luxel_space();
  EXPECT_EQ(x_luxels, 0) << "no grid";
  const vector_type near_first{0.5f, 0, 0};
  Set_lighting_point(&near_first);
  EXPECT_EQ(Get_light_number(), 1);
  Ranged_light({20, 0, 0}, 1, spot_light_kind);
  Make_luxel_space();
  EXPECT_EQ(x_luxels, 16);
}

TEST_F(LightGrid, CellCountsFollowTheLongestSide) {
  light_type* first = Ranged_light({0, 0, 0}, 1);
  Ranged_light({10, 0, 0}, 1);
  light_type* last = Ranged_light({20, 0, 0}, 1);
  Make_distant_light({0, 0, 0}, {0, 0, 1}, 1, {1, 1, 1}, false);
  Make_luxel_space();
  EXPECT_EQ(x_luxels, 16);
  EXPECT_EQ(y_luxels, 2);
  EXPECT_EQ(z_luxels, 2);
  struct {
    vector_type point;
    int count;
    light_type* ranged;  // the point or spot light expected, or null
  } const cases[] = {
      {{0.5f, 0, 0}, 2, first},
      {{20, 0.5f, 0}, 2, last},
      {{1, 0, 0}, 1, nullptr},          // exactly at the range: out
      {{5, 0, 0}, 1, nullptr},          // between the lights
      {{100, 0, 0}, 1, nullptr},        // outside the grid: the distant light only
      {{-1.5f, 0, 0}, 1, nullptr},
  };
  for (const auto& c : cases) {
    Set_lighting_point(&c.point);
    ASSERT_EQ(Get_light_number(), c.count) << c.point.x << " " << c.point.y;
    EXPECT_EQ(Index_light(1)->kind, distant_light_kind) << "distant lights first";
    if (c.ranged) {
      EXPECT_EQ(Index_light(2), c.ranged);
    }
  }
}

TEST_F(LightGrid, TheSeventeenthLightStartsASecondBlock) {
  light_type* lights[17];
  for (int i = 0; i < 17; i++) {
    Make_distant_light({0, 0, 0}, {0, 0, 1}, 1, {1, 1, 1}, false);
    lights[i] = light_list;
  }
  const vector_type point{0, 0, 0};
  Set_lighting_point(&point);
  ASSERT_EQ(Get_light_number(), 17);
  EXPECT_EQ(Index_light(17), lights[0]) << "list order: the first made is last";
  EXPECT_EQ(Index_light(1), lights[16]);
  EXPECT_EQ(Index_light(0), nullptr);
  const ovtest::ExitReport beyond = ovtest::Run_to_exit([] { EXPECT_EQ(Index_light(18), nullptr); });
  EXPECT_EQ(beyond.output, "Error - id index out of range\n");
}

TEST_F(LightGrid, UnlimitedRangesBuildNoGrid) {
  const float ranges[] = {0.0f, std::numeric_limits<float>::infinity(), std::nanf("")};
  for (float range : ranges) {
    Init_lighting();
    Ranged_light({0, 0, 0}, range);
    Ranged_light({10, 0, 0}, range);
    Ranged_light({20, 0, 0}, range);
    Make_luxel_space();
    EXPECT_EQ(x_luxels, 0) << range;
    const vector_type point{5, 0, 0};
    Set_lighting_point(&point);
    EXPECT_EQ(Get_light_number(), range > 0 ? 3 : 0) << "every light tested: " << range;
  }
}

// Many lights of wide range: the grid's memory stays near that of the lights themselves, and a point still
// gets the distant lights in list order, then the point and spot lights that reach it, oldest first, as the
// grid's cells have always listed them.
TEST_F(LightGrid, WideLightsCostNoMemoryPerCell) {
  // 1,000 lights of range 100 along 0 <= x < 100: each covers about 70% of the 17 x 12 x 12 cells, which
  // records of 16 bytes per light and cell made 28 MB; 100,000 lights over every cell would make 8 GB.
  constexpr int kLights = 1000;
  for (int i = 0; i < kLights; i++) Ranged_light({i * 0.1f, (i % 7) * 0.5f, (i % 5) * 0.5f}, 100);
  Make_distant_light({0, 0, 0}, {0, 0, 1}, 1, {1, 1, 1}, false);
  const size_t before = ovtest::Heap_in_use();
  Make_luxel_space();
  const size_t grown = ovtest::Heap_in_use() - before;
  EXPECT_EQ(x_luxels, 16);
  EXPECT_LT(grown, size_t(1) << 20) << "bytes for the grid of " << kLights << " lights";
  const vector_type points[] = {{50, 1, 1}, {-60, 0, 0}, {150, 20, -30}, {199, 0, 0}, {-99.5f, 0, 0},
                                {40, 99, 0}, {500, 0, 0}};
  for (const vector_type& point : points) {
    const std::vector<light_type*> expected = Expected(point);
    EXPECT_EQ(Relevant(point), expected) << point.x << " " << point.y << " " << point.z;
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(LightGrid, SmallAndWideLightsTogetherKeepTheirOrder) {
  // Small lights in a row, with wide ones between them in the list.
  for (int i = 0; i < 3000; i++) {
    if (i % 300 == 0) Ranged_light({float(i % 1000), 0, 0}, 400);
    Ranged_light({float(i % 1000), float(i % 3), 0}, 2.5f);
  }
  Make_luxel_space();
  const vector_type points[] = {{0.5f, 0, 0}, {500.2f, 1, 0}, {999, 2, 0}, {250, 0.5f, 1}, {-300, 0, 0}};
  for (const vector_type& point : points) {
    const std::vector<light_type*> expected = Expected(point);
    EXPECT_EQ(Relevant(point), expected) << point.x << " " << point.y << " " << point.z;
    EXPECT_FALSE(expected.empty());
  }
}

}  // namespace
