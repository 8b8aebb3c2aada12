// View objects and their builder, driven as frames on the scene model: rebuilds on a facet change, reuse
// otherwise, terminated ids beyond the table, lights-only declarations, the scene root, reference counts,
// the declaration stack's limits, and the depth sorts.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/geometry.h"
#include "modeller/grid_prims.h"
#include "modeller/topology.h"
#include "ov_test.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"
#include "render/view_objects.h"

namespace {

// Builds small scenes with the modeller, turns them into view objects through Make_preview, and
// checks which declarations are kept, rebuilt, ordered, counted or freed. Most tests go through
// Frame, which places declarations under a new scene object and runs one build, so successive
// calls show what survives from one frame to the next. Others fill declarations by hand between
// New_view_object_decl and End_view_object_decl. They share global state (the viewing scene, the
// declaration table, the facet count and the render mode), so the order of calls within a test
// matters. The depth-sort tests need no frame: they link instances directly and read the result
// from the sort_next chain.
class ViewObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_object_units();
    Init_state_vars();
    Init_anim();
    Init_preview();
  }
  void TearDown() override {
    Free_every_view_declaration();
    Free_faceted_b_reps();  // the cached unit tessellations
  }

  // The root instance goes first because it points at a declaration that the loop then frees. Ids
  // and the index from Index_decl_list both start at 1, hence index - 1 for the slot. The loop
  // covers the whole table, not just the ids a test used.
  static void Free_every_view_declaration() {
    if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
    for (int32_t id = 1; id <= View_table_entries(); id++) {
      decl_block_type* block;
      int index;
      Index_decl_list(id, &block, &index);
      Free_view_object(&block->slots[index - 1]);
    }
  }

  // Made before Frame opens its group, so a test can place the same declaration in several frames
  // and compare what was built for it.
  static object_decl_type* Sphere_object(vector_type at) {
    object_decl_type* decl = New_object();
    Inst_geom_prim(Init_sphere(at, 1, 0, 360, -90, 90));
    End_object();
    return decl;
  }

  // One frame: a new scene object placing the given objects, built into view objects; then the group moves on.
  static object_decl_type* Frame(int facet_count, const std::vector<object_decl_type*>& placed) {
    Set_facets(facet_count);
    // The scene object is declared and placed inside the group, and the group is closed before
    // Make_preview builds from it. Next_object_group comes last, so each call starts with a fresh
    // group. Members are placed with unit_trans, so a sphere's position comes from its own centre.
    Begin_object_group(1);
    object_decl_type* scene = New_object();
    for (object_decl_type* decl : placed) Inst_geom_object(decl, unit_trans);
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
    Make_preview();
    Next_object_group();
    return scene;
  }

  // Needs a declaration with at least one member: an empty or lights-only one has a null first.
  static surface_type* First_surface(view_object_decl_type* view) { return view->first->surface; }
};

