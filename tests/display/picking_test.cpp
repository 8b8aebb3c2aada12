// Picking: the hit records of a selection pass (nearest hit, nested names, overflow), and selection passes
// read back through OpenGL's selection mode over a scene and over the layer queues.
#include "display/picking.h"

#include <gtest/gtest.h>

#include "modeller/b_rep_quads.h"
#include "picking_scene.h"

namespace {

using namespace arraytest;

// A list of asked ids.
struct asked_ids {
  PickingObjects list;
  explicit asked_ids(std::initializer_list<int> ids) {
    for (int id : ids) list.pushObject(id);
  }
};

// A record takes three words plus its names, so the second one, {2, 500, 600, 7, 8}, is five words
// long. Its minimum of 500 is the smallest of the first three, and the depth returned is that
// minimum divided by 2^32. The nameless record stands last, so a count of 3 leaves it out and a
// count of 4 lets it win with 100.
TEST(PickHit, TheNearestRecordWinsAndItsInnermostListedNameIsTheResult) {
  // Records: {names, min, max, names...}.
  const std::vector<uint32_t> buffer = {1, 900, 950, 3,       //
                                        2, 500, 600, 7, 8,    // nearest: outer 7, inner 8
                                        1, 500, 500, 9,       // as near, later
                                        0, 100, 100};         // nearest of all, without names
  struct {
    const char* name;
    int32_t hits;
    std::initializer_list<int> asked;
    int32_t id;
    float depth;
  } const cases[] = {
      {"both asked: the inner", 3, {7, 8}, 8, 500 / 4294967296.0f},
      {"only the outer asked", 3, {7}, 7, 500 / 4294967296.0f},
      {"the first of equal minima", 3, {9}, -1, 500 / 4294967296.0f},
      {"the farther record is not read", 3, {3}, -1, 500 / 4294967296.0f},
      {"a nameless nearest hit picks nothing", 4, {3, 7, 8}, -1, 100 / 4294967296.0f},
      {"no hits: nothing, depth kept", 0, {7, 8}, -1, 0.25f},
      {"overflow: nothing, depth kept", -1, {7, 8}, 42, 0.25f},
  };
  for (const auto& c : cases) {
    asked_ids asked(c.asked);
    // Neither start value occurs in the buffer, so a row expecting one shows that Pick_hit left it
    // alone: no hits sets the id to -1 but keeps the depth, while a negative count keeps both.
    int32_t id = 42;
    float depth = 0.25f;
    Pick_hit(buffer, c.hits, asked.list, &id, &depth);
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_FLOAT_EQ(depth, c.depth) << c.name;
  }
}

TEST(PickHit, ARecordRunningPastTheBufferReadsOnlyTheNamesInIt) {
  // The header claims five names but only two words follow it, so the innermost name is looked for
  // among 7 and 8.
  const std::vector<uint32_t> buffer = {5, 10, 20, 7, 8};
  asked_ids asked({7, 8});
  int32_t id = 0;
  float depth = 0;
  Pick_hit(buffer, 1, asked.list, &id, &depth);
  EXPECT_EQ(id, 8);
}

// The mouse starts at the centre of the picture, so blocks placed on the y axis lie under it
// unless a test moves it.
class Picking : public PickingScene {
 protected:
  Picking() : PickingScene(false) {}
  void SetUp() override {
    PickingScene::SetUp();
    Mouse(kSide / 2, kSide / 2);
  }

  static void Mouse(int32_t x, int32_t y) {
    s_GlobalMouseX = x;
    s_GlobalMouseY = y;
  }

