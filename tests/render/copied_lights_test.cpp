// The frame's lights copied from the scene: in the order of a depth-first walk of the members, each placed by
// the objects that hold it, also through objects nested far deeper than the call stack would allow a level each.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/transform.h"
#include "render/lights.h"
#include "render/picture_driver.h"
#include "render/scene_objects.h"

namespace {

trans_type Move(vector_type by) { return {by, x_vector, y_vector, z_vector}; }

// The locations of the light list, oldest first.
std::vector<vector_type> Copied_locations() {
  std::vector<vector_type> locations;
  for (const light_type* light = light_list; light; light = light->next) locations.push_back(light->location);
  return {locations.rbegin(), locations.rend()};
}

class CopiedLights : public ::testing::Test {
 protected:
  void SetUp() override { Init_lighting(); }
  void TearDown() override { Free_lights(); }

  // A point light at a place in its list.
  static object_inst_type Light(vector_type at) {
    object_inst_type light{};
    light.kind = point_light;
    light.trans = Move(at);
    return light;
  }

  // An instance of a declaration.
  static object_inst_type Placed(object_decl_type* decl, vector_type by) {
    object_inst_type placed{};
    placed.kind = complex_object;
    placed.decl = decl;
    placed.trans = Move(by);
    return placed;
  }

  static void Link(std::vector<object_inst_type*> list) {
    for (size_t i = 0; i + 1 < list.size(); i++) list[i]->next = list[i + 1];
  }
};

// scene: light 1, A moved by (10, 0, 0), an object without lights, an instance without a declaration, light 5;
// A: light 2, B moved by (0, 10, 0), light 4; B: light 3.
TEST_F(CopiedLights, LightsComeInTheOrderOfADepthFirstWalk) {
  object_decl_type a{}, b{}, dark{};
  a.has_lights = b.has_lights = true;
  object_inst_type light3 = Light({3, 0, 0});
  b.first = &light3;
  object_inst_type light2 = Light({2, 0, 0}), in_a = Placed(&b, {0, 10, 0}), light4 = Light({4, 0, 0});
  Link({&light2, &in_a, &light4});
  a.first = &light2;
  object_inst_type hidden = Light({99, 0, 0});
  dark.first = &hidden;  // has_lights is off: not entered
  object_inst_type light1 = Light({1, 0, 0}), in_scene = Placed(&a, {10, 0, 0}), unlit = Placed(&dark, {0, 0, 0}),
                   empty = Placed(nullptr, {0, 0, 0}), light5 = Light({5, 0, 0});
  Link({&light1, &in_scene, &unlit, &empty, &light5});
  Copy_lights(&light1, Move({0, 0, 100}));
  EXPECT_EQ(Copied_locations(), (std::vector<vector_type>{
                                    {1, 0, 100}, {12, 0, 100}, {13, 10, 100}, {14, 0, 100}, {5, 0, 100}}));
}

// A chain of 100,000 objects, each moved by 1/64 along x from the one holding it, with a light innermost and a
// light after the nested object at every 10,000th level.
TEST_F(CopiedLights, ObjectsNestedAHundredThousandDeepAreWalked) {
  constexpr int kDepth = 100000, kEvery = 10000;
  constexpr float kStep = 1.0f / 64;  // sums of it are exact
  std::vector<object_decl_type> decls(kDepth);
  std::vector<object_inst_type> placed(kDepth), lights(kDepth / kEvery + 1);
  for (int level = 0; level < kDepth; level++) {
    decls[level].has_lights = true;
    placed[level] = Placed(&decls[level], {kStep, 0, 0});
    if (level > 0) decls[level - 1].first = &placed[level];
    if (level % kEvery == 0) {
      lights[level / kEvery] = Light({0, float(level), 0});
      placed[level].next = &lights[level / kEvery];
    }
  }
  lights.back() = Light({0, -1, 0});
  decls.back().first = &lights.back();
  Copy_lights(&placed[0], unit_trans);
  std::vector<vector_type> expected{{kDepth * kStep, -1, 0}};
  for (int level = kDepth - kEvery; level >= 0; level -= kEvery) expected.push_back({level * kStep, float(level), 0});
  EXPECT_EQ(Copied_locations(), expected);
}

}  // namespace
