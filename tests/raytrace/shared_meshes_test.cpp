// Curved primitives seen in a mirror are traced through their facets. When the facet count changes and
// changes back within a run, the facets a mirror sees must be those of the current tessellation, whether the
// picture between built ray structures or not, for a whole sphere (one mesh shared by all) or a partial one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ray_picture.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/traverse.h"
#include "render/attributes.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

class SharedMeshes : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
    Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  }

  // A sphere above a mirror plane; a partial one keeps its lower half. Another whole sphere, off to the
  // side in an object of its own, shares its mesh with the first when that is whole.
  static void Build_scene(bool whole, bool second_object) {
    Begin_object_group(1);
    object_decl_type* scene = New_object();
    if (second_object) {
      object_decl_type* side = New_object();
      Inst_geom_prim(Init_sphere({3, 0, 1.5f}, 1, 0, 360, -90, 90));
      End_object();
      Inst_geom_object(side, unit_trans);
    }
    Inst_geom_prim(Init_sphere({0, 0, 1.5f}, 1, 0, whole ? 360 : 300, -90, whole ? 90 : 60));
    Inst_geom_prim(Init_plane({0, 0, 0}, {0, 0, 1}));
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
  }

  std::vector<uint32_t> Draw() {
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    return Window_pixels();
  }

  // The distance from the mirror, straight up at (0.25, 0.1), to the sphere's facets.
  static float Reflected_distance() {
    hierarchical_object_type mirror, seen;
    Init_hierarchical_obj(&mirror);
    Init_hierarchical_obj(&seen);
    const vector_type below{0.25f, 0.1f, -5};
    if (std::fabs(Primary_ray_intersection({below, z_vector}, 1e-6f, kMissDistance, &mirror) - 5) > 1e-5f)
      return -1;
    const ray_type reflected{{0.25f, 0.1f, 0}, z_vector};
    const float t = Secondary_ray_intersection(reflected, 1e-6f, kMissDistance, &seen, &mirror);
    if (!seen.primitive || seen.primitive->kind != sphere_object || !seen.face) return -1;
    return t;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

struct facet_round_trip {
  const char* name;
  bool whole;           // a whole sphere, or a partial one
  bool mirror_between;  // the picture at 16 facets has reflections too
  bool second_object;   // another whole sphere in an object of its own
};

class FacetRoundTrips : public SharedMeshes, public ::testing::WithParamInterface<facet_round_trip> {};

TEST_P(FacetRoundTrips, FacetsChangingAndBackGiveTheSameReflections) {
  const facet_round_trip& trip = GetParam();
  Build_scene(trip.whole, trip.second_object);
  facets = 8;
  const std::vector<uint32_t> first = Draw();
  const float first_t = Reflected_distance();
  ASSERT_GT(first_t, 0);
  facets = 16;
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), trip.mirror_between);
  Draw();
  if (trip.mirror_between) {
    const float finer_t = Reflected_distance();
    ASSERT_GT(finer_t, 0);
    EXPECT_NE(finer_t, first_t) << "finer facets lie elsewhere";
  }
  Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true);
  facets = 8;
  const std::vector<uint32_t> again = Draw();
  EXPECT_EQ(Reflected_distance(), first_t);
  EXPECT_TRUE(again == first) << "the picture at 8 facets drawn again";
}

INSTANTIATE_TEST_SUITE_P(Spheres, FacetRoundTrips,
                         ::testing::Values(facet_round_trip{"WholeMirroredBetween", true, true, false},
                                           facet_round_trip{"WholePlainBetween", true, false, false},
                                           facet_round_trip{"PartialMirroredBetween", false, true, false},
                                           facet_round_trip{"PartialPlainBetween", false, false, false},
                                           facet_round_trip{"TwoObjectsMirroredBetween", true, true, true},
                                           facet_round_trip{"TwoObjectsPlainBetween", true, false, true}),
                         [](const ::testing::TestParamInfo<facet_round_trip>& info) { return info.param.name; });

}  // namespace
