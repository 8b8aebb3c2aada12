// The object octree: when declarations get one, how it splits, which leaves list an object, and the
// neighbour links of its leaves.
#include <cstring>
#include <random>

#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/grid_prims.h"
#include "modeller/topology.h"
#include "modeller/volumes.h"
#include "render/view_objects.h"

#include "ray_decls.h"
#include "scene_frames.h"

namespace {

using Octree = RayFrames;

// A declaration of n small spheres spread along x.
ray_object_decl_type* Row_of_spheres(int n) {
  // The declaration stays open between New_ray_object_decl and End_ray_object_decl, and the
  // spheres made in between become its members. For n = 6 their x runs from -0.9 to 0.6 in steps
  // of 0.3, so no two share a place.
  ray_object_decl_type* decl = New_ray_object_decl();
  for (int i = 0; i < n; i++) Ray_prim(sphere_object, Ray_frame({-0.9f + 1.8f * i / n, 0, 0}, 0.05f));
  End_ray_object_decl();
  return decl;
}

// Visits the leaves depth first. The three bits of c are the child's indices, so c = 5 is
// children[1][0][1]. The voxel must not be null: a declaration without an octree has to be ruled
// out by the caller.
void For_each_leaf(voxel_type* voxel, const std::function<void(voxel_type*)>& visit) {
  if (!voxel->subdivided) return visit(voxel);
  for (int c = 0; c < 8; c++) For_each_leaf(voxel->children[c >> 2][(c >> 1) & 1][c & 1], visit);
}

TEST_F(Octree, TheRootSplitsWithOneObjectAndASpanningObjectIsInEachChild) {
  // With a minimum of 0 a single object already exceeds the complexity, so this smallest possible
  // declaration gets an octree.
  min_object_complexity = 0;
  ray_object_decl_type* decl = New_ray_object_decl();
  Ray_prim(sphere_object, unit_trans);
  End_ray_object_decl();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ASSERT_NE(decl->voxels, nullptr);
  ASSERT_TRUE(decl->voxels->subdivided);
  int leaves = 0;
  For_each_leaf(decl->voxels, [&](voxel_type* leaf) {
    leaves++;
    EXPECT_EQ(leaf->level, 2);
    // A fatal assertion inside the lambda leaves only this visit, which is enough to keep the next
    // lines from reading through a null list.
    ASSERT_NE(leaf->objects, nullptr);
    EXPECT_EQ(leaf->objects->object, decl->first);
    EXPECT_EQ(leaf->objects->next, nullptr);
  });
  EXPECT_EQ(leaves, 8) << "one object never splits a child";
}

TEST_F(Octree, TheComplexityAndLastDeclarationRules) {
  // Two rules give a declaration an octree: more objects than the complexity, or being the last
  // one with at least 5 objects. In the fourth row 4 > 3 splits the first, while the last has 3,
  // which is neither above 3 nor as many as 5.
  struct {
    int complexity, first_count, last_count;
    bool first_octree, last_octree;
  } const cases[] = {
      {10, 6, 6, false, true},   // only the last declaration with 5 or more
      {10, 6, 4, false, false},  // 4 is too few even for the last
      {10, 6, 5, false, true},
      {3, 4, 3, true, false},    // more than the complexity
      {3, 3, 9, false, true},
  };
  for (const auto& c : cases) {
    Init_precalc();
    min_object_complexity = c.complexity;
    ray_object_decl_type* first = Row_of_spheres(c.first_count);
    ray_object_decl_type* last = Row_of_spheres(c.last_count);
    Make_voxel_space(raytracing_decls_ptr, &unit_trans);
    EXPECT_EQ(first->voxels != nullptr, c.first_octree) << c.complexity << " " << c.first_count;
    EXPECT_EQ(last->voxels != nullptr, c.last_octree) << c.complexity << " " << c.last_count;
  }
  Init_precalc();
  g_use_octrees = false;
  // Nine spheres in the only declaration would earn an octree, as the last row of the table shows,
  // so a null result comes from the switch.
  Row_of_spheres(9);
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  EXPECT_EQ(raytracing_decls_ptr->voxels, nullptr) << "octrees switched off";
}

// Every leaf link points across the leaf's face to a voxel of the same or a larger size; none at the cube's
// boundary. Objects reaching into a leaf are listed by it.
TEST_F(Octree, LeafLinksPointAtAdjacentVoxelsOfTheSameOrLargerSize) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-0.95f, 0.95f), size(0.01f, 0.2f);
  ray_object_decl_type* decl = New_ray_object_decl();
  for (int i = 0; i < 300; i++) Ray_prim(block_object, Ray_frame({place(random), place(random), place(random)}, size(random)));
  End_ray_object_decl();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ASSERT_NE(decl->voxels, nullptr);
  int deepest = 0;
  For_each_leaf(decl->voxels, [&](voxel_type* leaf) {
    deepest = std::max(deepest, leaf->level);
    // Sides come in pairs for each axis, low before high: side 3 is the high y face, side / 2 = 1
    // is its axis and side ^ 1 = 2 the face opposite.
    for (int side = 0; side < kExtentBoxSize; side++) {
      voxel_type* next = leaf->neighbours[side];
      const int axis = side / 2;
      // Comparing floats exactly works because halving the cube from -1 to 1 a few times gives
      // extents that a float holds without rounding.
      const bool boundary = std::fabs(leaf->extent[side]) == 1.0f;
      ASSERT_EQ(next == nullptr, boundary) << "level " << leaf->level << " side " << side;
      if (!next) continue;
      EXPECT_LE(next->level, leaf->level);
      EXPECT_EQ(next->extent[side ^ 1], leaf->extent[side]) << "touches the face";
      for (int other = 0; other < 3; other++) {
        if (other == axis) continue;
        // Along the other two axes the neighbour must cover the whole face of the leaf. Otherwise
        // a ray leaving through an uncovered part would be sent into the wrong voxel.
        EXPECT_LE(next->extent[2 * other], leaf->extent[2 * other]);
        EXPECT_GE(next->extent[2 * other + 1], leaf->extent[2 * other + 1]);
      }
    }
    for (ray_object_inst_type* inst = decl->first; inst; inst = inst->next) {
      bool listed = false;
      for (object_ref_type* ref = leaf->objects; ref; ref = ref->next) listed |= ref->object == inst;
      // The comparison works both ways: a missing object would be lost to rays through this leaf,
      // and one listed without reaching it would cost needless tests.
      EXPECT_EQ(listed, Bounds_in_extent_box(&inst->bounds, &inst->object_axes, leaf->extent));
    }
  });
  // The root has level 1, so four rounds of splitting end at level 5 however crowded a leaf still
  // is.
  EXPECT_EQ(deepest, 5) << "four passes at most";
}

