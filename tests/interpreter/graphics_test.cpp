// Shapes, pictures and anims in whole programs: the shape instance cache across calls and frames, frame
// numbers, the model context that shapes inherit and restore, frozen shader arguments, the statements
// after a shape call, and the engine lock around the drawing of each frame.
#include <algorithm>
#include <vector>

#include "interpret_support.h"
#include "raytrace/unit_lists.h"
#include "shape_program_support.h"
#include "foundation/engine_lock.h"
#include "interpreter/model_context.h"
#include "interpreter/native_names.h"
#include "interpreter/shape_cache.h"
#include "interpreter/native_binding.h"
#include "program/stmts.h"
#include "render/render_state.h"
#include "render/render_calls.h"
#include "render/object_identity.h"
#include "render/scene_objects.h"

namespace {

class Graphics : public runtimetest::ShapeProgramTest {
 protected:
  void SetUp() override {
    ShapeProgramTest::SetUp();
    starting_frame_number = 0;  // as the start-up leaves it when the command line names no starting frame
  }

  // The model transformation "trans" (a header and the x, y and z axes and origin) and the colour.
  void Bind_model_globals() {
    Native_var(integer_decl, "trans", trans_data);
    x_axis = b.Var(vector_decl, "x_axis");
    y_axis = b.Var(vector_decl, "y_axis");
    z_axis = b.Var(vector_decl, "z_axis");
    origin = b.Var(vector_decl, "origin");
    color = Native_var(vector_decl, "color", kNativeModelKinds + color_data);
  }

  // The frame number, set to a value by the program's first statement.
  void Bind_frame_number(int32_t value) {
    frame = Native_var(integer_decl, "frame_number", kNativeModelKinds + frame_number_data);
    b.Main({b.Assign(frame, b.Int(value))});
  }

  // The program's statements after the model globals get the identity and a colour.
  void Main(Stmts stmts) {
    b.Main({b.Assign(x_axis, b.Vector(1, 0, 0)), b.Assign(y_axis, b.Vector(0, 1, 0)),
            b.Assign(z_axis, b.Vector(0, 0, 1)), b.Assign(origin, b.Vector(5, 5, 5)),
            b.Assign(color, b.Vector(1, 0, 0))});
    b.Main(stmts);
  }

  // The values of the recorded calls of a kind, in order.
  static std::vector<int32_t> Values(render_call_kind_type kind) {
    std::vector<int32_t> values;
    for (const render_call_type& call : Render_calls())
      if (call.kind == kind) values.push_back(call.value);
    return values;
  }

  // The object that the last picture drew, and its members' objects.
  static const object_decl_type* Picture_object() {
    const object_inst_type* scene = geometry_scene_ptr;
    return scene ? scene->decl : nullptr;
  }
  static std::vector<const object_decl_type*> Member_objects() {
    std::vector<const object_decl_type*> objects;
    for (const object_inst_type* member = Picture_object()->first; member; member = member->next)
      objects.push_back(member->decl);
    return objects;
  }

  decl_type* x_axis = nullptr;  // the model transformation's axes and origin
  decl_type* y_axis = nullptr;
  decl_type* z_axis = nullptr;
  decl_type* origin = nullptr;
  decl_type* color = nullptr;   // the current colour
  decl_type* frame = nullptr;   // the frame number
};

TEST_F(Graphics, AShapeCalledTwiceWithEqualParametersIsBuiltOnceAndInstancedTwice) {
  Bind_model_globals();
  decl_type* box = Shape("box", scalar_decl);
  decl_type* scene = Picture("scene", {b.Call(box, {b.Scalar(1)}), b.Call(box, {b.Scalar(1)})});
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built ");
  EXPECT_EQ(Values(new_object_call).size(), 2u) << "the picture's object and the shape's";
  ASSERT_NE(Picture_object(), nullptr);
  std::vector<const object_decl_type*> members = Member_objects();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], members[1]);
  EXPECT_NE(members[0], Picture_object());
}

TEST_F(Graphics, AShapeCalledWithDifferentParametersIsBuiltForEach) {
  Bind_model_globals();
  decl_type* box = Shape("box", scalar_decl);
  decl_type* scene =
      Picture("scene", {b.Call(box, {b.Scalar(1)}), b.Call(box, {b.Scalar(2)}), b.Call(box, {b.Scalar(1)})});
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built built ");
  std::vector<const object_decl_type*> members = Member_objects();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_NE(members[0], members[1]);
  EXPECT_EQ(members[0], members[2]) << "the third call finds the older entry";
}

