// The ray tracer's copy of the scene across frames: declarations kept, freed and made again, planes making
// their objects unbounded, recycling without allocation, the stack's limit, and empty pictures.
#include <climits>

#include "foundation/memory.h"
#include "ov_test.h"
#include "scene_frames.h"

namespace {

using RayScene = RayFrames;

// A full sphere of radius 1, so a ray starting 5 units from its centre and aimed at it meets it at
// distance 4, the figure several tests expect.
object_inst_type* Ball(vector_type at) { return Init_sphere(at, 1, 0, 360, -90, 90); }

// One frame whose group makes a ball at a place and places it; returns the ball's object.
object_decl_type* Ball_frame(vector_type at) {
  Begin_object_group(1);
  object_decl_type* scene = New_object();  // the group's root
  // Declared while the root is still open. Object closes only the ball, so the placement on the
  // next line goes into the root.
  object_decl_type* ball = RayFrames::Object({Ball(at)});
  Inst_geom_object(ball, unit_trans);
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  // The ray copy has to come before the octrees, which are built from the declaration list it
  // leaves.
  Make_precalc();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  Next_object_group();
  return ball;
}

TEST_F(RayScene, AnEndedObjectsDeclarationGoesAndANewOneComesWhenItReturns) {
  const int32_t made = ray_object_number;
  object_decl_type* ball = Ball_frame({0, 0, 0});
  const int32_t ball_id = ball->id;
  ray_object_decl_type* kept = Find_ray_object(ball_id);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->count, 1);
  // One record can serve several rays, because Trace initialises it before each search.
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace({0, -5, 0}, {0, 1, 0}, &hit), 4.0f, 1e-5f);

  Ball_frame({5, 0, 0});  // the first ball ends in this frame's group
  Ball_frame({5, 0, 0});
  // Only the root and the ball at x = 5 should still be listed after the two later frames.
  int32_t in_use = 0;
  for (ray_object_decl_type* decl = raytracing_decls_ptr; decl; decl = decl->next) in_use++;
  EXPECT_EQ(in_use, 2) << "the ended objects' declarations were freed";
  // 1e38 is the far limit Trace searches to, and here it means that nothing was hit.
  EXPECT_EQ(Trace({0, -5, 0}, {0, 1, 0}, &hit), 1e38f);
  EXPECT_NEAR(Trace({5, -5, 0}, {0, 1, 0}, &hit), 4.0f, 1e-5f);
  // Three frames each need a root and a ball, yet the count grows by 2 and not by 6.
  EXPECT_EQ(ray_object_number, made + 2) << "freed declaration records are used again";
}

TEST_F(RayScene, APlaneMakesItsObjectAndEveryObjectAroundItUnbounded) {
  // The flag has to travel outwards from here: floor holds the plane itself, around only places
  // floor, and apart has neither.
  object_decl_type* floor = Object({Init_plane({0, 0, 0}, {0, 0, 1}), Ball({0, 0, 2})});
  object_decl_type* around = Object({Ball({5, 0, 0})}, {{floor, unit_trans}});
  object_decl_type* apart = Object({Ball({9, 0, 0})});
  Frame({{around, unit_trans}, {apart, unit_trans}});
  EXPECT_TRUE(Find_ray_object(floor->id)->contains_plane);
  EXPECT_TRUE(Find_ray_object(around->id)->contains_plane);
  EXPECT_FALSE(Find_ray_object(apart->id)->contains_plane);
  ASSERT_NE(raytracing_scene_ptr, nullptr);
  EXPECT_EQ(raytracing_scene_ptr->bounds.kind, unbounded_solid);
  const ray_object_decl_type* scene = raytracing_scene_ptr->decl;
  // The scene's members are read in the order they were placed: first around, then apart, which
  // keeps its box.
  EXPECT_EQ(scene->first->bounds.kind, unbounded_solid);
  EXPECT_EQ(scene->first->next->bounds.kind, box_bounds);
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace({100, 100, 10}, {0, 0, -1}, &hit), 10.0f, 1e-4f) << "the plane far outside every box";
  EXPECT_EQ(hit.primitive->kind, plane_object);
  // The path to the plane runs through three declarations: the scene, around and floor.
  EXPECT_EQ(hit.depth, 3);
}

TEST_F(RayScene, ASecondRebuildAllocatesNothing) {
  // Six balls exceed the min_object_complexity of 5 set in SetUp, so this object gets the octree
  // checked at the end.
  object_decl_type* balls = Object({Ball({0, 0, 0}), Ball({2, 0, 0}), Ball({4, 0, 0}), Ball({6, 0, 0}),
                                    Ball({8, 0, 0}), Ball({10, 0, 0})});
  Frame({{balls, unit_trans}});
  Frame({{balls, unit_trans}});
  // The third frame is written out instead of calling Frame, so that allocations fail only during
  // the ray tracer's rebuild and not while the scene model makes its new root.
  Begin_object_group(1);
  object_decl_type* scene = Object({}, {{balls, unit_trans}});
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Set_allocation_failures(0, LONG_MAX);
  Make_precalc();  // the previous scene object's records come back for the new one
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  // Failures are switched off before the group is advanced and the results are checked, since only
  // the rebuild has to do without allocation.
  Set_allocation_failures(0, 0);
  Next_object_group();
  ASSERT_NE(Find_ray_object(scene->id), nullptr);
  EXPECT_NE(Find_ray_object(balls->id)->voxels, nullptr);
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace({4, -5, 0}, {0, 1, 0}, &hit), 4.0f, 1e-5f);
}