// Complete spheres share one unit mesh per facet count; a partial sphere has its own; facets 0 trace exactly.
TEST_F(Octree, CurvedMembersTakeTheFacetsOfThePicture) {
  object_decl_type* balls = Object({Init_sphere({0, 0, 0}, 1, 0, 360, -90, 90), Init_sphere({3, 0, 0}, 1, 0, 360, -90, 90),
                                    Init_sphere({6, 0, 0}, 1, 0, 180, -90, 90)});
  // Runs one whole picture with the given facet count and returns the three ray members of balls.
  // The facet count has to be set before the scene is built and prepared. Each call replaces the
  // members, so the results of an earlier call are not used after the next one.
  const auto frame = [&](int facet_count) {
    facets = facet_count;
    Set_facets(facet_count);
    Begin_object_group(1);
    object_decl_type* scene = Object({}, {{balls, unit_trans}});
    Inst_geom_object(scene, unit_trans);
    End_object_group();
    Make_precalc();
    Make_preview();
    Make_voxel_space(raytracing_decls_ptr, &unit_trans);
    Next_object_group();
    const ray_object_decl_type* decl = Find_ray_object(balls->id);
    return std::vector<ray_object_inst_type*>{decl->first, decl->first->next, decl->first->next->next};
  };
  std::vector<ray_object_inst_type*> members = frame(8);
  ASSERT_NE(members[0]->mesh_data, nullptr);
  EXPECT_EQ(members[0]->mesh_data, members[1]->mesh_data) << "one shared unit mesh";
  ASSERT_NE(members[2]->mesh_data, nullptr);
  EXPECT_NE(members[2]->mesh_data, members[0]->mesh_data);
  EXPECT_EQ(members[0]->mesh_data->surface->topology->facets, 8);
  hierarchical_object_type hit;
  // The exact sphere would be met at 5 - sqrt(1 - 0.01), about 4.005. The wide tolerance leaves
  // room for flat facets lying inside it, and a hit on the first sphere's place would mean the
  // shared mesh ignored the member's frame.
  EXPECT_NEAR(Trace({3, -5, 0.1f}, {0, 1, 0}, &hit), 4.0f, 0.1f) << "the facets of the second sphere";
  EXPECT_NE(hit.face, nullptr);

  members = frame(16);
  ASSERT_NE(members[0]->mesh_data, nullptr);
  EXPECT_EQ(members[0]->mesh_data->surface->topology->facets, 16) << "not the tessellation of 8 facets";
  EXPECT_EQ(members[0]->mesh_data, members[1]->mesh_data);

  members = frame(0);
  for (ray_object_inst_type* member : members) EXPECT_EQ(member->mesh_data, nullptr) << "traced exactly";
  // Same kind of ray with no facets: the tolerance shrinks to 1e-5, which a tessellation of 8
  // would not reliably meet.
  EXPECT_NEAR(Trace({0, -5, 0}, {0, 1, 0}, &hit), 4.0f, 1e-5f);
  Init_precalc();  // the shared meshes go before the unit tessellations they count on
  if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
  for (int32_t id = 1; id <= View_table_entries(); id++) {
    decl_block_type* block;
    int index;
    // Ids count from 1 and so does the index within a block, hence index - 1 for the slot.
    Index_decl_list(id, &block, &index);
    Free_view_object(&block->slots[index - 1]);
  }
  Free_faceted_b_reps();
}

}  // namespace

