// Transformation and coordinate-frame stacks: depth limits, composition modes, copies and conversions.
#include "foundation/transform_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "geometry_checks.h"
#include "ov_test.h"

namespace {

// The move and the scale do not commute, so applying them in the wrong order shows in the result.
// Each lists the translation first, then the images of the x, y and z axes.
const trans_type kMoveX{{1, 0, 0}, x_vector, y_vector, z_vector};
const trans_type kDouble{zero_vector, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};

// Both modules start from their initial modes; allocation failures stay off.
class Stacks : public testing::Test {
 protected:
  // The composition modes belong to the modules and not to a stack, so a mode set by one test
  // would otherwise carry over into the next. Alerts are cleared because some tests count them.
  void SetUp() override {
    Init_trans_stack();
    Init_coord_stack();
    ovtest::Clear_alerts();
  }
  void TearDown() override {
    // Failures are switched off here and not at the end of a test, so that a test that stops early
    // at an ASSERT cannot make allocations fail in later ones.
    Set_allocation_failures(0, 0);
    Init_trans_stack();
    Init_coord_stack();
  }
};

// Runs a body that must end the run with an application error carrying text.
void Expect_application_error(const std::function<void()>& body, const std::string& text) {
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  EXPECT_EQ(report.status, -1);
  EXPECT_NE(report.output.find(text), std::string::npos) << report.output;
  // This guards back() against an empty list. A failed ASSERT leaves only this helper, and the
  // calling test goes on. The last alert is checked because one test may call the helper several
  // times.
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_EQ(ovtest::Alerts().back().title, Error_row(kErrApplication)->title);
}

TEST_F(Stacks, NewStacksHoldTheIdentityAtHeightZero) {
  trans_stack_type* trans = New_trans_stack();
  coord_stack_type* coords = New_coord_stack();
  EXPECT_EQ(trans->height, 0);
  EXPECT_TRUE(Equal_trans(&trans->levels[0], &unit_trans));
  EXPECT_EQ(Coord_stack_height(coords), 0);
  coord_axes_type top;
  Get_coord_stack(coords, &top);
  EXPECT_TRUE(Equal_trans(&top.trans, &unit_axes.trans));
  EXPECT_TRUE(Equal_trans(&top.inverse, &unit_axes.inverse));
  // The free functions take the address of the pointer and set it to null, so the caller is not
  // left with a dangling pointer.
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
  EXPECT_EQ(trans, nullptr);
  EXPECT_EQ(coords, nullptr);
}

TEST_F(Stacks, SixtyFourPushesFitTheNextOverflows) {
  trans_stack_type* trans = New_trans_stack();
  coord_stack_type* coords = New_coord_stack();
  const coord_axes_type frame = Frame_of(kDouble);
  // Height 0 already holds a level, so 64 pushes fill levels 1 to 64 and a full stack has 65
  // levels in use.
  for (int i = 0; i < kMaxStackHeight; ++i) {
    Push_trans_stack(trans);
    // Alternating the two overloads shows that duplicating pushes and pushes of a given frame
    // count against the same limit. Both are then tried once more on the full stack.
    if (i % 2)
      Push_coord_stack(coords);
    else
      Push_coord_stack(coords, &frame);
  }
  EXPECT_EQ(trans->height, 64);
  EXPECT_EQ(Coord_stack_height(coords), 64);
  Expect_application_error([&] { Push_trans_stack(trans); }, "transformation stack overflow");
  Expect_application_error([&] { Push_coord_stack(coords); }, "coord stack overflow");
  Expect_application_error([&] { Push_coord_stack(coords, &frame); }, "coord stack overflow");
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, PopAtHeightZeroUnderflows) {
  trans_stack_type* trans = New_trans_stack();
  coord_stack_type* coords = New_coord_stack();
  // A push and a pop first bring each stack back to height 0, so the underflow is checked on a
  // used stack and not just on a new one.
  Push_trans_stack(trans);
  Pop_trans_stack(trans);
  Push_coord_stack(coords);
  Pop_coord_stack(coords);
  Expect_application_error([&] { Pop_trans_stack(trans); }, "transformation stack underflow");
  Expect_application_error([&] { Pop_coord_stack(coords); }, "coord stack underflow");
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, PushDuplicatesThePopRestores) {
  trans_stack_type* stack = New_trans_stack();
  stack->levels[0] = kDouble;
  Push_trans_stack(stack);
  // The pushed level starts as a copy of the one below. Overwriting level 1 and popping then shows
  // that level 0 was a separate value all along.
  EXPECT_TRUE(Equal_trans(&stack->levels[1], &kDouble));
  stack->levels[1] = kMoveX;
  Pop_trans_stack(stack);
  EXPECT_EQ(stack->height, 0);
  EXPECT_TRUE(Equal_trans(&stack->levels[0], &kDouble));
  Free_trans_stack(&stack);

  coord_stack_type* coords = New_coord_stack();
  const coord_axes_type frame = Frame_of(kMoveX);
  // The first push puts the frame at height 1, and the second duplicates it at height 2. Set then
  // replaces only height 2, so the pop must bring back the move and not the scale.
  Push_coord_stack(coords, &frame);
  Push_coord_stack(coords);
  coord_axes_type top;
  Get_coord_stack(coords, &top);
  EXPECT_TRUE(Equal_trans(&top.trans, &kMoveX));
  const coord_axes_type other = Frame_of(kDouble);
  Set_coord_stack(coords, &other);
  Pop_coord_stack(coords);
  Get_coord_stack(coords, &top);
  EXPECT_TRUE(Equal_trans(&top.trans, &kMoveX)) << "set changed only the top";
  Free_coord_stack(&coords);
}

// Pushing and composing a move by (1, 0, 0), then a scale by 2, in each mode: where (0, 0, 0) lands.
struct ModeCase {
  trans_mode_type trans_mode;
  coord_mode_type coord_mode;
  vector_type origin_lands_at;
};

// With premultiply, the newest transformation acts last: the origin moves to (1, 0, 0) and is then
// doubled to (2, 0, 0). With postmultiply, the newest acts first: doubling leaves the origin where
// it is, and the move then takes it to (1, 0, 0).
const ModeCase kModeCases[] = {
    {premultiply_trans, premultiply_coords, {2, 0, 0}},
    {postmultiply_trans, postmultiply_coords, {1, 0, 0}},
};

TEST_F(Stacks, CompositionOrderFollowsTheMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.trans_mode);
    Set_trans_mode(c.trans_mode);
    EXPECT_EQ(Get_trans_mode(), c.trans_mode);
    trans_stack_type* stack = New_trans_stack();
    Push_trans_stack(stack);
    Transform_trans_stack(stack, &kMoveX);
    Transform_trans_stack(stack, &kDouble);
    vector_type p = zero_vector;
    // Composition changes the top level in place, so the result is read at the current height,
    // which is 1 after the single push.
    Transform_point(&p, &stack->levels[stack->height]);
    EXPECT_EQ(p, c.origin_lands_at);
    Free_trans_stack(&stack);

