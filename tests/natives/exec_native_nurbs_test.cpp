// The NURBS natives: their checks and messages, weights, the trimmed tessellation's triangles and flip, and
// curve objects from creation to free.
#include <string>
#include <vector>

#include "host/component_client.h"
#include "modeller/trimmed_nurbs_client.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "modeller/cmesh.h"
#include "modeller/polymeshes.h"
#include "native_shape_support.h"
#include "natives/exec_native_nurbs.h"

namespace {

using nativetest::Call_params;
using nativetest::Integer_array;
using nativetest::Scalar_array;
using nativetest::Vector_array;

// These numbers go to Call unchanged and select the native to run, so they have to match the rows
// of the native table.
constexpr int32_t kNurbsMesh = 193, kTrimmedMesh = 214, kNewCurve = 215, kEvaluateCurve = 216, kFreeCurve = 217;

// A bilinear patch: order 2 both ways, knots 0 0 1 1, four corners.
int32_t Corners() { return Vector_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}); }
// Four knots less order 2 leave two control points in each direction, and 2 * 2 matches the four
// values of Corners.
int32_t Knots() { return Scalar_array({0, 0, 1, 1}); }

// The arguments go in the order the native takes them. The defaults are valid, so a test can spoil
// a single argument and know which check answered. A weights handle of 0 means no weights.
Call_params Nurbs_mesh(int32_t order_u, int32_t weights, int32_t digits = 4, int32_t granularity = 2) {
  return Call_params()
      .I(order_u).I(2).H(Knots()).H(Knots()).H(Corners()).H(weights)
      .I(digits).B(false).I(granularity).S(0.01f)
      .B(false).B(false).B(false).B(false).B(false).I(0);
}

// A trimmed bilinear patch whose outer loop is one order-2 curve around the unit square; no holes.
Call_params Trimmed_mesh(bool flip, int32_t weights, int32_t outer_knots) {
  int32_t loop_points = Vector_array({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
  // Seven knots less order 2 give the five loop points. The first and last point coincide, which
  // closes the loop, and the parameter gains one unit per side, from 0 to 4.
  int32_t loop_knots = Scalar_array({0, 0, 1, 2, 3, 4, 4});
  int32_t loop_weights = Scalar_array({1, 1, 1, 1, 1});
  // Loop data is passed as an array of arrays with one entry per loop. This wraps a single handle
  // that way; slot 4 is the first element, after the array's header slots.
  auto one = [](int32_t h) {
    int32_t array = nativetest::New_test_array({1}, 1);
    Set_handle_handle(array, 4, h);
    return array;
  };
  // With outer_knots false the knot list is handle 0 while the order list still has one entry, so
  // the two counts differ and the native must refuse the call.
  return Call_params()
      .I(2).I(2).H(Knots()).H(Knots()).H(Corners()).H(weights)
      .H(Integer_array({2})).H(outer_knots ? one(loop_knots) : 0).H(one(loop_points)).H(one(loop_weights))
      .H(0).H(0).H(0).H(0)
      .I(4).S(0.01f).S(0.01f).S(0.01f)
      .B(false).B(false).B(false).B(false).B(false).B(flip).I(0).V({}).V({});
}

// The one triangle a fake tessellation delivers.
bool Fake_tessellate(TrimmedTriangleCallback callback, TrimmedNURBS*, int32_t*, double, double, double, void* user) {
  // Zero initialization matters: the loop sets only the z part of each normal, and the other
  // components must read as 0.
  CallbackTriangle t{};
  const double corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) t.vertices[i][k] = corners[i][k];
    t.vertices[i][3] = corners[i][0];
    t.vertices[i][4] = corners[i][1];
    t.vertices[i][8] = 1.0;  // normal +z
  }
  t.faceNormal[2] = 1.0;
  // The triangle lives on this function's stack, so the callback has to copy whatever it wants to
  // keep.
  callback(&t, user);
  return true;
}

// Curve objects are two-field records whose field 2 holds the curve's id, with 0 meaning no curve.
// The helpers build such an object, prepare a call that creates a curve in it, and read a point
// back.
class NurbsNatives : public nativetest::NurbsShapeTest {
 protected:
  // A curve object as its class makes it: field 2 holds 0.
  static int32_t New_curve_object() {
    int32_t object = New_memref(2);
    Set_memref_integer(object, 2, 0);
    return object;
  }

  // A curve object (fields 1 and 2) with a curve of order 3, 7 knots and the points given.
  static Call_params New_curve(int32_t object, std::vector<vector_type> points, std::vector<float> weights) {
    // Order 3 with 7 knots calls for 7 - 3 = 4 points and 4 weights. The call is returned unsent,
    // so a test may pass wrong counts and run it where the error is expected.
    return Call_params().M(object).I(3).H(Scalar_array({0, 0, 0, 1, 2, 2, 2})).H(Vector_array(points))
        .H(Scalar_array(weights));
  }
  // The native leaves its result on the operand stack, and it has to be popped here to keep the
  // stack balanced.
  static vector_type Evaluate(int32_t object, float t) {
    Call_params().M(object).S(t).Call(kEvaluateCurve);
    return Pop_vector_operand();
  }
};

