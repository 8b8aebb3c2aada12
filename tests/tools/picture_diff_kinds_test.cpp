// The scene kinds of the seeds from 3000 on: colour scenes that the comparison compares, flat groups small and
// large on the screen, shared edges on the rays of pixel centres, far objects and near objects before far walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../program/asm_test_support.h"
#include "accepted_differences.h"
#include "scene_census.h"
#include "scene_generator.h"
#include "scene_text.h"

namespace {

using namespace picture_diff;

constexpr uint32_t kFirstSeed = 3000, kSeeds = 600;

// Where a world point lands on the picture, in pixels from its top left corner (pixel h covers h to h + 1).
struct camera_type {
  vector_type eye, forward, right, up;
  double focal, width, height;

  explicit camera_type(const picture_type& p) : eye(p.eye), width(p.width), height(p.height) {
    forward = p.lookat - p.eye;
    NormalizeInPlace(&forward);
    right = Cross_product(forward, {0, 0, 1});
    NormalizeInPlace(&right);
    up = Cross_product(right, forward);
    focal = std::hypot(width, height) * 0.5 / std::tan(p.field_of_view * M_PI / 360);
  }
  double Depth(vector_type point) const { return Dot_product(point - eye, forward); }
  double H(vector_type point) const { return width / 2 + focal * Dot_product(point - eye, right) / Depth(point); }
  double V(vector_type point) const { return height / 2 - focal * Dot_product(point - eye, up) / Depth(point); }
};

bool Is_unit(const trans_type& t) {
  return t.origin == unit_trans.origin && t.x_axis == unit_trans.x_axis && t.y_axis == unit_trans.y_axis &&
         t.z_axis == unit_trans.z_axis;
}

// The groups whose members are all primitives placed by the group's frame alone (the sets that the generator
// hangs whole) with their frames in the world.
void Sets(const node_type& group, const trans_type& frame, std::vector<std::pair<const node_type*, trans_type>>* sets) {
  for (const node_type& member : group.members) {
    if (member.kind != group_node) continue;
    trans_type inner = member.trans;
    Transform_trans(&inner, &frame);
    bool whole = true;
    for (const node_type& m : member.members) whole &= m.kind == shape_node && Is_unit(m.trans);
    if (whole) sets->push_back({&member, inner});
    else Sets(member, inner, sets);
  }
}

TEST(PictureDiffKinds, SeedsFromThreeThousandMakeEveryKindAndLargePictures) {
  std::set<int> kinds;
  int large = 0;
  for (uint32_t seed = 0; seed < kFirstSeed; seed += 97) EXPECT_EQ(Generate_scene(seed).kind, mixed_scene) << seed;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    kinds.insert(scene.kind);
    large += scene.picture.width >= 511;
  }
  EXPECT_EQ(kinds.size(), size_t(scene_kinds));
  EXPECT_GT(large, int(kSeeds) / 20);
}

TEST(PictureDiffKinds, EveryKindsProgramTextReads) {
  std::set<int> read;
  for (uint32_t seed = kFirstSeed; read.size() < size_t(scene_kinds) && seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    if (!read.insert(scene.kind).second) continue;
    for (int facets : {scene.picture.facets, 0}) {
      std::string text = Scene_text(scene, facets);
      ovtest::ExitReport report = ovtest::Run_to_exit([&text] { asmtest::Assemble_text(text); });
      EXPECT_EQ(report.status, INT_MIN) << "seed " << seed << " facets " << facets;
    }
  }
  EXPECT_EQ(read.size(), size_t(scene_kinds));
}

// A colour scene is made for a colour comparison that the comparison makes: at least one applies and no row
// excuses it whole. They are about a quarter of the shaded pictures, and are lit by every kind of light and
// shadowed.
TEST(PictureDiffKinds, AQuarterOfTheShadedPicturesAreColourScenesThatTheComparisonCompares) {
  int shaded = 0, colored = 0, shadowed = 0;
  std::set<int> lights;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    shaded += scene.picture.render_mode == shaded_mode;
    if (scene.kind != color_scene) continue;
    colored++;
    census_type census = Census(scene);
    for (int k = 0; k < light_kinds; k++)
      if (census.light_kind[k]) lights.insert(k);
    shadowed += scene.picture.shadows && census.shadow_light;
    bool compared = false;
    for (comparison_type c : {ogl_colors, traced_colors})
      compared |= Comparison_applies(scene, c) && !Accepted_difference(scene, c, whole_comparison);
    EXPECT_TRUE(compared) << "seed " << seed;
  }
  EXPECT_GT(colored, shaded / 5);
  EXPECT_LT(colored, shaded / 3);
  EXPECT_EQ(lights.size(), size_t(light_kinds));
  EXPECT_GT(shadowed, colored / 8);
}