    Set_coord_mode(c.coord_mode);
    EXPECT_EQ(Get_coord_mode(), c.coord_mode);
    coord_stack_type* coords = New_coord_stack();
    Push_coord_stack(coords);
    // Frame_of pairs a transformation with its inverse, the form that the coordinate stack stores
    // at each level.
    const coord_axes_type move = Frame_of(kMoveX), twice = Frame_of(kDouble);
    Transform_coord_stack(coords, &move);
    Transform_coord_stack(coords, &twice);
    coord_axes_type top;
    Get_coord_stack(coords, &top);
    vector_type q = zero_vector;
    Transform_point_from_axes(&q, &top);
    EXPECT_EQ(q, c.origin_lands_at);
    // Going back to the axes uses the stored inverse. A composition that updated only the forward
    // part would pass the check above and fail here, for example by leaving (2, 0, 0) away from
    // the origin.
    Transform_point_to_axes(&q, &top);
    EXPECT_TRUE(Near(q, zero_vector, 1e-6f)) << "the top's inverse was rebuilt";
    Free_coord_stack(&coords);
  }
}

TEST_F(Stacks, InitRestoresPremultiply) {
  // Both modes are first moved away from their defaults; otherwise the test would pass even if the
  // init functions did nothing.
  Set_trans_mode(postmultiply_trans);
  Set_coord_mode(postmultiply_coords);
  Init_trans_stack();
  Init_coord_stack();
  EXPECT_EQ(Get_trans_mode(), premultiply_trans);
  EXPECT_EQ(Get_coord_mode(), premultiply_coords);
}

