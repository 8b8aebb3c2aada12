// Scene objects and primitive instances at the limits of their lifetimes: applet code that a shape call's
// return and after statements run while the call's object or primitive waits to be placed.
#include <ostream>
#include <string>
#include <vector>

#include "../natives/collision_query_support.h"
#include "interpret_support.h"
#include "raytrace/unit_lists.h"
#include "shape_program_support.h"
#include "interpreter/native_names.h"
#include "interpreter/native_binding.h"
#include "program/stmts.h"
#include "raytrace/ray_scene.h"
#include "render/object_identity.h"
#include "render/render_calls.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

using runtimetest::Ending;

constexpr int32_t kSphereRow = 46;  // the native sphere: centre, radius, two longitudes, two latitudes

class GraphicsLifetimes : public runtimetest::ShapeProgramTest {
 protected:
  void SetUp() override {
    ShapeProgramTest::SetUp();
    starting_frame_number = 0;
    Native_var(integer_decl, "trans", trans_data);
    decl_type* x_axis = b.Var(vector_decl, "x_axis");
    decl_type* y_axis = b.Var(vector_decl, "y_axis");
    decl_type* z_axis = b.Var(vector_decl, "z_axis");
    decl_type* origin = b.Var(vector_decl, "origin");
    b.Main({b.Assign(x_axis, b.Vector(1, 0, 0)), b.Assign(y_axis, b.Vector(0, 1, 0)),
            b.Assign(z_axis, b.Vector(0, 0, 1)), b.Assign(origin, b.Vector(0, 0, 0))});
  }
  // What the player releases when an applet stops: the view objects and the ray tracer's records.
  void TearDown() override {
    Shutdown_raytrace();
    Release_preview();
    ShapeProgramTest::TearDown();
  }

  // The native sphere.
  decl_type* Sphere() {
    decl_type* decl = b.Begin_native_code(shape, "sphere", kSphereRow);
    b.Param(vector_decl);
    for (int i = 0; i < 5; i++) b.Param(scalar_decl);
    b.End_code();
    return decl;
  }

  stmt_type* Sphere_call(decl_type* sphere, float radius) {
    return b.Call(sphere, {b.Vector(0, 0, 0), b.Scalar(radius), b.Scalar(0), b.Scalar(360), b.Scalar(-90),
                           b.Scalar(90)});
  }

  static int Count(render_call_kind_type kind) {
    int count = 0;
    for (const render_call_type& call : Render_calls()) count += call.kind == kind ? 1 : 0;
    return count;
  }

  // The members of the object that the last picture drew.
  static std::vector<const object_inst_type*> Members() {
    std::vector<const object_inst_type*> members;
    if (!geometry_scene_ptr || !geometry_scene_ptr->decl) return members;
    for (const object_inst_type* member = geometry_scene_ptr->decl->first; member; member = member->next)
      members.push_back(member);
    return members;
  }
};

// A shape call whose after statements draw a picture: the picture's frame frees what no group reaches, which
// includes the shape's object until it is placed. The object must still be there to be placed afterwards.
struct Placement_case {
  const char* name;
  bool in_picture;  // the call is made in a picture's body, else at the top of the program
  bool cached;      // the shape was built by an earlier call
  const char* output;  // "built " each time the body runs
};

void PrintTo(const Placement_case& c, std::ostream* os) { *os << c.name; }

class AfterStatementsDrawing : public GraphicsLifetimes, public testing::WithParamInterface<Placement_case> {};

TEST_P(AfterStatementsDrawing, LeaveTheShapesObjectToBePlaced) {
  const Placement_case& c = GetParam();
  decl_type* box = Shape("box");
  decl_type* inner = Picture("inner", {});
  stmt_type* call = b.Call(box, {});
  call->method.after_stmts = b.Call(inner, {});
  stmt_type* first = c.cached ? b.Call(box, {}) : b.Write_string("");
  if (c.in_picture) {
    decl_type* outer = Picture("outer", {first, call});
    b.Main({b.Call(outer, {}), b.Write_string("done")});
  } else {
    b.Main({first, call, b.Write_string("done")});
  }
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, c.output);
  const object_decl_type* placed = c.in_picture ? Members().back()->decl : geometry_scene_ptr->decl;
  ASSERT_NE(placed, nullptr);
  EXPECT_STREQ(Index_decl_list(placed->id)->name, "box");
  EXPECT_EQ(Index_decl_list(placed->id)->decl, placed) << "a live object";
}