TEST_F(Graphics, AShapeWithAnArrayParameterIsBuiltOnEveryCall) {
  Bind_model_globals();
  decl_type* label = Shape("label", array_decl);
  decl_type* scene = Picture("scene", {b.Call(label, {b.String("a")}), b.Call(label, {b.String("a")})});
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built built ");
  std::vector<const object_decl_type*> members = Member_objects();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_NE(members[0], members[1]);
  EXPECT_EQ(runtimetest::Handles_in_use(), 0) << "the parameter copies let go of nothing they did not hold";
}

// A shape stays cached while a picture instances it; once a frame leaves it out it is freed, and the next
// call builds it again.
TEST_F(Graphics, AShapeThatLeavesTheSceneIsBuiltAgainWhenItReturns) {
  Bind_model_globals();
  decl_type* show = b.Var(boolean_decl, "show");
  decl_type* box = Shape("box", scalar_decl);
  decl_type* scene = Picture("scene", {b.If(b.Id(show), {b.Call(box, {b.Scalar(1)})})});
  Main({b.Assign(show, b.Bool(true)), b.Call(scene, {}), b.Write_string("| "), b.Call(scene, {}),
        b.Write_string("| "), b.Assign(show, b.Bool(false)), b.Call(scene, {}), b.Write_string("| "),
        b.Assign(show, b.Bool(true)), b.Call(scene, {})});
  EXPECT_EQ(Output(), "built | | | built ");
  EXPECT_EQ(Values(next_object_group_call), (std::vector<int32_t>{0, 1, 2, 1}))
      << "each frame frees the previous picture's object; the third also the shape's";
}

// Inside an anim each picture draws one frame; the frame-number global holds the starting frame while the
// first picture is built and drawn and grows by 1 after each frame.
TEST_F(Graphics, APictureInsideAnAnimDrawsOneFramePerPassAndAdvancesTheFrameNumber) {
  Bind_model_globals();
  Bind_frame_number(0);
  decl_type* scene = Picture("scene", {b.Write(integer_write, b.Id(frame)), b.Write_string(" ")});
  decl_type* movie = b.Begin_code(anim, "movie");
  decl_type* pass = b.Var(integer_decl, "pass");
  b.Body({b.For(pass, b.Int(1), b.Int(3), {b.Call(scene, {})})});
  b.End_code();
  Main({b.Call(movie, {}), b.Write(integer_write, b.Id(frame)), b.Write_string(" "), b.Call(scene, {})});
  EXPECT_EQ(Output(), "1 2 3 4 4 ") << "after the anim, pictures leave the number alone";
  EXPECT_EQ(Values(draw_picture_call), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(Graphics, AnAnimStartsAtTheStartingFrameThatTheCommandLineChose) {
  Bind_model_globals();
  Bind_frame_number(0);
  decl_type* scene = Picture("scene", {});
  decl_type* movie = b.Begin_code(anim, "movie");
  b.Body({b.Call(scene, {}), b.Call(scene, {})});
  b.End_code();
  Main({b.Call(movie, {}), b.Write(integer_write, b.Id(frame))});
  starting_frame_number = 7;
  EXPECT_EQ(Output(), "9");
  EXPECT_EQ(Values(draw_picture_call), (std::vector<int32_t>{7, 8}));
}

// The frame number is a 32-bit applet integer: the frame after the largest one wraps to the smallest.
TEST_F(Graphics, TheFrameAfterTheLargestNumberWrapsAround) {
  Bind_model_globals();
  Bind_frame_number(0);
  decl_type* scene = Picture("scene", {});
  decl_type* movie = b.Begin_code(anim, "movie");
  b.Body({b.Assign(frame, b.Int(2147483647)), b.Call(scene, {}), b.Write(integer_write, b.Id(frame))});
  b.End_code();
  Main({b.Call(movie, {})});
  EXPECT_EQ(Output(), "-2147483648");
  EXPECT_EQ(Values(draw_picture_call), (std::vector<int32_t>{2147483647}));
}

TEST_F(Graphics, APictureWithoutAnAnimLeavesTheFrameNumberAlone) {
  Bind_model_globals();
  Bind_frame_number(12);
  decl_type* scene = Picture("scene", {});
  Main({b.Call(scene, {}), b.Call(scene, {}), b.Write(integer_write, b.Id(frame))});
  EXPECT_EQ(Output(), "12");
  EXPECT_EQ(Values(draw_picture_call), (std::vector<int32_t>{12, 12}));
}

// A shape's body starts from the unit transformation and no colour; what it does to them is gone after the
// call, for the picture that called it and for the program around the picture.
TEST_F(Graphics, TheCallersTransformationAndColourAreUnchangedAfterAShapeThatMovesItsOwn) {
  Bind_model_globals();
  decl_type* mover = b.Begin_code(shape, "mover");
  b.Body({b.Write(vector_write, b.Id(origin)), b.Write_string("; "), b.Assign(origin, b.Vector(9, 9, 9)),
          b.Assign(x_axis, b.Vector(2, 0, 0)), b.Assign(color, b.Vector(0, 0, 1))});
  b.End_code();
  decl_type* scene = Picture("scene", {b.Assign(origin, b.Vector(1, 2, 3)), b.Call(mover, {}),
                                       b.Write(vector_write, b.Id(origin)), b.Write_string("; ")});
  Main({b.Call(scene, {}), b.Write(vector_write, b.Id(origin)), b.Write_string("; "),
        b.Write(vector_write, b.Id(x_axis)), b.Write_string("; "), b.Write(vector_write, b.Id(color))});
  EXPECT_EQ(Output(),
            "0.0000 0.0000 0.0000; 1.0000 2.0000 3.0000; 5.0000 5.0000 5.0000; 1.0000 0.0000 0.0000; "
            "1.0000 0.0000 0.0000");
  const object_inst_type* placed = Picture_object()->first;
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->trans.origin, (vector_type{1, 2, 3})) << "placed where the picture stood";
  EXPECT_EQ(placed->trans.x_axis, (vector_type{1, 0, 0}));
  const trans_type& main_trans = model_trans_stack_ptr->levels[model_trans_stack_ptr->height];
  EXPECT_EQ(main_trans.origin, (vector_type{5, 5, 5}));
  EXPECT_EQ(save_model_trans_stack_ptr->height, 0) << "every save was restored";
  EXPECT_EQ(save_model_attr_stack_ptr->level, 0);
}

// Shape calls nest no deeper than the model and save stacks hold: a shape that calls itself ends the run
// with an application error, not a crash.
TEST_F(Graphics, ShapesNestedDeeperThanTheStacksHoldEndTheRunWithAnApplicationError) {
  Bind_model_globals();
  decl_type* deep = b.Begin_code(shape, "deep");
  b.Body({b.Call(deep, {})});
  b.End_code();
  decl_type* scene = Picture("scene", {b.Call(deep, {})});
  Main({b.Call(scene, {})});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::other_error) << outcome.output;
  EXPECT_NE(outcome.message.find("stack overflow"), std::string::npos) << outcome.message;
}

