// The tables kept by object id (the ids' records, the view declarations and the ray-tracing declarations) over
// many blocks of 64 ids: every lookup finds its id's entry in the block that the chain of blocks reaches, also
// after ids were freed and issued again to other objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "raytrace/ray_scene.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"
#include "render/view_objects.h"

namespace {

constexpr int kBlock = 64;

class IdTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_object_units();
    Init_picture_units();
  }
  void TearDown() override {
    Release_preview();
    Init_precalc();
  }

  // A frame whose scene object places count objects in a row, each holding a block, with its view and
  // ray-tracing objects made. Returns the frame's objects: the row's in order, then the scene.
  static std::vector<object_decl_type*> Row_frame(int count) {
    Begin_object_group(1);
    object_decl_type* scene = New_object();
    std::vector<object_decl_type*> row;
    for (int i = 0; i < count; i++) {
      row.push_back(New_object());
      Inst_geom_prim(Init_block({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
      End_object();
      Inst_geom_object(row.back(), {{3.0f * float(i), 0, 0}, x_vector, y_vector, z_vector});
    }
    End_object();
    Inst_geom_object(scene, unit_trans);
    End_object_group();
    Make_precalc();
    Make_preview();
    row.push_back(scene);
    return row;
  }

  // Every object's record, view declaration and ray-tracing declaration are found under its id.
  static void Expect_found(const std::vector<object_decl_type*>& row) {
    for (object_decl_type* decl : row) {
      const object_id_type* record = Index_decl_list(decl->id);
      ASSERT_NE(record, nullptr) << decl->id;
      EXPECT_EQ(record->id, decl->id);
      EXPECT_EQ(record->decl, decl) << decl->id;
      const view_object_decl_type* view = Find_view_object(decl->id);
      ASSERT_NE(view, nullptr) << decl->id;
      EXPECT_EQ(view->id, decl->id);
      const ray_object_decl_type* ray = Find_ray_object(decl->id);
      ASSERT_NE(ray, nullptr) << decl->id;
      EXPECT_EQ(ray->id, decl->id);
    }
  }

  // The view table's block of every id is the one reached by following the chain from the first block, and the
  // chain ends with the table.
  static void Expect_view_table_follows_its_chain() {
    const int32_t entries = View_table_entries();
    ASSERT_EQ(entries % kBlock, 0);
    decl_block_type* chain = nullptr;
    for (int32_t id = 1; id <= entries; id++) {
      decl_block_type* block = nullptr;
      int index = -1;
      Index_decl_list(id, &block, &index);
      if (id == 1) chain = block;
      else if ((id - 1) % kBlock == 0) chain = chain->next;
      ASSERT_NE(block, nullptr) << id;
      EXPECT_EQ(block, chain) << id;
      EXPECT_EQ(index, (id - 1) % kBlock + 1) << id;
    }
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->next, nullptr);
    decl_block_type* block = nullptr;
    int index = -1;
    Index_decl_list(entries + 1, &block, &index);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(index, 0);
  }
};

TEST_F(IdTables, EveryIdIsFoundInItsBlockAcrossManyBlocks) {
  const std::vector<object_decl_type*> row = Row_frame(20 * kBlock + 6);  // the scene 1, the row 2 .. 1287
  ASSERT_EQ(row.end()[-2]->id, 20 * kBlock + 7);
  Expect_found(row);
  Expect_view_table_follows_its_chain();
  EXPECT_EQ(View_table_entries(), 21 * kBlock);
  EXPECT_EQ(Index_decl_list(20 * kBlock + 8), nullptr);
  EXPECT_EQ(Index_decl_list(0), nullptr);
  EXPECT_EQ(Find_view_object(21 * kBlock + 1), nullptr);
  EXPECT_EQ(Find_ray_object(21 * kBlock + 1), nullptr);
  Next_object_group();
}

// The first frame's ids are freed by the second frame and some of them issued again by the third: the new objects
// are found under them, the ids left over find no view or ray-tracing declaration, and a run started again
// builds its tables afresh.
TEST_F(IdTables, FreedIdsAreFoundAgainUnderTheirNewObjects) {
  const std::vector<object_decl_type*> first = Row_frame(10 * kBlock);
  std::set<int32_t> freed;
  for (const object_decl_type* decl : first) freed.insert(decl->id);
  Next_object_group();
  const std::vector<object_decl_type*> second = Row_frame(3 * kBlock);
  Next_object_group();
  for (const object_decl_type* decl : second) EXPECT_EQ(freed.count(decl->id), 0u) << decl->id;
  const std::vector<object_decl_type*> third = Row_frame(6 * kBlock + 10);
  for (const object_decl_type* decl : third) EXPECT_EQ(freed.erase(decl->id), 1u) << "reissued " << decl->id;
  Expect_found(third);
  Expect_view_table_follows_its_chain();
  ASSERT_FALSE(freed.empty());
  for (int32_t id : freed) {
    ASSERT_NE(Index_decl_list(id), nullptr) << id;
    EXPECT_EQ(Index_decl_list(id)->decl, nullptr) << id;
    EXPECT_EQ(Find_view_object(id), nullptr) << id;
    EXPECT_EQ(Find_ray_object(id), nullptr) << id;
  }
  Next_object_group();

  Release_preview();
  Init_object_units();
  Init_picture_units();
  const std::vector<object_decl_type*> again = Row_frame(2 * kBlock + 1);
  EXPECT_EQ(again.end()[-2]->id, 2 * kBlock + 2);
  Expect_found(again);
  Expect_view_table_follows_its_chain();
  EXPECT_EQ(View_table_entries(), 3 * kBlock);
  Next_object_group();
}

}  // namespace