// Follows object_number over three frames. The second frame adds 1, for its new scene object. The
// third changes the facets from 8 to 16 and adds 2, the scene object and the ball, which gives
// made + 3.
TEST_F(ViewObjects, AFacetChangeRebuildsEveryDeclarationAndEqualFacetsOnlyTheNewRoot) {
  object_decl_type* ball = Sphere_object({0, 0, 0});
  Frame(8, {ball});
  view_object_decl_type* first = Find_view_object(ball->id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(First_surface(first)->topology->facets, 8);
  int32_t made = object_number;
  view_object_inst_type* root = viewing_scene_ptr;
  ASSERT_NE(root, nullptr);

  Frame(8, {ball});
  // The same pointer means the declaration was reused. After the facet change the test looks the
  // ball up again instead of reading through first, since the rebuild may have replaced it.
  EXPECT_EQ(Find_view_object(ball->id), first) << "kept";
  EXPECT_EQ(object_number, made + 1) << "only the new scene object is built";
  ASSERT_NE(viewing_scene_ptr, nullptr);
  EXPECT_NE(viewing_scene_ptr->decl, nullptr);

  Frame(16, {ball});
  EXPECT_EQ(object_number, made + 3) << "the ball and the new scene object are built again";
  EXPECT_EQ(First_surface(Find_view_object(ball->id))->topology->facets, 16) << "new unit tessellation";
}

// In the table, the shaded modes pair when shadows or reflections are on, or when the facet count
// is 0 even with both off. Hidden-line and wireframe rows do not pair, whatever their other
// settings.
TEST_F(ViewObjects, OnlyShadedTracedFramesPairRayObjects) {
  struct {
    render_mode_type mode;
    bool shadows, reflections;
    int32_t facet_count;
    bool pairs;
  } const cases[] = {
      {hidden_line, true, true, 8, false}, {hidden_line, false, false, 0, false},
      {wireframe, true, false, 0, false},  {shaded, false, false, 8, false},
      {shaded, true, false, 8, true},      {shaded_line, false, true, 8, true},
      {shaded, false, false, 0, true},
  };
  for (const auto& c : cases) {
    render_mode = c.mode;
    shadows = c.shadows;
    reflections = c.reflections;
    facets = c.facet_count;
    EXPECT_EQ(Pairs_ray_objects(), c.pairs) << int(c.mode) << " " << c.shadows << c.reflections << c.facet_count;
  }
  // A hidden-line frame that traces shadows leaves every instance unpaired.
  object_decl_type* ball = Sphere_object({0, 0, 0});
  // Only the mode and shadows are set here: reflections is still false from the last table row,
  // and Frame sets the facet count to 8.
  render_mode = hidden_line;
  shadows = true;
  Frame(8, {ball});
  ASSERT_NE(viewing_scene_ptr, nullptr);
  EXPECT_EQ(viewing_scene_ptr->ray_object, nullptr);
  EXPECT_EQ(ray_object_ptr, nullptr);
}

TEST_F(ViewObjects, ATerminatedIdBeyondTheTableIsPassedOver) {
  Frame(8, {});
  ASSERT_EQ(View_table_entries(), 64);
  Begin_object_group(1);
  // Seventy distinct ids cannot fit in 64 entries, so at least six lie beyond the table wherever
  // the numbering starts. Terminating those must neither grow the table nor reach past its end.
  for (int i = 0; i < 70; i++) {
    New_object();
    End_object();
  }
  End_object_group();
  Make_preview();  // the 70 unplaced objects terminate, some with ids beyond the table
  EXPECT_EQ(View_table_entries(), 64);
  EXPECT_EQ(Find_view_object(200), nullptr);
  Next_object_group();
}

TEST_F(ViewObjects, ALightsOnlyObjectHasAnEmptyDeclaration) {
  object_decl_type* lamp = New_object();
  Inst_geom_prim(Init_point_light(1, false));
  Inst_geom_prim(Init_distant_light({0, 0, -1}, 1, false));
  End_object();
  Frame(8, {lamp});
  view_object_decl_type* view = Find_view_object(lamp->id);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->count, 0);
  EXPECT_EQ(view->first, nullptr);
  EXPECT_EQ(view->first_clip, nullptr);
}