TEST_F(NurbsNatives, EmptyWeightsAreOneAndTooFewStop) {
  EXPECT_TRUE(Built(Nurbs_mesh(2, 0), kNurbsMesh));
  EXPECT_TRUE(Built(Nurbs_mesh(2, Scalar_array({1, 2, 1, 1})), kNurbsMesh));
  runtimetest::Expect_applet_error([] { Nurbs_mesh(2, Scalar_array({1, 1, 1})).Call(kNurbsMesh); },
                                   "NURBS requires that number of weights equal number of control points or be none.");
}

// The parameters are a function rather than a ready call, so each case builds its arrays only when
// it runs, inside the error check.
struct failing_case_type {
  const char* message;
  std::function<Call_params()> params;
  int32_t row;
};

TEST_F(NurbsNatives, EveryCheckStopsTheRunWithItsMessage) {
  int32_t object = New_curve_object();
  const std::vector<vector_type> four(4, vector_type{}), five(5, vector_type{});
  // Raising orderU to 3 leaves (4 - 3) * (4 - 2) = 2 expected points against 4 given. Weights of 0
  // are refused by the trimmed native although the plain one accepts them. The last case passes no
  // arrays at all, so its message also shows that the order is checked before the counts.
  const failing_case_type cases[] = {
      {"NURBS require significant digits be at least 1.", [] { return Nurbs_mesh(2, 0, 0); }, kNurbsMesh},
      {"NURBS require granularity be at least 1.", [] { return Nurbs_mesh(2, 0, 4, 0); }, kNurbsMesh},
      {"NURBS require orderU be greater than or equal to 2.", [] { return Nurbs_mesh(1, 0); }, kNurbsMesh},
      {"NURBS have invalid number of control points: (# knotU - orderU) * (# knotV - orderV) = # control points.",
       [] { return Nurbs_mesh(3, 0); }, kNurbsMesh},
      {"Trimmed NURBS requires that number of weights equal number of control points.",
       [] { return Trimmed_mesh(false, 0, true); }, kTrimmedMesh},
      {"Trimmed NURBS require that the number outer loop order and the number of outer loop knot be equal.",
       [] { return Trimmed_mesh(false, Scalar_array({1, 1, 1, 1}), false); }, kTrimmedMesh},
      {"NURBS curve has invalid number of control points: (#knots - order)",
       [&] { return New_curve(object, five, {1, 1, 1, 1, 1}); }, kNewCurve},
      {"NURBS curve has invalid number of weights: (#knots - order)",
       [&] { return New_curve(object, four, {1, 1, 1}); }, kNewCurve},
      {"NURBS curve requires order be greater than or equal to 2.",
       [&] { return Call_params().M(object).I(1).H(0).H(0).H(0); }, kNewCurve},
  };
  for (const failing_case_type& c : cases) runtimetest::Expect_applet_error([&] { c.params().Call(c.row); }, c.message);
}

TEST_F(NurbsNatives, ATrimmedSquareGivesTriangles) {
  object_inst_type* inst = Made(Trimmed_mesh(false, Scalar_array({1, 1, 1, 1}), true), kTrimmedMesh);
  ASSERT_NE(inst, nullptr);
  // A square needs at least two triangles; the exact number is left to the tessellator.
  EXPECT_GE(inst->mesh->face_count, 2);
  Free_geom_object_inst(&inst);
}

TEST_F(NurbsNatives, FlipReversesTheWindingAndKeepsTheNormals) {
  auto triangle = [](bool flip) {
    CMesh cmesh(4, false, false, true, true);
    // The sink travels as the callback's user pointer and tells AddTriangle which mesh to fill and
    // whether to flip.
    trimmed_triangle_sink_type sink{&cmesh, flip};
    int32_t error = 0;
    Fake_tessellate(AddTriangle, nullptr, &error, 0, 0, 0, &sink);
    EXPECT_EQ(cmesh.rawCount, 1);
    // Returned by value because the mesh is destroyed when the lambda ends.
    return cmesh.rawTriangles[0];
  };
  _RAWTRIANGLE kept = triangle(false), flipped = triangle(true);
  EXPECT_EQ(kept.corners[0].normal[2], -1.0) << "normals negated without flip";
  EXPECT_EQ(flipped.corners[0].normal[2], 1.0);
  // The CMesh winds each triangle to agree with its reference normal: the two orders end up opposite.
  auto winding = [](const _RAWTRIANGLE& t) {
    const double* a = t.corners[0].position;
    const double* b = t.corners[1].position;
    const double* c = t.corners[2].position;
    // Twice the signed area in the xy plane: (0,0), (1,0), (0,1) gives 1 * 1 - 0 * 0 = 1, and
    // swapping two corners gives -1.
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  };
  // The product is negative only if the signs differ, so a degenerate triangle with area 0 fails
  // as well.
  EXPECT_LT(winding(kept) * winding(flipped), 0.0);
}