TEST_F(RayScene, TheStackOverflowAndAMissingDeclarationAreReported) {
  // Counting from 1 makes one push fewer than the stack's size; the next push is the one that must
  // be refused.
  for (int i = 1; i < kRayObjectStackSize; i++) Push_ray_object_stack(nullptr);
  const ovtest::ExitReport full = ovtest::Run_to_exit([] { Push_ray_object_stack(nullptr); });
  EXPECT_NE(full.output.find("ray object stack overflow"), std::string::npos) << full.output;
  Init_raytrace();
  const ovtest::ExitReport none =
      ovtest::Run_to_exit([] { Inst_ray_object(nullptr, unit_axes, nullptr, unit_axes); });
  EXPECT_NE(none.output.find("Cannot instantiate a nonexistant object."), std::string::npos) << none.output;
}

TEST_F(RayScene, EmptyPicturesAndEmptyObjectsGiveBackground) {
  Begin_object_group(1);
  End_object_group();
  Make_precalc();  // no scene root
  EXPECT_EQ(raytracing_scene_ptr, nullptr);
  hierarchical_object_type hit;
  EXPECT_EQ(Trace({0, -5, 0}, {0, 1, 0}, &hit), 1e38f);

  // Unlike the group above, this frame has a root and a declared object, but no primitive to give
  // it an extent.
  object_decl_type* empty = Object({});
  Frame({{empty, unit_trans}});
  ray_object_decl_type* decl = Find_ray_object(empty->id);
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(decl->axes.trans.x_axis.x, 1.0f) << "unit axes for an empty extent box";
  EXPECT_EQ(Trace({0, -5, 0}, {0, 1, 0}, &hit), 1e38f);
}

TEST_F(RayScene, IdsOfOneBlockAndTheNextAreFound) {
  std::vector<object_decl_type*> objects;
  for (int i = 0; i < 65; i++) objects.push_back(Object({Ball({float(3 * i), 0, 0})}));
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  // The root is filled by hand because Object and Frame take initializer lists, not a vector.
  for (object_decl_type* decl : objects) Inst_geom_object(decl, unit_trans);
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Make_precalc();
  for (object_decl_type* decl : objects) {
    ASSERT_NE(Find_ray_object(decl->id), nullptr) << decl->id;
    // Comparing ids catches a lookup that returns some other object's declaration, which the null
    // check would let through.
    EXPECT_EQ(Find_ray_object(decl->id)->id, decl->id);
  }
  EXPECT_EQ(Find_ray_object(1000), nullptr);
}

// Partial disks and rings keep their longitude sweeps; complete ones are hit everywhere.
TEST_F(RayScene, DisksAndRingsKeepTheirSweeps) {
  // The points lie about 0.51 from the centre, inside the disk and between the ring's radii 0.2
  // and 1. Their angles from x towards y are about 11 and 191 degrees, so a sweep of 0 to 180
  // holds the first and not the second.
  struct {
    object_inst_type* (*make)(float end);
    vector_type at;
    bool hit;
  } const cases[] = {
      {[](float end) { return Init_disk({0, 0, 0}, {0, 0, 1}, 1, 0, end); }, {0.5f, 0.1f, 0}, true},
      {[](float end) { return Init_disk({0, 0, 0}, {0, 0, 1}, 1, 0, end); }, {-0.5f, -0.1f, 0}, false},
      {[](float end) { return Init_ring({0, 0, 0}, {0, 0, 1}, 0.2f, 1, 0, end); }, {0.5f, 0.1f, 0}, true},
      {[](float end) { return Init_ring({0, 0, 0}, {0, 0, 1}, 0.2f, 1, 0, end); }, {-0.5f, -0.1f, 0}, false},
  };
  for (const auto& c : cases) {
    object_decl_type* half = Object({c.make(180)});
    object_decl_type* whole = Object({c.make(360)});
    // The complete shape stands 10 units along x, clear of the half one, so each ray can meet only
    // one of them.
    Frame({{half, unit_trans}, {whole, Moved({10, 0, 0})}});
    hierarchical_object_type hit;
    EXPECT_EQ(Trace(c.at + vector_type{0, 0, 5}, {0, 0, -1}, &hit) < 1e38f, c.hit);
    // The same point on the complete shape is hit from 5 above in every row, so a miss on the half
    // shape comes from its sweep.
    EXPECT_NEAR(Trace(c.at + vector_type{10, 0, 5}, {0, 0, -1}, &hit), 5.0f, 1e-4f);
  }
}

}  // namespace
