// The scene model and object identity, driven as frames: declarations and their boxes and flags, the scene
// instance, default colours, the limits of the stacks, ids and their reuse, groups, terminated and needed
// objects, names, and the frozen shader calls that instances own.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ov_test.h"
#include "program/stmts.h"
#include "raytrace/unit_lists.h"
#include "render/kind_colors.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

class Scene : public ::testing::Test {
 protected:
  void SetUp() override { Start_units(); }
  void TearDown() override { Start_units(); }

  // The scene units and the object identities that the picture units start.
  static void Start_units() {
    Init_object_units();
    Init_anim();
  }

  // An object holding a unit sphere at a place; returns its declaration.
  static object_decl_type* Sphere_object(vector_type at) {
    object_decl_type* decl = New_object();
    Inst_geom_prim(Init_sphere(at, 1, 0, 360, -90, 90));
    End_object();
    return decl;
  }

  // One frame of a picture: its group, a scene object placing the given objects, the instance at top level.
  static object_decl_type* Picture(int32_t key, const std::vector<object_decl_type*>& placed) {
    Begin_object_group(key);
    object_decl_type* scene = New_object();
    for (object_decl_type* decl : placed) Inst_geom_object(decl, unit_trans);
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
    return scene;
  }

  static std::vector<object_decl_type*> Terminated() {
    std::vector<object_decl_type*> list;
    Goto_first_terminated_object();
    while (object_decl_type* decl = Next_terminated_object()) list.push_back(decl);
    return list;
  }

  static std::vector<object_decl_type*> Needed() {
    std::vector<object_decl_type*> list;
    Goto_first_needed_object();
    while (object_decl_type* decl = Next_needed_object()) list.push_back(decl);
    return list;
  }

  // The ids of every finished declaration, each once.
  static void Expect_distinct_ids() {
    std::set<int32_t> ids;
    for (object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) {
      EXPECT_TRUE(ids.insert(decl->id).second) << "id " << decl->id << " twice";
      ASSERT_NE(Index_decl_list(decl->id), nullptr);
      EXPECT_EQ(Index_decl_list(decl->id)->decl, decl);
    }
  }
};

TEST_F(Scene, LightsAndClippingPlanesOnlyGiveAnEmptyBox) {
  Begin_object_group(1);
  object_decl_type* decl = New_object();
  Inst_geom_prim(Init_point_light(1, false));
  Inst_geom_prim(Init_clipping_plane({0, 0, 0}, {0, 0, 1}));
  End_object();
  EXPECT_TRUE(Null_extent_box(decl->extent_box));
  EXPECT_EQ(decl->count, 0);
  EXPECT_TRUE(decl->has_lights);
  EXPECT_FALSE(decl->has_planes);
  EXPECT_EQ(decl->first->kind, point_light);
  EXPECT_EQ(decl->first_clipping_plane->kind, clipping_plane);
  End_object_group();
}

TEST_F(Scene, PlanesMarkTheChainWithoutGrowingTheBox) {
  Begin_object_group(1);
  object_decl_type* outer = New_object();
  object_decl_type* inner = New_object();
  Inst_geom_prim(Init_plane({0, 0, 100}, {0, 0, 1}));
  Inst_geom_prim(Init_sphere({1, 2, 3}, 1, 0, 360, -90, 90));
  End_object();
  Inst_geom_object(inner, unit_trans);
  End_object();
  EXPECT_TRUE(inner->has_planes);
  EXPECT_TRUE(outer->has_planes);
  EXPECT_EQ(inner->count, 2);
  const float expected[] = {0, 2, 1, 3, 2, 4};
  for (int side = 0; side < 6; side++) {
    EXPECT_FLOAT_EQ(inner->extent_box[side], expected[side]);
    EXPECT_FLOAT_EQ(outer->extent_box[side], expected[side]) << "the member's box carried up";
  }
  End_object_group();
}

