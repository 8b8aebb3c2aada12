// The collision natives over shapes an applet can make hostile: non-finite and huge radii, angles and ray
// directions, a shape queried against itself, a query run while another query builds its shapes, and
// queries after a vertex query has freed the objects of the query before it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../interpreter/interpret_support.h"
#include "native_shape_support.h"
#include "program/exprs.h"
#include "raytrace/ray_scene.h"
#include "render/view_builder.h"

namespace {

constexpr int32_t kSphere = 46, kCylinder = 47, kCone = 48, kDisk = 53, kRing = 54, kTriangle = 55, kTorus = 58;
constexpr int32_t kShapeHitsShape = 98, kRayHitsShape = 99, kClosestToPoint = 100;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class HostileShapeQueries : public runtimetest::InterpretTest {
 protected:
  void SetUp() override {
    InterpretTest::SetUp();
    point_ = b.Var(vector_decl, "point");
    normal_ = b.Var(vector_decl, "normal");
    natives_[kSphere] = Native_shape("sphere", kSphere, 1, 5);
    natives_[kCylinder] = Native_shape("cylinder", kCylinder, 2, 3);
    natives_[kCone] = Native_shape("cone", kCone, 2, 4);
    natives_[kDisk] = Native_shape("disk", kDisk, 2, 3);
    natives_[kRing] = Native_shape("ring", kRing, 2, 4);
    natives_[kTorus] = Native_shape("torus", kTorus, 2, 6);
    closest_to_point_ = Question("closest_to_point", kClosestToPoint, 1, 1, 0);
    ray_hits_shape_ = Question("ray_hits_shape", kRayHitsShape, 2, 1, 2);
    shape_hits_shape_ = Question("shape_hits_shape", kShapeHitsShape, 0, 2, 2);
    picture_ = b.Begin_code(picture, "scene");
    b.End_code();
  }
  void TearDown() override {
    Shutdown_raytrace();
    Release_preview();
    InterpretTest::TearDown();
  }

  decl_type* Native_shape(const char* name, int32_t row, int vectors, int scalars) {
    decl_type* decl = b.Begin_native_code(shape, name, row);
    for (int i = 0; i < vectors; i++) b.Param(vector_decl);
    for (int i = 0; i < scalars; i++) b.Param(scalar_decl);
    b.End_code();
    return decl;
  }
  decl_type* Question(const char* name, int32_t row, int vectors, int shapes, int outs) {
    decl_type* decl = b.Begin_native_code(question, name, row);
    for (int i = 0; i < vectors; i++) b.Param(vector_decl);
    for (int i = 0; i < shapes; i++) b.Param(complex_decl, "shape");
    for (int i = 0; i < outs; i++) b.Param(vector_decl);
    b.End_code();
    return decl;
  }

  expr_type* V(vector_type v) { return b.Vector(v.x, v.y, v.z); }

  // A shape of one native primitive: its vectors, then its scalars.
  decl_type* Primitive(int32_t row, std::vector<vector_type> vectors, std::vector<float> scalars) {
    decl_type* decl = b.Begin_code(shape, "primitive");
    std::vector<expr_type*> a;
    for (vector_type v : vectors) a.push_back(V(v));
    for (float s : scalars) a.push_back(b.Scalar(s));
    b.Body({Call_of(natives_[row], a)});
    b.End_code();
    return decl;
  }
  // A call of a native shape of 5 to 8 arguments.
  stmt_type* Call_of(decl_type* native, const std::vector<expr_type*>& a) {
    switch (a.size()) {
      case 5: return b.Call(native, {a[0], a[1], a[2], a[3], a[4]});
      case 6: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5]});
      case 7: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
      default: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    }
  }
  decl_type* Ball(vector_type centre, float radius) {
    return Primitive(kSphere, {centre}, {radius, 0, 360, -90, 90});
  }

  static expr_type* Local(int32_t offset) {
    expr_type* expr = New_expr(local_identifier);
    expr->local_offset = offset;
    return expr;
  }
  expr_type* Query(decl_type* native, Exprs args) {
    expr_type* call = b.Fn(native, args);
    for (stmt_type* param = call->call.method_call->method.param_stmts; param; param = param->next) {
      if (param->kind != complex_assign) continue;
      param->kind = proto_assign;
      param->assign.level = 1;
    }
    return call;
  }
  expr_type* With_outs(expr_type* call, int32_t first_out) {
    call->call.method_call->method.return_stmts = TreeBuilder::Link(
        {b.Assign(vector_assign, b.Id(point_), Local(first_out)),
         b.Assign(vector_assign, b.Id(normal_), Local(first_out + 3))});
    return call;
  }
  void Write_answer(expr_type* answer) { b.Main({b.Write(boolean_write, answer), b.Write_line()}); }
  void Ray_hits(vector_type origin, vector_type direction, decl_type* shape) {
    Write_answer(With_outs(Query(ray_hits_shape_, {V(origin), V(direction), b.Id(shape)}), 9));
  }
  void Shape_hits(decl_type* a, decl_type* shape_b) {
    Write_answer(With_outs(Query(shape_hits_shape_, {b.Id(a), b.Id(shape_b)}), 5));
  }
  stmt_type* Closest_to_point(vector_type p, decl_type* shape) {
    return b.Write(vector_write, Query(closest_to_point_, {V(p), b.Id(shape)}));
  }

  decl_type* point_ = nullptr;
  decl_type* normal_ = nullptr;
  decl_type* natives_[64] = {};
  decl_type* closest_to_point_ = nullptr;
  decl_type* ray_hits_shape_ = nullptr;
  decl_type* shape_hits_shape_ = nullptr;
  decl_type* picture_ = nullptr;
};