TEST_F(Graphics, ShapesInsideShapesNestTheirObjects) {
  Bind_model_globals();
  decl_type* leaf = Shape("leaf");
  decl_type* branch = b.Begin_code(shape, "branch");
  b.Body({b.Assign(origin, b.Vector(0, 1, 0)), b.Call(leaf, {}), b.Call(leaf, {})});
  b.End_code();
  decl_type* scene = Picture("scene", {b.Call(branch, {})});
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built ");
  const object_decl_type* tree = Member_objects().at(0);
  ASSERT_EQ(tree->count, 2);
  EXPECT_EQ(tree->first->decl, tree->last->decl);
  EXPECT_EQ(tree->first->trans.origin, (vector_type{0, 1, 0})) << "the branch's own transformation";
  EXPECT_EQ(save_model_trans_stack_ptr->height, 0);
}

// The shader call attached to a shape call keeps the argument values it had when the shape was called.
TEST_F(Graphics, AShadersArgumentsAreFrozenWhenTheShapeIsCalled) {
  Bind_model_globals();
  decl_type* grey = b.Begin_code(shader, "grey");
  b.Param(scalar_decl, "level");
  b.Body({b.Answer(vector_answer, b.Vector(0, 0, 0))});
  b.End_code();
  decl_type* box = Shape("box");
  decl_type* scene = b.Begin_code(picture, "scene");
  decl_type* level = b.Var(scalar_decl, "level");
  stmt_type* call = b.Call(box, {});
  call->method.shader_data = New_stmt_data();
  call->method.shader_data->shader_stmt = b.Call(grey, {b.Binary(scalar_multiply, b.Arg(level), b.Scalar(2))});
  b.Body({b.Assign(level, b.Scalar(0.25f)), call, b.Assign(level, b.Scalar(0.75f))});
  b.End_code();
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built ");
  const object_attributes_type& attributes = *Picture_object()->first->attributes;
  ASSERT_TRUE(attributes.is_set[shader_attribute]);
  ASSERT_NE(attributes.shader, nullptr);
  EXPECT_NE(attributes.shader, call->method.shader_data->shader_stmt) << "a copy";
  const expr_type* argument = attributes.shader->method.param_stmts->assign.rhs;
  ASSERT_EQ(argument->kind, scalar_lit);
  EXPECT_EQ(argument->scalar_value, 0.5f);
  EXPECT_FALSE(attributes.is_set[edge_shader_attribute]);
  EXPECT_FALSE(Picture_object()->first->next) << "one instance";
}