INSTANTIATE_TEST_SUITE_P(Calls, AfterStatementsDrawing,
                         testing::Values(Placement_case{"Top", false, false, "built done"},
                                         Placement_case{"TopCached", false, true, "built done"},
                                         Placement_case{"InPicture", true, false, "built done"},
                                         Placement_case{"InPictureCached", true, true, "built done"}),
                         [](const testing::TestParamInfo<Placement_case>& info) { return info.param.name; });

// A picture call whose after statements call the same picture: the inner call begins the picture's group
// anew, and its frame would free the outer call's object.
TEST_F(GraphicsLifetimes, APictureDrawnFromItsOwnCallsAfterStatementsKeepsTheOuterCallsObject) {
  decl_type* scene = Picture("scene", {b.Write_string("scene ")});
  stmt_type* call = b.Call(scene, {});
  call->method.after_stmts = b.Call(scene, {});
  b.Main({call, b.Write_string("done")});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "scene scene done");
  EXPECT_EQ(Count(draw_picture_call), 2);
}

// A native shape whose return statements place another native shape: each call places its own primitive.
TEST_F(GraphicsLifetimes, ANativeShapePlacedFromTheReturnStatementsOfAnotherKeepsBoth) {
  decl_type* sphere = Sphere();
  stmt_type* outer = Sphere_call(sphere, 1);
  outer->method.return_stmts = Sphere_call(sphere, 2);
  decl_type* scene = Picture("scene", {outer});
  b.Main({b.Call(scene, {})});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(Count(inst_geom_prim_call), 2);
  EXPECT_EQ(Members().size(), 2u);
}

// The same through a collision query in the after statements: the query's own group ends and its frame
// frees what no group reaches, the shape's object among it.
class QueryInAfterStatements : public collisiontest::CollisionQueryTest {};

TEST_F(QueryInAfterStatements, LeavesTheShapesObjectToBePlaced) {
  auto ball = [this](const char* name, float radius) {
    decl_type* decl = b.Begin_code(shape, name);
    b.Body({b.Write_string(name), b.Call(sphere_, {b.Vector(0, 0, 0), b.Scalar(radius), b.Scalar(0),
                                                   b.Scalar(360), b.Scalar(-90), b.Scalar(90)})});
    b.End_code();
    return decl;
  };
  decl_type* placed = ball("placed ", 1);
  decl_type* queried = ball("queried ", 2);
  stmt_type* call = b.Call(placed, {});
  call->method.after_stmts = Closest_to_point({0, 0, 10}, queried);
  b.Main({call, b.Write_string(" done")});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "placed queried -0.0000 0.0000 2.0000 done") << "built once";
  ASSERT_NE(geometry_scene_ptr, nullptr);
  EXPECT_EQ(Index_decl_list(geometry_scene_ptr->decl->id)->decl, geometry_scene_ptr->decl) << "a live object";
}

// Frames ray traced, 16 pixels square, of a ball whose shader runs applet code while the frame is drawn.
template <class Base>
class ShadedFrame : public Base {
 protected:
  // The render mode (the applet counts it from 1), eye, facets (0: ray traced) and window size globals.
  void Bind_shaded_frame() {
    decl_type* mode = this->Native_var(integer_decl, "render_mode", kNativeModelKinds + render_mode_data);
    decl_type* eye = this->Native_var(vector_decl, "eye", kNativeModelKinds + eye_data);
    for (auto [name, kind] : {std::pair{"width", width_data}, std::pair{"height", height_data}}) {
      decl_type* side = this->Native_var(integer_decl, name, kNativeModelKinds + kind);
      side->data.init_stmt = this->b.Assign(side, this->b.Int(16));
    }
    decl_type* facets = this->Native_var(integer_decl, "facets", kNativeModelKinds + facets_data);
    shaded_ = this->b.Var(integer_decl, "shaded");
    this->b.Main({this->b.Assign(mode, this->b.Int(shaded + 1)), this->b.Assign(eye, this->b.Vector(0, -10, 0)),
                  this->b.Assign(facets, this->b.Int(0)), this->b.Assign(shaded_, this->b.Int(0))});
  }