struct hostile_shape_type {
  const char* what;
  int32_t row;
  std::vector<vector_type> vectors;
  std::vector<float> scalars;
};

const vector_type kUp{0, 0, 1}, kDown{0, 0, -1}, kO{0, 0, 0};

const hostile_shape_type kHostileShapes[] = {
    {"sphere radius NaN", kSphere, {kO}, {kNaN, 0, 360, -90, 90}},
    {"sphere radius inf", kSphere, {kO}, {kInf, 0, 360, -90, 90}},
    {"sphere radius 1e38", kSphere, {kO}, {1e38f, 0, 360, -90, 90}},
    {"sphere longitudes NaN", kSphere, {kO}, {1, kNaN, kNaN, -90, 90}},
    {"sphere longitudes inf", kSphere, {kO}, {1, -kInf, kInf, -90, 90}},
    {"sphere longitudes 1e38", kSphere, {kO}, {1, -1e38f, 1e38f, -90, 90}},
    {"sphere latitudes NaN", kSphere, {kO}, {1, 0, 360, kNaN, kNaN}},
    {"sphere latitudes inf", kSphere, {kO}, {1, 0, 360, -kInf, kInf}},
    {"sphere centre NaN", kSphere, {{kNaN, 0, 0}}, {1, 0, 360, -90, 90}},
    {"cylinder radius NaN", kCylinder, {kUp, kDown}, {kNaN, 0, 360}},
    {"cylinder equal ends", kCylinder, {kUp, kUp}, {1, 0, 360}},
    {"cylinder ends inf", kCylinder, {{0, 0, kInf}, kDown}, {1, 0, 360}},
    {"cone radii NaN", kCone, {kUp, kDown}, {kNaN, kNaN, 0, 360}},
    {"cone radii inf", kCone, {kUp, kDown}, {kInf, 1, 0, 360}},
    {"disk normal zero", kDisk, {kO, kO}, {1, 0, 360}},
    {"disk normal NaN", kDisk, {kO, {kNaN, kNaN, kNaN}}, {1, kNaN, 360}},
    {"ring radii inf", kRing, {kO, kUp}, {kInf, 1, 0, 360}},
    {"ring radii NaN", kRing, {kO, kUp}, {kNaN, kNaN, 0, 360}},
    {"torus radii NaN", kTorus, {kO, kUp}, {kNaN, 1, 0, 360, 0, 360}},
    {"torus radii inf", kTorus, {kO, kUp}, {0.5f, kInf, 0, 360, 0, 360}},
    {"torus angles NaN", kTorus, {kO, kUp}, {0.5f, 1, kNaN, 360, 0, kNaN}},
};