// The model's transformation and attributes reach the instance; the kind's colour fills in where no colour
// is set, white for complex objects and lights.
TEST_F(Scene, InstancesTakeTheModelContext) {
  sphere_color = {0, 1, 0};
  Begin_object_group(1);
  object_decl_type* decl = New_object();
  model_trans_stack_ptr->levels[model_trans_stack_ptr->height].origin = {10, 0, 0};
  object_inst_type* plain = Inst_geom_prim(Init_sphere({1, 0, 0}, 1, 0, 360, -90, 90));
  Set_color_attributes(Top_attributes(model_attr_stack_ptr), {1, 0, 0});
  object_inst_type* red = Inst_geom_prim(Init_sphere({0, 0, 0}, 1, 0, 360, -90, 90));
  *Top_attributes(model_attr_stack_ptr) = null_attributes;
  object_inst_type* light = Inst_geom_prim(Init_point_light(1, false));
  End_object();
  EXPECT_EQ(plain->trans.origin, (vector_type{11, 0, 0}));
  EXPECT_EQ(plain->attributes->color, sphere_color);
  EXPECT_FALSE(plain->attributes->is_set[color_attribute]);
  EXPECT_EQ(red->attributes->color, (color_type{1, 0, 0}));
  EXPECT_EQ(light->attributes->color, white_color);
  Inst_geom_object(decl, unit_trans);
  EXPECT_EQ(geometry_scene_ptr->attributes->color, white_color);
  End_object_group();
}

TEST_F(Scene, TopLevelKeepsTheLastInstance) {
  Begin_object_group(1);
  object_decl_type* a = Sphere_object({0, 0, 0});
  object_decl_type* b = Sphere_object({5, 0, 0});
  Inst_geom_object(a, unit_trans);
  Inst_geom_object(b, unit_trans);
  EXPECT_EQ(geometry_scene_ptr->decl, b);
  End_object_group();
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{b}) << "only a, the group's root, is reachable";
  Next_object_group();
  EXPECT_EQ(geometry_scene_ptr, nullptr) << "the scene instance left with its object";
}

TEST_F(Scene, StackLimitsAndTheMissingObjectAreInternalErrors) {
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Inst_geom_object(nullptr, unit_trans); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("Cannot instantiate a nonexistant object."), std::string::npos);
  for (int i = 0; i < 255; i++) Push_object_stack(nullptr);
  EXPECT_NE(ovtest::Exit_status([] { Push_object_stack(nullptr); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("object stack overflow"), std::string::npos);
  for (int i = 0; i < 256; i++) Pop_object_stack();
  EXPECT_NE(ovtest::Exit_status([] { Pop_object_stack(); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("object stack underflow"), std::string::npos);
}

// Flat and shaded polygons add a box to their declaration's extent but are squares to the ray tracer.
TEST_F(Scene, KindsNameAndBoundThemselves) {
  EXPECT_EQ(Object_bounding_kind(flat_polygon_object), square_bounds);
  EXPECT_EQ(Object_bounding_kind(mesh_object), box_bounds);
  EXPECT_EQ(Object_bounding_kind(clipping_plane), unbounded_plane);
  EXPECT_EQ(ovtest::Run_to_exit([] { Write_object_kind(shaded_triangle_object); }).output, "shaded_triangle");
  for (object_kind_type kind : {complex_object, spot_light, static_cast<object_kind_type>(26)}) {
    EXPECT_NE(ovtest::Exit_status([kind] { Object_bounding_kind(kind); }), 0) << kind;
  }
}

TEST_F(Scene, IdsFillBlocksOfSixtyFour) {
  Begin_object_group(1);
  std::vector<object_decl_type*> objects;
  for (int i = 0; i < 65; i++) objects.push_back(Sphere_object({0, 0, 0}));
  End_object_group();
  EXPECT_EQ(objects[63]->id, 64);
  EXPECT_EQ(objects[64]->id, 65);
  EXPECT_EQ(Index_decl_list(64)->decl, objects[63]);
  EXPECT_EQ(Index_decl_list(65)->decl, objects[64]);
  ovtest::ExitReport report = ovtest::Run_to_exit([] {
    EXPECT_EQ(Index_decl_list(66), nullptr);
    Touch_objects(66);  // passed over
  });
  EXPECT_EQ(report.output, "Error - id index out of range\nError - id index out of range\n");
}

// An object declared but not placed ends with its frame; its id comes back. One placed only inside
// another lives with its container.
TEST_F(Scene, UnplacedObjectsTerminateAndTheirIdsReturn) {
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  object_decl_type* member = Sphere_object({0, 0, 0});
  object_decl_type* stray = Sphere_object({0, 0, 0});
  Inst_geom_object(member, unit_trans);
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{stray});
  EXPECT_EQ(Needed(), (std::vector<object_decl_type*>{member, scene}));
  int32_t stray_id = stray->id;
  Next_object_group();
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{});
  Begin_object_group(2);
  EXPECT_EQ(New_object()->id, stray_id);
  End_object();
  End_object_group();
  Expect_distinct_ids();
}

// Each picture's group keeps its own objects alive; the terminated list runs in reverse declaration order.
TEST_F(Scene, TwoPicturesKeepTheirOwnObjects) {
  object_decl_type* first = Picture(1, {});
  object_decl_type* second = Picture(2, {});
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{});
  Next_object_group();
  object_decl_type* first_again = Picture(1, {});
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{first});
  Next_object_group();
  EXPECT_EQ(geometry_decls_ptr, second);
  EXPECT_EQ(second->next, first_again);
  Begin_object_group(1);
  End_object_group();
  Begin_object_group(2);
  End_object_group();
  EXPECT_EQ(Terminated(), (std::vector<object_decl_type*>{first_again, second}));
  Next_object_group();
  EXPECT_EQ(geometry_decls_ptr, nullptr);
  EXPECT_EQ(geometry_scene_ptr, nullptr) << "the scene instance left with its object";
}

