// The drawing of octrees and screen cells as they are built: only in a picture of a single-buffered window
// without small-feature bounds, the octree centred in front of the eye; drawing changes no cell.
#include <algorithm>
#include <vector>

#include "ray_picture.h"
#include "render/primitives.h"

namespace {

using VoxelDrawing = RayPicture;

// Twelve spheres along a diagonal: enough for an octree split twice.
void Declare_spheres() {
  New_ray_object_decl()->axes = unit_axes;  // its unit cube is its extent box
  for (int i = 0; i < 12; i++) Ray_prim(sphere_object, Ray_frame({-0.8f + 0.14f * i, -0.8f + 0.14f * i, 0}, 0.05f));
}

TEST_F(VoxelDrawing, TheOctreeIsDrawnOnlyInASingleBufferedPictureWithoutFeatureBounds) {
  struct Case {
    bool rendering;
    buffer_mode_type buffer;
    float feature;
    bool drawn;
  } cases[] = {{false, single_buffered, 0, false},
               {true, double_buffered, 0, false},
               {true, single_buffered, 0.5f, false},
               {true, single_buffered, 0, true}};
  Look_from({0, -10, 0}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rendering << " " << c.buffer << " " << c.feature);
    Init_precalc();
    voxel_trans = unit_trans;
    rendering = c.rendering;
    Set_buffer_mode(c.buffer);
    min_feature_size = c.feature;
    Declare_spheres();
    End_scene();
    ASSERT_NE(raytracing_decls_ptr->voxels, nullptr);
    EXPECT_EQ(draw_voxels, c.drawn);
    EXPECT_EQ(voxel_trans.origin.y > 0, c.drawn) << "the octree drawn in front of the eye";
  }
  rendering = false;
}

TEST_F(VoxelDrawing, DrawingTheCellsChangesNone) {
  Look_from({0, -10, 0}, 0);
  std::vector<int> lengths[2];
  for (bool drawn : {false, true}) {
    Init_precalc();
    Declare_spheres();
    End_scene();
    draw_voxels = drawn;
    Make_boxel_space(raytracing_scene_ptr, eye_trans);
    for (int32_t j = 0; j <= v_boxels; j++)
      for (int32_t i = 0; i <= h_boxels; i++) {
        int n = 0;
        for (boxel_entry_type* e = *Index_boxel_array(i, j); e; e = e->next) n++;
        lengths[drawn].push_back(n);
      }
    Free_boxel_space();
  }
  draw_voxels = false;
  EXPECT_EQ(lengths[0], lengths[1]);
  EXPECT_GT(std::count_if(lengths[0].begin(), lengths[0].end(), [](int n) { return n > 0; }), 10);
}

// A traced picture whose group is large enough for an octree, its members made in the shaded mode: the
// declaration is drawn as a wireframe before the trace, whatever mode its members carry.
TEST_F(VoxelDrawing, MembersMadeShadedAreDrawnAsWireframes) {
  Look_at_origin_shaded();
  std::vector<object_inst_type*> spheres;
  for (int i = 0; i < 8; i++) spheres.push_back(Init_sphere({-2.0f + 0.6f * i, 0, 0}, 0.25f, 0, 360, -90, 90));
  Frame_of(spheres);
  const std::vector<bool> covered = Coverage();
  EXPECT_GT(std::count(covered.begin(), covered.end(), true), 100);
}

}  // namespace