  // The block is centred at distance y straight ahead of the eye. A selection of 0 sets no
  // selection attributes, so the block has no name to be picked by.
  static void Block(float y, int32_t selection) {
    object_attributes_type a;
    if (selection != 0) Set_selection_attributes(&a, selection);
    Inst_view_prim(Block_b_rep(), {{0, y, 0}, x_vector, y_vector, z_vector}, &a, unit_trans, nullptr, nullptr,
                   box_bounds);
  }
  static void Instance(view_object_decl_type* decl, int32_t selection) {
    object_attributes_type a;
    if (selection != 0) Set_selection_attributes(&a, selection);
    Inst_view_object(decl, unit_trans, a, unit_trans, nullptr, nullptr, box_bounds);
  }
  // One frame with a shape pick asking for the ids; the picked id.
  static int32_t Pick_shape(view_object_inst_type* root, std::initializer_list<int> ids) {
    // The request and its ids must be in place before Render_scene, which runs the pick as part of
    // the frame and uses them up, so each call pushes its ids again.
    picking_shape = true;
    for (int id : ids) pickingObjects_shape->pushObject(id);
    Render_scene(root, unit_trans);
    EXPECT_FALSE(picking_shape) << "requests end with the frame";
    // A head id of -1 marks an empty list.
    EXPECT_TRUE(pickingObjects_shape->id == -1) << "and so do the lists";
    return selectedObject_shape;
  }
  // No frame is rendered here: the pass works on the objects already queued in the overlay.
  static int32_t Pick_overlay(std::initializer_list<int> ids) {
    for (int id : ids) pickingObjects_overlay->pushObject(id);
    ProcessPicking_overlay();
    return selectedObject_overlay;
  }
};

TEST_F(Picking, TheNearerOfTwoObjectsIsPickedWhateverTheDrawingOrder) {
  // Only the order of the calls changes: id 7 is at distance 10 and id 8 at 20 in both rounds.
  for (bool near_first : {true, false}) {
    view_object_decl_type* scene = Open();
    Block(near_first ? 10 : 20, near_first ? 7 : 8);
    Block(near_first ? 20 : 10, near_first ? 8 : 7);
    End_view_object_decl();
    EXPECT_EQ(Pick_shape(Root(scene), {7, 8}), 7) << near_first;
    EXPECT_GT(selectedObjectDepth_shape, 0.0f);
    EXPECT_LT(selectedObjectDepth_shape, 1.0f);
  }
}

TEST_F(Picking, NestedNamesGiveTheInnermostAskedId) {
  view_object_decl_type* inner = Open();
  Block(10, 8);
  End_view_object_decl();
  view_object_decl_type* scene = Open();
  // The block's name 8 nests inside the instance's name 7, so one hit carries both, and the asked
  // ids decide which is returned. Asking for 9 matches neither and gives -1.
  Instance(inner, 7);
  End_view_object_decl();
  view_object_inst_type* root = Root(scene);
  EXPECT_EQ(Pick_shape(root, {7, 8}), 8);
  EXPECT_EQ(Pick_shape(root, {7}), 7);
  EXPECT_EQ(Pick_shape(root, {8}), 8);
  EXPECT_EQ(Pick_shape(root, {9}), -1);
}

TEST_F(Picking, IdZeroIsNeverPickedAndNothingUnderTheMouseKeepsTheDepth) {
  view_object_decl_type* scene = Open();
  Block(10, 0);
  Block(20, 8);
  End_view_object_decl();
  view_object_inst_type* root = Root(scene);
  EXPECT_EQ(Pick_shape(root, {0, 8}), 8) << "the unnamed nearer block is not drawn";
  // Kept from a successful pick, to show that the miss which follows resets the id but not the
  // depth.
  float depth = selectedObjectDepth_shape;
  Mouse(1, 1);  // beside the blocks
  EXPECT_EQ(Pick_shape(root, {0, 8}), -1);
  EXPECT_EQ(selectedObjectDepth_shape, depth);
}

TEST_F(Picking, LayerQueuesArePickedInTheirOwnPasses) {
  surface_type* square = Square();
  Overlay(square, Facing(10, 2), With(Flat(kWhite), 2, 4));
  Overlay(square, Facing(5, 2), With(Flat(kWhite), 1));  // nearer, but without a selection id
  // Id 1 has to be asked for as 5001 in the underlay, whereas the next test finds underlay id 4
  // under its plain number.
  Underlay(square, Facing(5, 2), With(Flat(kWhite), -1, 1));
  EXPECT_EQ(Pick_overlay({4}), 4);
  pickingObjects_underlay->pushObject(5001);
  ProcessPicking_underlay();
  EXPECT_EQ(selectedObject_underlay, 5001) << "selection id 1 is named 5001";
}

// A higher layer covers a lower one in the frame whatever their depths, and so in the pick: the object shown
// under the mouse is picked, at its own depth.
TEST_F(Picking, AHigherLayerCoversALowerOneWhateverTheirDepths) {
  struct {
    const char* name;
    int32_t lower, higher;
    void (*draw)();
    void (*pick)();
    // Pointers, because the globals are read only after the pick has written them.
    const int32_t* picked;
    const float* depth;
  } const cases[] = {
      {"overlay", 1, 2, DrawOverlayObjects, ProcessPicking_overlay, &selectedObject_overlay,
       &selectedObjectDepth_overlay},
      {"underlay", -2, -1, DrawUnderlayObjects, ProcessPicking_underlay,
       &selectedObject_underlay, &selectedObjectDepth_underlay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    surface_type* square = Square();
    auto add = [&](const trans_type& T, const object_attributes_type& a) {
      if (c.higher > 0)
        Overlay(square, T, a);
      else
        Underlay(square, T, a);
    };
    // The higher layer is queued first and lies farther away, so neither queue order nor depth
    // favours it; only its layer can make id 4 win over id 2.
    add(Facing(10, 2), With(Flat({0, 1, 0}), c.higher, 4));  // farther, on top
    add(Facing(5, 2), With(Flat({1, 0, 0}), c.lower, 2));
    Clear();
    c.draw();
    ASSERT_EQ(Centre(), 0x00ff00u) << "the higher layer is shown";
    // Both lists are filled so that the same body serves either row; the pass that runs reads its
    // own.
    pickingObjects_overlay->pushObject(2);
    pickingObjects_overlay->pushObject(4);
    pickingObjects_underlay->pushObject(2);
    pickingObjects_underlay->pushObject(4);
    c.pick();
    EXPECT_EQ(*c.picked, 4);
    // The reciprocal of eye depth is linear in window depth, 0 giving glNear and 1 giving glFar.
    // The result must be near 10, the distance of the covering square; the covered one would give
    // 5.
    EXPECT_NEAR(1.0f / (1.0f / glNear + (1.0f / glFar - 1.0f / glNear) * *c.depth), 10.0f, 0.1f);
    // Without emptying both queues, the squares of the first row would still be queued in the
    // second.
    ResetOverlayObjects();
    ResetUnderlayObjects();
  }
}

TEST_F(Picking, AMouseLeftOfTheWindowPicksAtXZero) {
  Overlay(Square(), Facing(10, 6), With(Flat(kWhite), 1, 4));
  // The square reaches the left column of the picture, so the pick succeeds once the negative x is
  // brought up to 0, and mouseX holds the adjusted value.
  Mouse(-40, kSide / 2);
  EXPECT_EQ(Pick_overlay({4}), 4);
  EXPECT_EQ(mouseX, 0);
}

TEST_F(Picking, AnOverflowingSelectionBufferPicksNothingAndKeepsTheDepth) {
  surface_type* square = Square();
  // Ids 2 to 301 share one place, so every square is hit. The ids asked for include the first and
  // the last, so reading either end of a partly filled buffer would show.
  for (int32_t id = 2; id < 302; id++) Overlay(square, Facing(10, 2), With(Flat(kWhite), 1, id));
  // A value set by hand, so that a depth written by the overflowing pass would be noticed.
  selectedObjectDepth_overlay = 0.5f;
  EXPECT_EQ(Pick_overlay({2, 3, 301}), -1) << "300 records of 4 words overflow 1024";
  EXPECT_EQ(selectedObjectDepth_overlay, 0.5f);
}

}  // namespace