  // A shader that counts its runs in "shaded" and runs the statement each time.
  decl_type* Counting_shader(stmt_type* stmt) {
    decl_type* decl = this->b.Begin_code(shader, "probe");
    this->b.Body({this->b.Assign(shaded_, this->b.Binary(integer_add, this->b.Id(shaded_), this->b.Int(1))), stmt,
                  this->b.Answer(vector_answer, this->b.Vector(1, 1, 1))});
    this->b.End_code();
    return decl;
  }

  // A call of a native sphere under a shader.
  stmt_type* Shaded_ball(decl_type* sphere, decl_type* shader_decl) {
    stmt_type* call = this->b.Call(sphere, {this->b.Vector(0, 0, 0), this->b.Scalar(3), this->b.Scalar(0),
                                            this->b.Scalar(360), this->b.Scalar(-90), this->b.Scalar(90)});
    call->method.shader_data = New_stmt_data();
    call->method.shader_data->shader_stmt = this->b.Call(shader_decl, {});
    return call;
  }

  // Whether the shader ran, then a fresh count.
  stmt_type* Write_shaded() {
    return TreeBuilder::Link(
        {this->b.Write(boolean_write, this->b.Binary(integer_greater_than, this->b.Id(shaded_), this->b.Int(0))),
         this->b.Assign(shaded_, this->b.Int(0))});
  }

  // The runs of the shader since the last count, then a space and a fresh count.
  stmt_type* Write_shader_runs() {
    return TreeBuilder::Link({this->b.Write(integer_write, this->b.Id(shaded_)), this->b.Write_string(" "),
                              this->b.Assign(shaded_, this->b.Int(0))});
  }

  decl_type* shaded_ = nullptr;
};

class ShapeInShader : public ShadedFrame<GraphicsLifetimes> {};

// A shape called by a shader while a frame is traced, where no object is open: it is built and placed
// where the frame does not look, once a frame, and the frames go on.
TEST_F(ShapeInShader, LeavesTheFramesBeingTraced) {
  Bind_shaded_frame();
  decl_type* box = Shape("box");
  decl_type* probe = Counting_shader(b.Call(box, {}));
  decl_type* scene = Picture("scene", {Shaded_ball(Sphere(), probe)});
  b.Main({b.Call(scene, {}), Write_shaded(), b.Call(scene, {}), Write_shaded()});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "built TRUEbuilt TRUE");
}

// A collision query called by a shader while a frame is traced: the query builds its own group and its own
// view and ray-tracing objects, in place of those of the frame being traced. The frame still traces its
// ball as a shader without queries sees it (none), pixel for pixel.
enum class Query_kind { closest_to_point, ray_hits_shape, shape_hits_shape, none };

void PrintTo(Query_kind kind, std::ostream* os) { *os << static_cast<int>(kind); }

class QueryInShader : public ShadedFrame<collisiontest::CollisionQueryTest>,
                      public testing::WithParamInterface<Query_kind> {};

TEST_P(QueryInShader, LeavesTheFrameBeingTracedWhole) {
  Bind_shaded_frame();
  decl_type* ball = b.Begin_code(shape, "ball");
  b.Body({b.Call(sphere_, {b.Vector(0, 0, 0), b.Scalar(1), b.Scalar(0), b.Scalar(360), b.Scalar(-90),
                           b.Scalar(90)})});
  b.End_code();
  stmt_type* query = nullptr;
  switch (GetParam()) {
    case Query_kind::closest_to_point:
      query = b.Assign(point_, Query(closest_to_point_, {V({0, 0, 10}), b.Id(ball)}));
      break;
    case Query_kind::ray_hits_shape:
      query = b.If(With_outs(Query(ray_hits_shape_, {V({0, -5, 0}), V({0, 1, 0}), b.Id(ball)}), 9), {});
      break;
    case Query_kind::shape_hits_shape:
      query = b.If(With_outs(Query(shape_hits_shape_, {b.Id(ball), b.Id(ball)}), 5), {});
      break;
    case Query_kind::none: query = b.Write_string(""); break;
  }
  decl_type* probe = Counting_shader(query);
  decl_type* scene = b.Begin_code(picture, "shaded_scene");
  b.Body({Shaded_ball(sphere_, probe)});
  b.End_code();
  b.Main({b.Call(scene, {}), Write_shader_runs(), b.Call(scene, {}), Write_shader_runs()});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output.substr(0, 400) << outcome.message;
  EXPECT_EQ(outcome.output, "120 120 ") << "each frame traces the ball as without the queries";
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryInShader,
                         testing::Values(Query_kind::closest_to_point, Query_kind::ray_hits_shape,
                                         Query_kind::shape_hits_shape, Query_kind::none));