// A frozen shader call is shared by the instances made under it (the call's own and the shapes its "with"
// statements place), also when the shape comes from the instance cache, and destroyed once: with the frame
// that ends it, or when the scene goes.
TEST_F(Graphics, FrozenShaderCallsLiveAsLongAsTheirInstances) {
  Bind_model_globals();
  decl_type* grey = b.Begin_code(shader, "grey");
  b.Body({b.Answer(vector_answer, b.Vector(0, 0, 0))});
  b.End_code();
  decl_type* box = Shape("box");
  decl_type* ball = Shape("ball");
  auto shaded_box = [&](stmt_type* with) {
    stmt_type* call = b.Call(box, {});
    call->method.shader_data = New_stmt_data();
    call->method.shader_data->shader_stmt = b.Call(grey, {});
    call->method.return_stmts = with;
    return call;
  };
  decl_type* scene = Picture("scene", {shaded_box(b.Call(ball, {})), shaded_box(nullptr)});
  Main({b.Call(scene, {}), b.Call(scene, {}), b.Call(scene, {})});
  Init_object_units();  // an earlier run's scene goes first
  int32_t alive = Stmt_count();
  EXPECT_EQ(Output(), "built built ");
  std::vector<const object_inst_type*> placed;
  for (const object_inst_type* member = Picture_object()->first; member; member = member->next)
    placed.push_back(member);
  ASSERT_EQ(placed.size(), 3u) << "the box, the ball it placed, the cached box";
  EXPECT_EQ(placed[0]->attributes->shader, placed[1]->attributes->shader) << "the ball under the box's call";
  EXPECT_NE(placed[1]->attributes->shader, placed[2]->attributes->shader) << "one call each";
  Init_object_units();
  EXPECT_EQ(Stmt_count(), alive) << "every frozen call destroyed, each once";
}

// A call's return statements run before its after statements; after statements that leave the
// transformation alone place the shape as a call without them. What they change is gone after the call.
TEST_F(Graphics, AfterStatementsThatKeepTheTransformationPlaceTheShapeAsWithoutThem) {
  Bind_model_globals();
  decl_type* box = Shape("box");
  stmt_type* plain = b.Call(box, {});
  stmt_type* with_after = b.Call(box, {});
  with_after->method.return_stmts = b.Write_string("return ");
  with_after->method.after_stmts =
      TreeBuilder::Link({b.Write_string("after "), b.Assign(color, b.Vector(0, 0, 1))});
  decl_type* scene = Picture("scene", {b.Assign(origin, b.Vector(1, 2, 3)), b.Assign(color, b.Vector(0, 1, 0)),
                                       plain, with_after, b.Write(vector_write, b.Id(x_axis)),
                                       b.Write_string(" "), b.Write(vector_write, b.Id(color))});
  Main({b.Call(scene, {})});
  EXPECT_EQ(Output(), "built return after 1.0000 0.0000 0.0000 0.0000 1.0000 0.0000");
  std::vector<const object_inst_type*> placed;
  for (const object_inst_type* member = Picture_object()->first; member; member = member->next)
    placed.push_back(member);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_TRUE(Equal_trans(&placed[0]->trans, &placed[1]->trans));
  EXPECT_EQ(placed[1]->trans.origin, (vector_type{1, 2, 3}));
}

// Each frame is drawn holding g_Lock, and the picture's window is opened or selected holding it; the
// picture's scene is built without it.
TEST_F(Graphics, TheEngineLockIsHeldWhileAFrameIsDrawnAndFreeOutside) {
  Bind_model_globals();
  decl_type* box = Shape("box");
  decl_type* scene = Picture("scene", {b.Call(box, {})});
  Main({b.Call(scene, {}), b.Call(scene, {})});
  Output();
  int drawn = 0;
  for (const render_call_type& call : Render_calls()) {
    bool drawing = call.kind == set_window_viewing_call || call.kind == init_window_call ||
                   call.kind == draw_picture_call || call.kind == next_object_group_call;
    drawn += call.kind == draw_picture_call ? 1 : 0;
    EXPECT_EQ(call.engine_locked, drawing) << call.kind;
  }
  EXPECT_EQ(drawn, 2);
  ASSERT_TRUE(g_Lock.TryLock()) << "free once the run is over";
  g_Lock.Unlock();
}

