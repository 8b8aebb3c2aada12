// The geometry natives against hostile arguments: arrays whose dimensions the runtime made with negative
// counts, and declared counts that the arrays do not back.
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/memrefs.h"
#include "native_shape_support.h"
#include "natives/exec_native_meshes.h"
#include "program/arrays.h"

namespace {

using nativetest::Call_params;
using nativetest::Runtime_array;
using nativetest::Scalar_array;
using nativetest::Vector_array;

constexpr int32_t kPolygon = 57, kVolume = 66, kNurbsMesh = 193, kTriangleMesh = 194, kTrimmedMesh = 214;
constexpr int32_t kNewCurve = 215;

// The peak resident size of the process so far, in megabytes.
long Peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

class GeometryArguments : public nativetest::NurbsShapeTest {};

struct hostile_case_type {
  const char* name;
  std::function<Call_params()> params;
  int32_t row;
};

// Bounds 1..-1 by 1..-1 make one element with a first dimension of count -1; 1..-3 by 1..-1 three with -3.
TEST_F(GeometryArguments, ArraysWithNegativeDimensionCountsStopTheRun) {
  auto minus_one = [](int32_t width) { return Runtime_array({{1, -1}, {1, -1}}, width); };
  auto minus_three = [](int32_t width) { return Runtime_array({{1, -3}, {1, -1}}, width); };
  ASSERT_EQ(Array_num(minus_one(1), 0), -1);
  const hostile_case_type cases[] = {
      // (-1 - 2) × (2 - 2) = 0 control points
      {"nurbs_mesh",
       [&] {
         return Call_params().I(2).I(2).H(minus_one(1)).H(Scalar_array({0, 1})).H(0).H(0).I(4).B(false).I(2)
             .S(0.01f).B(false).B(false).B(false).B(false).B(false).I(0);
       },
       kNurbsMesh},
      {"trimmed_nurbs_mesh",
       [&] {
         return Call_params().I(2).I(2).H(minus_one(1)).H(Scalar_array({0, 1})).H(0).H(0)
             .H(0).H(0).H(0).H(0).H(0).H(0).H(0).H(0)
             .I(4).S(0.01f).S(0.01f).S(0.01f).B(false).B(false).B(false).B(false).B(false).B(false).I(0)
             .V({}).V({});
       },
       kTrimmedMesh},
      // -1 knots - order 2 = -3 control points and weights
      {"nurbs_curve new",
       [&] { return Call_params().M(New_memref(2)).I(2).H(minus_one(1)).H(minus_three(3)).H(minus_three(1)); },
       kNewCurve},
      {"polygon", [&] { return Call_params().H(minus_three(3)).H(0); }, kPolygon},
      {"volume",
       [&] {
         return Call_params().H(Runtime_array({{1, -1}, {1, -1}, {1, 2}}, 1)).H(0).S(0.5f).B(false).B(false);
       },
       kVolume},
  };
  for (const hostile_case_type& c : cases) {
    SCOPED_TRACE(c.name);
    runtimetest::Expect_applet_error([&] { c.params().Call(c.row); }, "Invalid array bounds.");
    EXPECT_EQ(native_object_inst_ptr, nullptr);
  }
}

// The working storage of a delta-coded mesh grows with its declared counts; a few bytes of applet must not
// make it hundreds of megabytes before the triangles are known to be there.
TEST_F(GeometryArguments, TriangleMeshStorageFollowsTheTrianglesGiven) {
  constexpr int32_t kMost = int32_t(kMaxTriangleMeshCount);
  long before = Peak_megabytes();
  runtimetest::Expect_applet_error(
      [] {
        Call_params().I(3).I(kMost).I(kMost).H(Vector_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}))
            .H(Vector_array({{1, 2, 3}})).B(1).B(0).B(0).B(0).H(0).H(0).Call(kTriangleMesh);
      },
      "Tried to get data outside of a handle's valid range.");
  // One triangle has three edges, whatever the count declared; without vertices nothing is added.
  EXPECT_FALSE(Built(Call_params().I(0).I(kMost).I(1).H(0).H(Vector_array({{1, 2, 3}}))
                         .B(1).B(0).B(0).B(0).H(0).H(0),
                     kTriangleMesh));
  EXPECT_LT(Peak_megabytes() - before, 100);
}

}  // namespace