TEST_F(HostileShapeQueries, VertexQueriesOverNonFiniteShapesEnd) {
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    b.Main({Closest_to_point({1, 2, 3}, shape), b.Write_line()});
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, TouchQueriesOverNonFiniteShapesEnd) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    Shape_hits(shape, ball);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, RaysOverNonFiniteShapesEnd) {
  b.Main({b.Call(picture_, {})});
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    Ray_hits({0, 0, 5}, {0, 0, -1}, shape);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, NonFiniteOrZeroRaysEnd) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  b.Main({b.Call(picture_, {})});
  const vector_type origins[] = {{0, 0, 5}, {kNaN, 0, 5}, {0, 0, kInf}, {1e38f, 1e38f, 1e38f}};
  const vector_type directions[] = {{0, 0, 0}, {kNaN, kNaN, kNaN}, {0, 0, -kInf}, {0, 0, -1e38f}, {1e-30f, 0, 0}};
  for (vector_type o : origins) {
    for (vector_type d : directions) Ray_hits(o, d, ball);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

// A shape against itself touches wherever their facets cross, the same before and after other queries.
TEST_F(HostileShapeQueries, AShapeAgainstItselfAnswersAlike) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  Shape_hits(ball, ball);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  Shape_hits(ball, ball);
  EXPECT_EQ(Output(), "TRUE\n-0.0000 0.0000 1.0000\nTRUE\n");
}

// A shape whose building runs a query of its own: the outer query still answers for its own shapes.
TEST_F(HostileShapeQueries, AQueryInsideAShapeLeavesTheOuterQueryItsShapes) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* near_ball = Ball({4.5f, 0, 0}, 1);
  decl_type* asking = b.Begin_code(shape, "asking");
  b.Body({Closest_to_point({0, 0, 5}, ball), b.Write_string(" "),
          b.Call(natives_[kSphere], {V({3, 0, 0}), b.Scalar(1), b.Scalar(0), b.Scalar(360), b.Scalar(-90),
                                     b.Scalar(90)})});
  b.End_code();
  b.Main({b.Call(picture_, {})});
  b.Main({Closest_to_point({3, 0, 5}, asking), b.Write_line()});
  Shape_hits(asking, near_ball);
  Ray_hits({3, 0, 5}, {0, 0, -1}, asking);
  EXPECT_EQ(Output(),
            "-0.0000 0.0000 1.0000 3.0000 0.0000 1.0000\n"
            "-0.0000 0.0000 1.0000 TRUE\n"
            "-0.0000 0.0000 1.0000 TRUE\n");
}

// A vertex query frees the objects of the query before it; the ray-tracing form of those objects must go
// with them, or a later shape given the same object ids is traced as the freed one.
TEST_F(HostileShapeQueries, AfterAVertexQueryRaysAndTouchesSeeTheShapesOfTheirOwnQuery) {
  decl_type* triangle = Native_shape("triangle", kTriangle, 3, 0);
  auto flat = [&](float x) {
    decl_type* decl = b.Begin_code(shape, "flat");
    b.Body({b.Call(triangle, {V({x - 1, -1, 0}), V({x + 1, -1, 0}), V({x, 1, 0})})});
    b.End_code();
    return decl;
  };
  decl_type* here = flat(0);
  decl_type* there = flat(10);
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* near_ball = Ball({1.5f, 0, 0}, 1);
  b.Main({b.Call(picture_, {})});
  Ray_hits({0, 0, 5}, {0, 0, -1}, here);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  Ray_hits({0, 0, 5}, {0, 0, -1}, there);
  Ray_hits({10, 0, 5}, {0, 0, -1}, there);
  Shape_hits(ball, near_ball);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  Shape_hits(ball, near_ball);
  EXPECT_EQ(Output(),
            "TRUE\n-0.0000 0.0000 1.0000\n"
            "FALSE\nTRUE\n"
            "TRUE\n-0.0000 0.0000 1.0000\n"
            "TRUE\n");
}

}  // namespace
