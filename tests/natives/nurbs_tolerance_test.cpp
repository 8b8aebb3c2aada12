// The flatness tolerance of a subdivided "nurbs_mesh": 0, a negative or a NaN one, none of which a curved piece
// can meet, asks for a fine but bounded mesh, and a grid tessellation never reads it.
#include <limits>
#include <vector>

#include "modeller/polymeshes.h"
#include "native_shape_support.h"
#include "natives/exec_native_nurbs.h"

namespace {

using nativetest::Call_params;
using nativetest::Scalar_array;
using nativetest::Vector_array;

constexpr int32_t kNurbsMesh = 193;

// A bicubic patch over 0..3 × 0..3 whose four inner control points stand 2 high.
Call_params Bump(bool subdivide, float tolerance) {
  std::vector<vector_type> net;
  for (int v = 0; v < 4; v++) {
    for (int u = 0; u < 4; u++) {
      bool inner = (u == 1 || u == 2) && (v == 1 || v == 2);
      net.push_back({float(u), float(v), inner ? 2.0f : 0.0f});
    }
  }
  const std::vector<float> knots = {0, 0, 0, 0, 1, 1, 1, 1};
  return Call_params()
      .I(4).I(4).H(Scalar_array(knots)).H(Scalar_array(knots)).H(Vector_array(net)).H(0)
      .I(4).B(subdivide).I(4).S(tolerance)
      .B(false).B(false).B(false).B(false).B(false).I(0);
}

// A tilted plane: order 2 both ways, four corners.
Call_params Tilted_plane(float tolerance) {
  const std::vector<float> knots = {0, 0, 1, 1};
  return Call_params()
      .I(2).I(2).H(Scalar_array(knots)).H(Scalar_array(knots))
      .H(Vector_array({{0, 0, 0}, {1, 0, 0.3f}, {0, 1, 0.7f}, {1, 1, 1.0f}})).H(0)
      .I(4).B(true).I(1).S(tolerance)
      .B(false).B(false).B(false).B(false).B(false).I(0);
}

class NurbsTolerance : public nativetest::NurbsShapeTest {
 protected:
  // The faces of the mesh a call builds, or -1 when it builds none.
  static int Faces(const Call_params& params) {
    object_inst_type* inst = Made(params, kNurbsMesh);
    if (!inst) return -1;
    int faces = 0;
    for (const mesh_face_type* f = inst->mesh->faces; f; f = f->next) faces++;
    Free_geom_object_inst(&inst);
    return faces;
  }
};

TEST_F(NurbsTolerance, ANegativeOrNaNToleranceSubdividesAsZeroDoes) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const int zero = Faces(Bump(true, 0.0f));
  for (float tolerance : {-1.0f, -1e-30f, -inf, nan}) {
    SCOPED_TRACE(tolerance);
    EXPECT_EQ(Faces(Bump(true, tolerance)), zero);
    EXPECT_EQ(Faces(Bump(false, tolerance)), Faces(Bump(false, 1.0f))) << "the grid does not read it";
  }
}

// 0 stands for 0.1 % of the net's extent: here 0.3 hundredths of a unit, between the tolerances 1 and 0.1,
// far fewer triangles than the depth limit allows.
TEST_F(NurbsTolerance, ZeroGivesAFineMeshOfBoundedSize) {
  const int coarse = Faces(Bump(true, 1.0f)), fine = Faces(Bump(true, 0.1f)), zero = Faces(Bump(true, 0.0f));
  EXPECT_GT(coarse, 0);
  EXPECT_GT(zero, coarse);
  EXPECT_LE(zero, fine);
  EXPECT_EQ(Faces(Tilted_plane(0.0f)), 2) << "a flat piece needs no split";
}

}  // namespace