// Every set of shared edges has its origin, where its edges meet, on the ray of a pixel's centre, and most of
// them are drawn at odd sizes, where the view's axis passes through one.
TEST(PictureDiffKinds, SharedEdgesMeetOnTheRaysOfPixelCentres) {
  int scenes = 0, odd = 0;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    if (scene.kind != shared_edge_scene) continue;
    scenes++;
    bool odd_size = scene.picture.width % 2 && scene.picture.height % 2;
    odd += odd_size;
    if (!odd_size) continue;
    camera_type camera(scene.picture);
    std::vector<std::pair<const node_type*, trans_type>> sets;
    Sets(scene.root, unit_trans, &sets);
    EXPECT_FALSE(sets.empty()) << seed;
    for (const auto& set : sets) {
      double h = camera.H(set.second.origin), v = camera.V(set.second.origin);
      EXPECT_NEAR(h - std::floor(h), 0.5, 1e-3) << seed;
      EXPECT_NEAR(v - std::floor(v), 0.5, 1e-3) << seed;
    }
  }
  EXPECT_GT(scenes, 0);
  EXPECT_GT(odd, scenes * 2 / 3);
}

// Flat groups a few pixels across and others wider than the picture, each with its members in one plane of
// its group.
TEST(PictureDiffKinds, FlatGroupsAreSmallAndLargeOnTheScreen) {
  int small = 0, wide = 0;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    if (scene.kind != flat_group_scene) continue;
    camera_type camera(scene.picture);
    std::vector<std::pair<const node_type*, trans_type>> sets;
    Sets(scene.root, unit_trans, &sets);
    for (const auto& [group, frame] : sets) {
      // The frame's longest axis seen at its origin's depth: about half the group's width.
      double axis = std::max({Vector_length(frame.x_axis), Vector_length(frame.y_axis), Vector_length(frame.z_axis)});
      double pixels = 2 * axis * camera.focal / camera.Depth(frame.origin);
      small += pixels < 40;
      wide += pixels > scene.picture.width;
      std::set<int> flat_axes = {0, 1, 2};
      for (const node_type& member : group->members) {
        const std::vector<argument_type>& a = member.shape.arguments;
        bool round = member.shape.kind == disk_shape || member.shape.kind == ring_shape;
        for (size_t n = 0; n < (round ? 1 : a.size()); n++)  // a disk's or ring's centre, not its normal
          if (a[n].kind == argument_type::vector || a[n].kind == argument_type::vector_array)
            for (size_t i = 0; i < a[n].numbers.size(); i++)
              if (a[n].numbers[i] != 0) flat_axes.erase(int(i % 3));
      }
      EXPECT_EQ(flat_axes.size(), 1u) << seed;
    }
  }
  EXPECT_GT(small, 10);
  EXPECT_GT(wide, 10);
}

// Far objects lie a thousand sizes and more from the eye, and near objects two hundred times nearer than the
// wall behind them.
TEST(PictureDiffKinds, FarObjectsAndNearObjectsBeforeFarWalls) {
  int far = 0, near = 0;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; seed++) {
    scene_type scene = Generate_scene(seed);
    const picture_type& p = scene.picture;
    double reach = Vector_length(p.lookat - p.eye);
    if (scene.kind == far_scene) {
      far++;
      EXPECT_GT(reach, 1000 * 0.35) << seed;
      EXPECT_LT(p.field_of_view, 1) << seed;
    }
    if (scene.kind == near_far_scene) {
      near++;
      EXPECT_GE(reach, 200) << seed;
    }
  }
  EXPECT_GT(far, 0);
  EXPECT_GT(near, 0);
}

}  // namespace