// Frozen shader calls of shape calls: each is destroyed once, when neither an instance nor the call that
// froze it refers to it any more.
class FrozenShaderCalls : public GraphicsLifetimes {
 protected:
  decl_type* Plain_shader() {
    decl_type* decl = b.Begin_code(shader, "grey");
    b.Body({b.Answer(vector_answer, b.Vector(0.5f, 0.5f, 0.5f))});
    b.End_code();
    return decl;
  }
  // The statements that the scene and the run's tree hold after the scene goes, against those of the tree.
  void Expect_no_frozen_call_left(int32_t tree_stmts) {
    Init_object_units();
    EXPECT_EQ(Stmt_count(), tree_stmts);
  }
};

// A native shape called where no object is open places nothing: its frozen call has no instance, and
// each call would leave one behind.
TEST_F(FrozenShaderCalls, OfACallThatPlacesNothingGoWithTheCall) {
  decl_type* grey = Plain_shader();
  decl_type* sphere = Sphere();
  decl_type* i = b.Var(integer_decl, "i");
  stmt_type* call = Sphere_call(sphere, 1);
  call->method.shader_data = New_stmt_data();
  call->method.shader_data->shader_stmt = b.Call(grey, {});
  b.Main({b.For(i, b.Int(1), b.Int(20), {call}), b.Write_string("done")});
  Init_object_units();
  int32_t tree_stmts = Stmt_count();
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  Expect_no_frozen_call_left(tree_stmts);
}

// A shape called where no object is open becomes the scene instance, the only holder of its frozen call.
// Its return statements place a shape under a shader of its own, which takes the scene instance's place
// and recycles it, and then a shape under the first call's shader: that frozen call must still be alive.
TEST_F(FrozenShaderCalls, OfACallOutliveTheSceneInstanceThatHeldThemWhileTheCallRuns) {
  decl_type* grey = Plain_shader();
  decl_type* box = Shape("box");
  decl_type* ball = Shape("ball");
  decl_type* lid = Shape("lid");
  auto shaded = [&](stmt_type* call) {
    call->method.shader_data = New_stmt_data();
    call->method.shader_data->shader_stmt = b.Call(grey, {});
    return call;
  };
  stmt_type* call = shaded(b.Call(box, {}));
  call->method.return_stmts = TreeBuilder::Link({shaded(b.Call(ball, {})), b.Call(lid, {})});
  b.Main({call, b.Write_string("done")});
  Init_object_units();
  int32_t tree_stmts = Stmt_count();
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "built built built done");
  ASSERT_NE(geometry_scene_ptr, nullptr);
  const stmt_type* frozen = geometry_scene_ptr->attributes->shader;
  ASSERT_NE(frozen, nullptr) << "the lid under the box call's shader";
  EXPECT_EQ(frozen->kind, static_method_stmt) << "a live call";
  EXPECT_EQ(frozen->method.code, call->method.shader_data->shader_stmt->method.code);
  Expect_no_frozen_call_left(tree_stmts);
}


// A run stopped inside a shape call's after statements leaves the call's frozen call held by the call
// alone; the next run's scene starts without it.
TEST_F(FrozenShaderCalls, OfACallThatAnErrorStoppedGoWithTheScene) {
  decl_type* grey = Plain_shader();
  decl_type* box = Shape("box");
  decl_type* unset = b.Var(scalar_decl, "unset");
  stmt_type* call = b.Call(box, {});
  call->method.shader_data = New_stmt_data();
  call->method.shader_data->shader_stmt = b.Call(grey, {});
  call->method.after_stmts = b.Write(scalar_write, b.Id(unset));
  b.Main({call, b.Write_string("done")});
  Init_object_units();
  int32_t tree_stmts = Stmt_count();
  runtimetest::Outcome outcome = Run();
  ASSERT_NE(outcome.ending, Ending::returned) << outcome.output;
  EXPECT_NE(outcome.output.find("uninitialized"), std::string::npos) << outcome.output;
  Expect_no_frozen_call_left(tree_stmts);
}

}  // namespace