// A picture whose statements set an aspect ratio of 0 stops the run with "Invalid aspect ratio." when the
// frame's viewing is set, which happens while the lock is held; the lock is free afterwards all the same.
TEST_F(Graphics, AnErrorWhileAFrameIsDrawnReleasesTheEngineLock) {
  Bind_model_globals();
  decl_type* aspect = Native_var(scalar_decl, "aspect_ratio", kNativeModelKinds + aspect_ratio_data);
  decl_type* scene = Picture("scene", {b.Assign(aspect, b.Scalar(0))});
  Main({b.Assign(aspect, b.Scalar(1)), b.Call(scene, {})});
  runtimetest::Outcome outcome = Run();
  EXPECT_NE(outcome.ending, runtimetest::Ending::returned);
  EXPECT_NE(outcome.output.find("Invalid aspect ratio."), std::string::npos) << outcome.output;
  EXPECT_EQ(Values(init_window_call).size(), 1u) << "the window opened before the frame";
  std::vector<bool> locked;
  for (const render_call_type& call : Render_calls())
    if (call.kind == set_window_viewing_call) locked.push_back(call.engine_locked);
  EXPECT_EQ(locked, (std::vector<bool>{true, true})) << "the window's and the frame's viewing set under the lock";
  EXPECT_TRUE(Values(draw_picture_call).empty());
  ASSERT_TRUE(g_Lock.TryLock());
  g_Lock.Unlock();
}

// A picture called while this thread draws a frame (a shader calling it) stops the run instead of taking
// g_Lock a second time, before its window or scene is touched.
TEST_F(Graphics, APictureCalledWhileAFrameIsDrawnStopsTheRun) {
  Bind_model_globals();
  decl_type* scene = Picture("scene", {});
  Main({b.Call(scene, {})});
  g_Lock.Lock();
  auto outcome = Run();
  g_Lock.Unlock();
  EXPECT_NE(outcome.ending, runtimetest::Ending::returned);
  EXPECT_NE(outcome.output.find("Cannot draw a picture while a picture is being drawn."), std::string::npos)
      << outcome.output;
  EXPECT_TRUE(Values(init_window_call).empty());
  EXPECT_TRUE(Values(draw_picture_call).empty());
}

TEST_F(Graphics, APictureOpensItsWindowOnceAndEachPictureHasItsOwn) {
  Bind_model_globals();
  decl_type* first = Picture("first", {});
  decl_type* second = Picture("second", {});
  Main({b.Call(first, {}), b.Call(second, {}), b.Call(first, {})});
  Output();
  EXPECT_EQ(Values(init_window_call), (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(Values(begin_object_group_call), (std::vector<int32_t>{1, 2, 1})) << "groups by picture number";
  EXPECT_STREQ(Index_decl_list(Picture_object()->id)->name, "first") << "named after its declaration";
}

// The end of the block that declares a shape drops its cached objects.
TEST_F(Graphics, LeavingTheBlockThatDeclaresAShapeDropsItsCachedObjects) {
  Bind_model_globals();
  decl_type* outer = b.Begin_code(verb, "outer");
  decl_type* box = Shape("box");
  decl_type* scene = Picture("scene", {b.Call(box, {})});
  b.Body({b.Call(scene, {})});
  b.End_code();
  Main({b.Call(outer, {}), b.Call(outer, {})});
  EXPECT_EQ(Output(), "built built ");
}

TEST_F(Graphics, ShapesCalledOutsideAPictureRestoreTheContextToo) {
  Bind_model_globals();
  decl_type* mover = b.Begin_code(shape, "mover");
  b.Body({b.Assign(origin, b.Vector(9, 9, 9))});
  b.End_code();
  Main({b.Call(mover, {}), b.Call(mover, {}), b.Write(vector_write, b.Id(origin))});
  EXPECT_EQ(Output(), "5.0000 5.0000 5.0000");
  EXPECT_EQ(Values(new_object_call).size(), 1u) << "cached between the calls";
}

}  // namespace