TEST_F(NurbsNatives, TheFakeTessellationReachesTheSceneMesh) {
  // The fake ignores the patch it is given, so the counts below come from its single triangle.
  trimmed_nurbs.tesselate_trimmed_nurbs = Fake_tessellate;
  object_inst_type* inst = Made(Trimmed_mesh(true, Scalar_array({1, 1, 1, 1}), true), kTrimmedMesh);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->mesh->vertex_count, 3);
  EXPECT_EQ(inst->mesh->edge_count, 3);
  EXPECT_EQ(inst->mesh->face_count, 1);
  Free_geom_object_inst(&inst);
}

TEST_F(NurbsNatives, CurvesEvaluateUntilFreed) {
  int32_t object = New_curve_object();
  EXPECT_EQ(Evaluate(object, 0.5f).x, 0.0f) << "no curve yet";
  New_curve(object, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {1, 1, 1, 1}).Call(kNewCurve);
  EXPECT_NE(Get_memref_integer(object, 2), 0);
  // At t = 0.5 the first three points count. Blending gives (0.5, 1) halfway between the first two
  // and (1.5, 2) a quarter of the way from the second to the third; halfway between those lies (1,
  // 1.5).
  vector_type p = Evaluate(object, 0.5f);
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.5f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  New_curve(object, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {1, 1, 1, 1}).Call(kNewCurve);  // replaces
  Call_params().M(object).Call(kFreeCurve);
  // Free puts field 2 back to 0, which is why the later evaluation yields zeros and the second
  // free finds nothing to do.
  EXPECT_EQ(Get_memref_integer(object, 2), 0);
  p = Evaluate(object, 0.5f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  Call_params().M(object).Call(kFreeCurve);  // nothing to free
}

TEST_F(NurbsNatives, TheFirstNewTakesAnObjectWhoseFieldWasNeverSet) {
  int32_t object = New_memref(2);  // as an applet's "new" of the class leaves it
  New_curve(object, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {1, 1, 1, 1}).Call(kNewCurve);
  EXPECT_NEAR(Evaluate(object, 0.5f).y, 1.5f, 1e-5f);
  Call_params().M(object).Call(kFreeCurve);
  EXPECT_EQ(Get_memref_integer(object, 2), 0);
}

TEST_F(NurbsNatives, AForgedCurveIdStopsTheRun) {
  int32_t object = New_memref(2);
  // A nonzero id that no curve was created under: evaluation must reject it rather than treat it
  // as an empty object.
  Set_memref_integer(object, 2, 12345);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Evaluate(object, 0.5f); });
  EXPECT_EQ(outcome.ending, runtimetest::Ending::applet_error);
}

// The allocation hooks are plain functions with no context argument, so their count has to live at
// file scope.
long s_KitBlocks = 0;  // component blocks allocated and not yet freed

void* Counting_allocate(size_t size) {
  ++s_KitBlocks;
  return Component_host_table()->allocate(size);
}

void Counting_free(void* block) {
  // Freeing null releases no block and must not lower the count.
  if (block) --s_KitBlocks;
  Component_host_table()->free(block);
}

TEST_F(NurbsNatives, ANewCurveOnAForgedIdIsNotKept) {
  // Only a copy is altered, because the counting functions still forward to the host's own table.
  ComponentHostTable table = *Component_host_table();
  table.allocate = Counting_allocate;
  table.free = Counting_free;
  component_client_init_simple(&table);
  // Reset after the client is initialized, so that blocks allocated during initialization do not
  // count.
  s_KitBlocks = 0;
  int32_t object = New_memref(2);
  Set_memref_integer(object, 2, 12345);
  runtimetest::Outcome outcome = runtimetest::Outcome_of(
      [&] { New_curve(object, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {1, 1, 1, 1}).Call(kNewCurve); });
  EXPECT_EQ(outcome.ending, runtimetest::Ending::applet_error);
  EXPECT_EQ(s_KitBlocks, 0) << "the curve made for the call is destroyed when the call stops";
  // Reinstalls the host's own table before the local one goes out of scope.
  component_client_init_simple(Component_host_table());
}

TEST_F(NurbsNatives, AnUnboundKitIsAnInternalError) {
  // Even freeing an object without a curve, otherwise a no-op, now fails: the binding is checked
  // before the field.
  trimmed_nurbs_client_shutdown(nullptr);
  runtimetest::Expect_internal_error([] { Call_params().M(New_curve_object()).Call(kFreeCurve); },
                                     "Trimmed nurbs support not loaded -- internal error.");
}

}  // namespace