// Three primitives go in but the count is 2: the clipping plane goes to the first_clip list, and
// the block follows the sphere directly although the plane was declared between them.
TEST_F(ViewObjects, MembersKeepTheirOrderAndClippingPlanesTheirList) {
  object_decl_type* cut = New_object();
  Inst_geom_prim(Init_sphere({0, 0, 0}, 1, 0, 360, -90, 90));
  Inst_geom_prim(Init_clipping_plane({0, 0, 0}, {0, 0, 1}));
  Inst_geom_prim(Init_block({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  End_object();
  Frame(8, {cut});
  view_object_decl_type* view = Find_view_object(cut->id);
  ASSERT_EQ(view->count, 2);
  EXPECT_EQ(view->first->object_inst->kind, sphere_object);
  EXPECT_EQ(view->first->next->object_inst->kind, block_object);
  ASSERT_NE(view->first_clip, nullptr);
  EXPECT_EQ(view->first_clip->kind, clip_view_inst);
  EXPECT_EQ(view->first_clip->next, nullptr);
}

TEST_F(ViewObjects, AnEmptySceneGetsNoBounds) {
  Frame(8, {});
  ASSERT_NE(viewing_scene_ptr, nullptr);
  EXPECT_EQ(viewing_scene_ptr->bounding_kind, no_bounds);
}

TEST_F(ViewObjects, ASecondRootFreesTheFirstInstanceButNotItsDeclaration) {
  view_object_decl_type* decl = New_view_object_decl();
  // Closed before the instances are made, so that no declaration is open and each instance becomes
  // the scene root instead of a member.
  End_view_object_decl();
  Inst_view_object(decl, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  Inst_view_object(decl, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  EXPECT_EQ(viewing_scene_ptr->decl, decl);
  EXPECT_EQ(viewing_decls_ptr, decl);
  // The instance does not own its declaration, so the two are freed separately, the instance first
  // because it refers to the other. Both ends of the declaration list must then be null.
  Free_view_object_inst(&viewing_scene_ptr);
  Free_view_object(&decl);
  EXPECT_EQ(viewing_decls_ptr, nullptr);
  EXPECT_EQ(last_viewing_decl_ptr, nullptr);
}

TEST_F(ViewObjects, FreeingADeclarationGivesBackItsSurfaceReferences) {
  surface_type* surface = New_surface(dissimilar, open_surface, flat_shading);
  surface->topology = New_topology();
  surface->geometry = New_geometry();
  New_view_object_decl();
  Inst_view_prim(Copy_surface(surface), unit_trans, &null_attributes, unit_trans, nullptr, nullptr, square_bounds);
  Inst_view_prim(Copy_surface(surface), unit_trans, &null_attributes, unit_trans, nullptr, nullptr, square_bounds);
  // Taken before End_view_object_decl, which pops the declaration and so changes the current
  // pointer.
  view_object_decl_type* decl = current_viewing_decl_ptr;
  End_view_object_decl();
  // One reference is the test's own and two come from the copies given to the members. Freeing the
  // declaration returns those two, leaving 1 for Free_surface to release.
  EXPECT_EQ(surface->ref_count, 3);
  Free_view_object(&decl);
  EXPECT_EQ(decl, nullptr);
  EXPECT_EQ(surface->ref_count, 1);
  Free_surface(&surface);
}

TEST_F(ViewObjects, UnboundedMembersGrowTheBoxAndBoundedOnesLeaveIt) {
  view_object_decl_type* decl = New_view_object_decl();
  // The box holds a smallest and a largest value for each axis in turn, so element 1 is the
  // largest x. The unbounded member below sits at x = 10 with a unit x axis, which makes that
  // element 10 + 1 = 11.
  const float box[kExtentBoxSize] = {-1, 1, -1, 1, -1, 1};
  for (int i = 0; i < kExtentBoxSize; i++) decl->extent_box[i] = box[i];
  trans_type far_away = {{10, 0, 0}, x_vector, y_vector, z_vector};
  Inst_view_prim(nullptr, far_away, &null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  End_view_object_decl();
  EXPECT_EQ(decl->extent_box[1], 1.0f) << "a bounded member leaves the box";
  view_object_decl_type* open = New_view_object_decl();
  Inst_view_prim(nullptr, far_away, &null_attributes, unit_trans, nullptr, nullptr, unbounded_plane);
  End_view_object_decl();
  EXPECT_TRUE(open->unbounded);
  EXPECT_EQ(open->extent_box[1], 11.0f);
  Free_view_object(&decl);
  Free_view_object(&open);
}

TEST_F(ViewObjects, TheDeclarationStackHolds255OpenDeclarations) {
  std::vector<view_object_decl_type*> open;
  for (int i = 0; i < 255; i++) open.push_back(New_view_object_decl());
  EXPECT_NE(ovtest::Exit_status([] { Push_view_object_stack(nullptr); }), 0);
  for (int i = 0; i < 255; i++) End_view_object_decl();
  // One pop more than the 255 pushes is accepted, because the stack has an empty entry below the
  // first declaration. Popping does not free anything, so the declarations are released from the
  // vector afterwards.
  End_view_object_decl();  // pops the bottom entry, none
  EXPECT_NE(ovtest::Exit_status([] { End_view_object_decl(); }), 0);
  for (view_object_decl_type* decl : open) Free_view_object(&decl);
}

class DepthSorts : public ::testing::Test {
 protected:
  void SetUp() override { Init_object_units(); }
  void TearDown() override {
    for (view_object_inst_type* inst : made) delete inst;
  }

  // Appends to the next chain as well as to made, so the first instance created heads the list
  // handed to a sort. The sorts are given unit_trans as the eye's map, which leaves y as the
  // distance ahead.
  view_object_inst_type* Inst(bounding_kind_type kind, float y) {
    view_object_inst_type* inst = New_view_object_inst();
    inst->bounding_kind = kind;
    inst->trans.origin = {0, y, 0};
    if (!made.empty()) made.back()->next = inst;
    made.push_back(inst);
    return inst;
  }

  static std::vector<view_object_inst_type*> Sorted(view_object_inst_type* first) {
    std::vector<view_object_inst_type*> order;
    for (; first; first = first->sort_next) order.push_back(first);
    return order;
  }

  std::vector<view_object_inst_type*> made;
};

TEST_F(DepthSorts, CentreSortsPlaceUnboundedAndUnboxedInstances) {
  view_object_inst_type* none = Inst(no_bounds, 1);
  view_object_inst_type* near = Inst(box_bounds, 2);
  view_object_inst_type* open = Inst(unbounded_solid, 3);
  view_object_inst_type* far = Inst(box_bounds, 9);
  view_object_inst_type* list = none;
  Decreasing_center_depth_sort(&list, &unit_trans);
  std::vector<view_object_inst_type*> order = Sorted(list);
  ASSERT_EQ(order.size(), 4u);
  // Both instances share the key 1e38, so their order relative to each other is left open.
  EXPECT_EQ((std::set<view_object_inst_type*>{order[0], order[1]}), (std::set<view_object_inst_type*>{none, open}))
      << "key 1e38 first";
  EXPECT_EQ(order[2], far);
  EXPECT_EQ(order[3], near);
  EXPECT_EQ(none->next, near) << "the declaration order stays";
  // The sort moved the head to another instance, so the list is pointed back at the start of the
  // next chain, which sorting leaves alone.
  list = none;
  Increasing_center_depth_sort(&list, &unit_trans);
  // Here the two special kinds part: the instance without bounds comes first and the unbounded one
  // last, around the boxes at 2 and 9.
  EXPECT_EQ(Sorted(list), (std::vector<view_object_inst_type*>{none, near, far, open}));
}

TEST_F(DepthSorts, EqualKeysKeepTheFirstHalfFirstAndShortListsStay) {
  view_object_inst_type* a = Inst(box_bounds, 4);
  view_object_inst_type* b = Inst(box_bounds, 4);
  view_object_inst_type* list = a;
  Decreasing_center_depth_sort(&list, &unit_trans);
  EXPECT_EQ(Sorted(list), (std::vector<view_object_inst_type*>{a, b}));
  list = a;
  Increasing_farthest_depth_sort(&list, &unit_trans);
  EXPECT_EQ(Sorted(list), (std::vector<view_object_inst_type*>{a, b}));
  b->next = nullptr;
  for (auto sort : {Decreasing_center_depth_sort, Increasing_center_depth_sort, Decreasing_closest_depth_sort,
                    Increasing_closest_depth_sort, Decreasing_farthest_depth_sort, Increasing_farthest_depth_sort}) {
    view_object_inst_type* empty = nullptr;
    sort(&empty, &unit_trans);
    EXPECT_EQ(empty, nullptr);
    view_object_inst_type* one = b;
    sort(&one, &unit_trans);
    EXPECT_EQ(Sorted(one), std::vector<view_object_inst_type*>{b});
  }
}

TEST_F(DepthSorts, CornerSortsUseTheClosestAndFarthestCorners) {
  view_object_inst_type* big = Inst(box_bounds, 10);
  // The centre of big is nearer, 10 against 11, but its corners lie 8 to each side. Ordered by
  // closest corner it is therefore expected behind small, and by farthest corner ahead of it in
  // decreasing order, so a sort on centres would fail the first check.
  big->trans.x_axis = {8, 0, 0};  // reaches nearer and farther than the small one's corners
  view_object_inst_type* small = Inst(box_bounds, 11);
  view_object_inst_type* list = big;
  Increasing_closest_depth_sort(&list, &unit_trans);
  EXPECT_EQ(Sorted(list).front(), small);
  list = big;
  Decreasing_farthest_depth_sort(&list, &unit_trans);
  EXPECT_EQ(Sorted(list).front(), big);
  EXPECT_EQ(Closest_point_in_trans(&unit_trans, no_bounds).x, 0.0f);
}

}  // namespace