namespace {

// A volume of 3 × 3 × 3 samples with one dense centre, placed by a moved and stretched frame.
TEST_F(Octree, AVolumeWithAViewInstanceTakesItsFramesFromIt) {
  volume_type* volume = New_volume(0.5f, false, true);
  volume->densities = New_density_array(3, 3, 3);
  *Index_density_array(volume->densities, 1, 1, 1) = 1;
  object_decl_type* cloud = Object({Init_volume(volume)});
  const trans_type placed{{1, 2, 3}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}};
  facets = 8;
  Set_facets(8);
  Begin_object_group(1);
  object_decl_type* scene = Object({}, {{cloud, placed}});
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Make_precalc();
  // The preview makes the view instances, so it runs before Make_voxel_space and before the lookup
  // of the view object below.
  Make_preview();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ray_object_inst_type* inst = Find_ray_object(cloud->id)->first;
  view_object_inst_type* view = Find_view_object(cloud->id)->first;
  ASSERT_EQ(inst->kind, volume_object);
  ASSERT_NE(inst->mesh_data->surface, nullptr);
  const trans_type frame = Axes_to_trans(inst->object_axes);
  // Comparing bytes asks for the very same floats. Recomputing the frame along another path could
  // differ in the last bit and would fail here, while a tolerance would hide it.
  EXPECT_EQ(std::memcmp(&frame, &view->trans, sizeof frame), 0);
  const trans_type normal = Normal_trans(&view->trans), inst_normal = Axes_to_trans(inst->normal_axes);
  EXPECT_EQ(std::memcmp(&inst_normal, &normal, sizeof normal), 0);
  const trans_type shader = Axes_to_trans(inst->shader_axes);
  EXPECT_EQ(std::memcmp(&shader, &view->shader_trans, sizeof shader), 0);
  bounding_type bounds;
  // The expected box is built from the view instance's frame, so the bounds must follow that frame
  // as well as the axes do.
  Make_bounds(&bounds, box_bounds, &view->trans);
  ASSERT_EQ(inst->bounds.kind, box_bounds);
  EXPECT_EQ(std::memcmp(inst->bounds.box, bounds.box, sizeof bounds.box), 0);
  Next_object_group();
}

// The same volume moved and stretched as a member of the scene itself, whose box is then not the unit cube:
// through the declaration's frame it lands where its view instance does.
TEST_F(Octree, AVolumeInAStretchedDeclarationLandsWhereItsViewInstanceDoes) {
  volume_type* volume = New_volume(0.5f, false, true);
  volume->densities = New_density_array(3, 3, 3);
  *Index_density_array(volume->densities, 1, 1, 1) = 1;
  object_inst_type* cloud = Init_volume(volume);
  const trans_type placed{{1, 2, 3}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}};
  // The placement goes into the instance itself here, not into a reference to a declaration as in
  // the test before.
  Transform_trans(&cloud->trans, &placed);
  facets = 8;
  Set_facets(8);
  Begin_object_group(1);
  object_decl_type* scene = Object({cloud});
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Make_precalc();
  Make_preview();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ray_object_decl_type* decl = Find_ray_object(scene->id);
  ray_object_inst_type* inst = decl->first;
  view_object_inst_type* view = Find_view_object(scene->id)->first;
  ASSERT_EQ(inst->kind, volume_object);
  trans_type world = Axes_to_trans(inst->object_axes);
  const trans_type box = Axes_to_trans(decl->axes);
  // Order matters: the member's axes lead into the declaration's box, and the box's axes lead on
  // into the declaration's own space.
  Transform_trans(&world, &box);
  // Points are compared with a tolerance because two frames multiplied together round differently
  // from one. The placement takes (-1, -1, -1) to (-1, 1, 2.5), and the third point mixes signs
  // and sizes so that a mistake in one axis shows.
  for (const vector_type& corner : {vector_type{-1, -1, -1}, vector_type{1, 1, 1}, vector_type{1, -1, 0.5f}}) {
    vector_type traced = corner, drawn = corner;
    Transform_point(&traced, &world);
    Transform_point(&drawn, &view->trans);
    EXPECT_NEAR(traced.x, drawn.x, 1e-5f);
    EXPECT_NEAR(traced.y, drawn.y, 1e-5f);
    EXPECT_NEAR(traced.z, drawn.z, 1e-5f);
  }
  Next_object_group();
}

}  // namespace