TEST_F(Stacks, UnknownModeIsAnImpossibleCase) {
  trans_stack_type* trans = New_trans_stack();
  coord_stack_type* coords = New_coord_stack();
  const coord_axes_type frame = unit_axes;
  // The setters run outside Exit_status and so must accept an unknown mode quietly. The error
  // comes later, when a composition or a writer has to choose a case by that mode. TearDown puts
  // valid modes back.
  Set_trans_mode(trans_mode_type(2));
  Set_coord_mode(coord_mode_type(-1));
  EXPECT_EQ(ovtest::Exit_status([&] { Transform_trans_stack(trans, &kMoveX); }), -1);
  EXPECT_EQ(ovtest::Exit_status([&] { Transform_coord_stack(coords, &frame); }), -1);
  EXPECT_EQ(ovtest::Exit_status([] { Write_trans_mode(trans_mode_type(2)); }), -1);
  EXPECT_EQ(ovtest::Exit_status([] { Write_coord_mode(coord_mode_type(9)); }), -1);
  // Each of the four failing calls raises one alert, and SetUp cleared any earlier ones, so the
  // exact count also shows that no call raised a second.
  ASSERT_EQ(ovtest::Alerts().size(), 4u);
  for (const ovtest::Alert& alert : ovtest::Alerts()) EXPECT_EQ(alert.title, Error_row(kErrBadCase)->title);
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, CopiesAreIndependent) {
  trans_stack_type* trans = New_trans_stack();
  Push_trans_stack(trans);
  trans->levels[1] = kMoveX;
  trans_stack_type* trans_copy = Copy_trans_stack(trans);
  EXPECT_EQ(trans_copy->height, 1);
  EXPECT_TRUE(Equal_trans(&trans_copy->levels[1], &kMoveX));
  // Changing the copy tests both parts of its state: the push must not raise the original's
  // height, and the new level 1 must not show through in the original.
  Push_trans_stack(trans_copy);
  trans_copy->levels[1] = kDouble;
  EXPECT_EQ(trans->height, 1);
  EXPECT_TRUE(Equal_trans(&trans->levels[1], &kMoveX));

  coord_stack_type* coords = New_coord_stack();
  const coord_axes_type frame = Frame_of(kMoveX);
  Push_coord_stack(coords, &frame);
  coord_stack_type* coords_copy = Copy_coord_stack(coords);
  Push_coord_stack(coords_copy);
  EXPECT_EQ(Coord_stack_height(coords), 1);
  EXPECT_EQ(Coord_stack_height(coords_copy), 2);
  Free_trans_stack(&trans);
  Free_trans_stack(&trans_copy);
  Free_coord_stack(&coords);
  Free_coord_stack(&coords_copy);
}

