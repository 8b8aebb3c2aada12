// Helpers for the collision natives' tests in whole programs: the native shapes and questions declared, shape
// parameters passed as an applet passes them, and main statements that write a question's answer.
#pragma once

#include <vector>

#include "../interpreter/interpret_support.h"
#include "program/exprs.h"
#include "raytrace/ray_scene.h"
#include "render/view_builder.h"

namespace collisiontest {

constexpr int32_t kSphere = 46, kCylinder = 47, kCone = 48, kDisk = 53, kRing = 54, kTriangle = 55, kTorus = 58;
constexpr int32_t kShapeHitsShape = 98, kRayHitsShape = 99, kClosestToPoint = 100, kClosestToPlane = 101;

// A program with "point" and "normal" globals, the sphere and triangle natives, the four questions and an
// empty picture.
class CollisionQueryTest : public runtimetest::InterpretTest {
 protected:
  void SetUp() override {
    InterpretTest::SetUp();
    point_ = b.Var(vector_decl, "point");
    normal_ = b.Var(vector_decl, "normal");
    sphere_ = Native_shape("sphere", kSphere, 1, 5);
    triangle_ = Native_shape("triangle", kTriangle, 3, 0);
    closest_to_point_ = Question("closest_to_point", kClosestToPoint, 1, 1, 0);
    closest_to_plane_ = Question("closest_to_plane", kClosestToPlane, 2, 1, 0);
    ray_hits_shape_ = Question("ray_hits_shape", kRayHitsShape, 2, 1, 2);
    shape_hits_shape_ = Question("shape_hits_shape", kShapeHitsShape, 0, 2, 2);
    picture_ = b.Begin_code(picture, "scene");
    b.End_code();
  }
  // What the player releases when an applet stops: the view objects and the ray tracer's records.
  void TearDown() override {
    Shutdown_raytrace();
    Release_preview();
    InterpretTest::TearDown();
  }

  // A shape parameter: two locals, the shape's code and its frame (declared as a pair that nothing frees).
  void Shape_param() { b.Param(complex_decl, "shape"); }

  // A native shape of vector parameters, then scalar ones.
  decl_type* Native_shape(const char* name, int32_t row, int vectors, int scalars) {
    decl_type* decl = b.Begin_native_code(shape, name, row);
    for (int i = 0; i < vectors; i++) b.Param(vector_decl);
    for (int i = 0; i < scalars; i++) b.Param(scalar_decl);
    b.End_code();
    return decl;
  }

  // A native question: vector parameters, shape parameters, then vector out-parameters.
  decl_type* Question(const char* name, int32_t row, int vectors, int shapes, int outs) {
    decl_type* decl = b.Begin_native_code(question, name, row);
    for (int i = 0; i < vectors; i++) b.Param(vector_decl);
    for (int i = 0; i < shapes; i++) Shape_param();
    for (int i = 0; i < outs; i++) b.Param(vector_decl);
    b.End_code();
    return decl;
  }

  expr_type* V(vector_type v) { return b.Vector(v.x, v.y, v.z); }

  // A local of the native's frame.
  static expr_type* Local(int32_t offset) {
    expr_type* expr = New_expr(local_identifier);
    expr->local_offset = offset;
    return expr;
  }

  // A call of a collision native: its shape parameters take the shape's code and frame, as an applet's
  // procedure-value assignment does.
  expr_type* Query(decl_type* native, Exprs args) {
    expr_type* call = b.Fn(native, args);
    for (stmt_type* param = call->call.method_call->method.param_stmts; param; param = param->next) {
      if (param->kind != complex_assign) continue;
      param->kind = proto_assign;
      param->assign.level = 1;
    }
    return call;
  }

  // A call whose two vector out-parameters, from the local given, go to "point" and "normal".
  expr_type* With_outs(expr_type* call, int32_t first_out) {
    call->call.method_call->method.return_stmts = TreeBuilder::Link(
        {b.Assign(vector_assign, b.Id(point_), Local(first_out)),
         b.Assign(vector_assign, b.Id(normal_), Local(first_out + 3))});
    return call;
  }

  // Main statements that write a boolean answer, then the out-parameters, then a line end.
  virtual void Write_answer(expr_type* answer) {
    b.Main({b.Write(boolean_write, answer), b.Write_string(" "), b.Write(vector_write, b.Id(point_)),
            b.Write_string(" "), b.Write(vector_write, b.Id(normal_)), b.Write_line()});
  }
  void Ray_hits(vector_type origin, vector_type direction, decl_type* shape) {
    Write_answer(With_outs(Query(ray_hits_shape_, {V(origin), V(direction), b.Id(shape)}), 9));
  }
  void Shape_hits(decl_type* a, decl_type* shape_b) {
    Write_answer(With_outs(Query(shape_hits_shape_, {b.Id(a), b.Id(shape_b)}), 5));
  }
  stmt_type* Closest_to_point(vector_type p, decl_type* shape) {
    return b.Write(vector_write, Query(closest_to_point_, {V(p), b.Id(shape)}));
  }
  stmt_type* Closest_to_plane(vector_type p, vector_type n, decl_type* shape) {
    return b.Write(vector_write, Query(closest_to_plane_, {V(p), V(n), b.Id(shape)}));
  }

  decl_type* point_ = nullptr;
  decl_type* normal_ = nullptr;
  decl_type* sphere_ = nullptr;
  decl_type* triangle_ = nullptr;
  decl_type* closest_to_point_ = nullptr;
  decl_type* closest_to_plane_ = nullptr;
  decl_type* ray_hits_shape_ = nullptr;
  decl_type* shape_hits_shape_ = nullptr;
  decl_type* picture_ = nullptr;
};

}  // namespace collisiontest