// A group ended inside another leaves unreachable objects in the ended list; they are terminated, freed
// and their ids reissued without the list still holding them. An object open across the inner end lives.
TEST_F(Scene, NestedGroupEndsAcrossFrames) {
  Begin_object_group(1);
  object_decl_type* open = New_object();
  Begin_object_group(2);
  object_decl_type* kept = Sphere_object({0, 0, 0});
  object_decl_type* lost = Sphere_object({1, 0, 0});
  End_object_group();
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{lost});
  std::vector<object_decl_type*> created;
  Goto_first_created_object();
  while (object_decl_type* decl = Next_created_object()) created.push_back(decl);
  EXPECT_EQ(created, std::vector<object_decl_type*>{kept});
  Next_object_group();
  Inst_geom_object(kept, unit_trans);
  End_object();
  End_object_group();
  EXPECT_EQ(Terminated(), std::vector<object_decl_type*>{});
  Inst_geom_object(open, unit_trans);
  for (int frame = 0; frame < 2; frame++) {
    Next_object_group();
    object_decl_type* a = Sphere_object({0, 0, 0});
    Picture(3, {a, Sphere_object({0, 0, 1})});
    Expect_distinct_ids();
  }
  Next_object_group();
  Expect_distinct_ids();
}

TEST_F(Scene, LongNamesAreCut) {
  std::string name(1000, 'n');
  Begin_object_group(1);
  Name_object_group(name.c_str());
  object_decl_type* decl = New_object();
  Name_object(name.c_str());
  End_object();
  End_object_group();
  EXPECT_EQ(std::string(Index_decl_list(decl->id)->name), name.substr(0, 257));
}

// Frozen shader calls belong to the instances holding them: every instance made while one is on the
// model's top shares it, and it is destroyed once, with the last of them or when the replaced scene
// instance is taken again.
TEST_F(Scene, ShaderCallsDieWithTheirLastInstance) {
  int32_t alive = Stmt_count();
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Push_attributes_stack(model_attr_stack_ptr);
  Set_shader_attributes(Top_attributes(model_attr_stack_ptr), New_stmt(null_stmt));
  Set_edge_shader_attributes(Top_attributes(model_attr_stack_ptr), New_stmt(null_stmt));
  object_decl_type* shape = Sphere_object({0, 0, 0});  // its member takes the call too
  Inst_geom_object(shape, unit_trans);
  Inst_geom_object(shape, unit_trans);  // the cached shape placed again
  Pop_attributes_stack(model_attr_stack_ptr);
  End_object();
  EXPECT_EQ(Stmt_count(), alive + 2);
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Next_object_group();

  Begin_object_group(1);
  End_object_group();
  Next_object_group();
  EXPECT_EQ(Stmt_count(), alive) << "freed with the frame, once";

  Begin_object_group(2);
  object_decl_type* a = Sphere_object({0, 0, 0});
  object_decl_type* b = Sphere_object({0, 0, 0});
  Push_attributes_stack(model_attr_stack_ptr);
  Set_shader_attributes(Top_attributes(model_attr_stack_ptr), New_stmt(null_stmt));
  Inst_geom_object(a, unit_trans);
  Pop_attributes_stack(model_attr_stack_ptr);
  Inst_geom_object(b, unit_trans);  // the replaced scene instance keeps its call on the free list
  EXPECT_EQ(Stmt_count(), alive + 1);
  Inst_geom_object(b, unit_trans);  // and lets it go when its record is taken again
  EXPECT_EQ(Stmt_count(), alive);
  End_object_group();
}

}  // namespace