TEST_F(Stacks, ResetGoesBackToTheIdentity) {
  trans_stack_type* trans = New_trans_stack();
  // The bottom level is changed before the push, so a reset that only put the height back to 0
  // would leave the scale there and fail.
  trans->levels[0] = kDouble;
  Push_trans_stack(trans);
  Reset_trans_stack(trans);
  EXPECT_EQ(trans->height, 0);
  EXPECT_TRUE(Equal_trans(&trans->levels[0], &unit_trans));
  coord_stack_type* coords = New_coord_stack();
  const coord_axes_type frame = Frame_of(kDouble);
  // At height 0, Set replaces the base level itself, which gives the reset something to undo
  // besides the height.
  Set_coord_stack(coords, &frame);
  Push_coord_stack(coords);
  Reset_coord_stack(coords);
  coord_axes_type top;
  Get_coord_stack(coords, &top);
  EXPECT_EQ(Coord_stack_height(coords), 0);
  EXPECT_TRUE(Equal_trans(&top.trans, &unit_trans));
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, ConversionsKeepHeightAndEveryLevel) {
  RandomGeometry random(64);
  trans_stack_type* trans = New_trans_stack();
  // Pushing before writing leaves level 0 as the identity and fills levels 1 to 5. The loops below
  // start at 0, so the untouched base is compared too.
  for (int level = 1; level <= 5; ++level) {
    Push_trans_stack(trans);
    trans->levels[level] = random.Invertible_trans();
  }
  coord_stack_type* coords = Trans_to_coord_stack(trans);
  EXPECT_EQ(Coord_stack_height(coords), 5);
  for (int level = 0; level <= 5; ++level) {
    // The transformation stack holds no inverses, so the conversion has to work one out for each
    // level. It must match the one from Frame_of exactly, not just closely.
    coord_axes_type expected = Frame_of(trans->levels[level]);
    EXPECT_TRUE(Equal_trans(&coords->levels[level].trans, &expected.trans)) << level;
    EXPECT_TRUE(Equal_trans(&coords->levels[level].inverse, &expected.inverse)) << level;
  }
  // Going back only drops the inverses. The transformations themselves must return without any
  // rounding, hence the exact comparison with the originals.
  trans_stack_type* back = Coord_to_trans_stack(coords);
  EXPECT_EQ(back->height, 5);
  for (int level = 0; level <= 5; ++level)
    EXPECT_TRUE(Equal_trans(&back->levels[level], &trans->levels[level])) << level;
  Free_trans_stack(&trans);
  Free_trans_stack(&back);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, WritersPrintModesAndLevels) {
  struct Case {
    std::function<void()> write;
    const char* expected;
  } cases[] = {
      {[] { Write_trans_mode(premultiply_trans); }, "premultiply_trans"},
      {[] { Write_trans_mode(postmultiply_trans); }, "postmultiply_trans"},
      {[] { Write_coord_mode(premultiply_coords); }, "premultiply_coords"},
      {[] { Write_coord_mode(postmultiply_coords); }, "postmultiply_coords"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
  }
  trans_stack_type* trans = New_trans_stack();
  Push_trans_stack(trans);
  testing::internal::CaptureStdout();
  // The writer lists the levels from the bottom up to the current height, so one push gives two
  // entries. Both levels are the identity, and the expected text shows no matrix rows under their
  // headings.
  Write_trans_stack(trans);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "trans_stack:\nlevel =            0\ntrans:\nlevel =            1\ntrans:\n");
  coord_stack_type* coords = New_coord_stack();
  testing::internal::CaptureStdout();
  Write_coord_stack(coords);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "coord_stack:\nlevel =            0\ncoord axes:\n");
  Free_trans_stack(&trans);
  Free_coord_stack(&coords);
}

TEST_F(Stacks, ExhaustedHeapIsAnOutOfMemoryError) {
  Set_allocation_failures(0, 1);
  EXPECT_EQ(ovtest::Exit_status([] { New_trans_stack(); }), -1);
  // The setting is made again so that the second constructor meets a failing allocation of its
  // own. Each failure must end the run with status -1 instead of handing a null stack to the
  // caller.
  Set_allocation_failures(0, 1);
  EXPECT_EQ(ovtest::Exit_status([] { New_coord_stack(); }), -1);
  ASSERT_EQ(ovtest::Alerts().size(), 2u);
  for (const ovtest::Alert& alert : ovtest::Alerts()) EXPECT_EQ(alert.title, Error_row(kErrOutOfMemory)->title);
}

}  // namespace
