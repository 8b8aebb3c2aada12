// The bicubic patch native: the grid it samples, its normals and texture points, its quads, unequal and
// negative step counts.
#include <cmath>
#include <vector>

#include "foundation/budgets.h"
#include "modeller/polymeshes.h"
#include "native_shape_support.h"
#include "natives/exec_native_patch.h"

namespace {

using nativetest::Call_params;
using nativetest::Vector_array;

// Each test builds a call with the Patch helper, runs native 249 on it and inspects the mesh of
// the returned instance by walking its linked lists. Vertex positions in that list carry meaning:
// with nu steps a row holds nu + 1 vertices, so row a, column b is entry a * (nu + 1) + b. An
// instance that was made is freed by its test, while refused calls are checked by their error
// text. The limit on samples comes from the memory budget, and the last test checks the Hermite
// helpers without the native.
constexpr int32_t kPatch = 249;

// The unit square with zero tangents and twists: corners G[0][0], G[0][1], G[1][0], G[1][1].
int32_t Flat_square() {
  // The sixteen vectors are a 4 x 4 matrix stored row by row, so G[1][0] is entry 4 and G[1][1]
  // entry 5. Entries left at zero are the tangents and twists.
  std::vector<vector_type> g(16, vector_type{});
  g[0] = {0, 0, 0};
  g[1] = {1, 0, 0};
  g[4] = {0, 1, 0};
  g[5] = {1, 1, 0};
  return Vector_array(g);
}

Call_params Patch(int32_t nu, int32_t nw, bool mapping, vector_type start = {}, vector_type end = {}) {
  // The order of the chained values is the native's parameter order. Each call makes a new
  // geometry array.
  return Call_params().I(nu).I(nw).H(Flat_square()).B(false).B(false).B(mapping).V(start).V(end);
}

int32_t Count_faces(const mesh_type* mesh) {
  int32_t n = 0;
  for (const mesh_face_type* f = mesh->faces; f; f = f->next) n++;
  return n;
}

// The pointers lead into the mesh itself, so they must not be used after the instance is freed.
std::vector<const mesh_vertex_type*> Vertices(const mesh_type* mesh) {
  std::vector<const mesh_vertex_type*> vertices;
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next) vertices.push_back(v);
  return vertices;
}

class PatchNative : public nativetest::ShapeTest {};

TEST_F(PatchNative, ZeroCountsMeanEightStepsEachWay) {
  object_inst_type* inst = Made(Patch(0, 0, false), kPatch);
  ASSERT_NE(inst, nullptr);
  // Eight steps need nine samples each way: 9 x 9 = 81 vertices, 8 x 9 + 8 x 9 = 144 edges and 8 x
  // 8 = 64 faces.
  EXPECT_EQ(inst->mesh->vertex_count, 81);
  EXPECT_EQ(inst->mesh->edge_count, 144);
  EXPECT_EQ(Count_faces(inst->mesh), 64);
  EXPECT_FALSE(inst->weld_vertices) << "a patch is never mended";
  Free_geom_object_inst(&inst);
}

TEST_F(PatchNative, AFlatSquareIsSampledWithTheHermiteSpacing) {
  object_inst_type* inst = Made(Patch(8, 8, false), kPatch);
  ASSERT_NE(inst, nullptr);
  std::vector<const mesh_vertex_type*> v = Vertices(inst->mesh);
  ASSERT_EQ(v.size(), 81u);
  // Without texture mapping the texture point is the sampled position.
  EXPECT_FLOAT_EQ(v[2 * 9 + 0]->texture.x, 0.15625f) << "3x² - 2x³ at 0.25, not 0.25";
  // Row 2 of 8 is parameter 0.25, and 3 x 0.0625 - 2 x 0.015625 = 0.15625. The row number moves x
  // and the column moves y.
  EXPECT_FLOAT_EQ(v[2 * 9 + 0]->texture.y, 0.0f);
  EXPECT_FLOAT_EQ(v[0 * 9 + 2]->texture.y, 0.15625f);
  EXPECT_FLOAT_EQ(v[8 * 9 + 8]->texture.x, 1.0f);
  for (int a = 0; a <= 8; a++) {
    for (int b = 0; b <= 8; b++) {
      vector_type n = v[size_t(a * 9 + b)]->normal;
      // With zero tangents the derivative 6x - 6x² vanishes at 0 and 1, so on the border one of
      // the two partial derivatives is zero and their cross product gives no normal. Inside, both
      // are non-zero and the normal lies along z; its sign is left open.
      bool border = a == 0 || a == 8 || b == 0 || b == 8;
      if (border) {
        EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z == 0) << a << ", " << b;
      } else {
        EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z != 0) << a << ", " << b;
      }
    }
  }
  Free_geom_object_inst(&inst);
}

TEST_F(PatchNative, TextureMappingSpansStartToEnd) {
  object_inst_type* inst = Made(Patch(4, 4, true, {0, 0, 0}, {1, 1, 0}), kPatch);
  ASSERT_NE(inst, nullptr);
  std::vector<const mesh_vertex_type*> v = Vertices(inst->mesh);
  for (int a = 0; a <= 4; a++) {
    for (int b = 0; b <= 4; b++) {
      const vector_type& t = v[size_t(a * 5 + b)]->texture;
      // Mapped texture points are spaced evenly, unlike the positions: column 1 of 4 gives 0.25,
      // not 0.15625. Here x follows the column and y the row.
      EXPECT_FLOAT_EQ(t.x, b / 4.0f);
      EXPECT_FLOAT_EQ(t.y, a / 4.0f);
      EXPECT_EQ(t.z, 0.0f);
    }
  }
  Free_geom_object_inst(&inst);
}

TEST_F(PatchNative, UnequalCountsBuildConnectedMeshes) {
  for (auto [nu, nw] : {std::pair{3, 5}, std::pair{5, 3}}) {
    object_inst_type* inst = Made(Patch(nu, nw, true, {0, 0, 0}, {1, 1, 0}), kPatch);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->mesh->vertex_count, (nu + 1) * (nw + 1));
    // For 3 and 5 steps this is 3 x 6 + 5 x 4 = 38 edges. Swapped counts give the same totals, so
    // only the position check at entry nu, the end of the first row, tells the row length.
    EXPECT_EQ(inst->mesh->edge_count, nu * (nw + 1) + nw * (nu + 1));
    EXPECT_EQ(Count_faces(inst->mesh), nu * nw);
    std::vector<const mesh_vertex_type*> v = Vertices(inst->mesh);
    const vector_type& corner = v.back()->texture;
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    // Along a row t varies: its positions change in y (the geometry's first index).
    EXPECT_FLOAT_EQ(v[size_t(nu)]->position.y, v.back()->position.y);
    Free_geom_object_inst(&inst);
  }
}

TEST_F(PatchNative, BadCountsAndShortGeometryStopTheRun) {
  runtimetest::Expect_applet_error([] { Patch(-1, 8, false).Call(kPatch); },
                                   "Bicubic patch step counts must not be negative.");
  // Two counts must not make a mesh of gigabytes: the default budget pays for 104857 samples.
  EXPECT_EQ(Max_patch_samples(), 104857);
  // The last pair is just past the limit, as 324 x 324 = 104976. The first has a product of about
  // 10^10, which does not fit in 32 bits.
  for (std::pair<int, int> counts : {std::pair{100000, 100000}, std::pair{1023, 1023}, std::pair{323, 323}}) {
    runtimetest::Expect_applet_error([counts] { Patch(counts.first, counts.second, false).Call(kPatch); },
                                     "Bicubic patch step counts are too large: (u + 1) x (w + 1) may not pass "
                                     "104857, what the memory budget allows (setting Security/MemoryBudgetMB).");
  }
  // The step counts are acceptable here; it is the single vector, where sixteen are needed, that
  // stops the run.
  runtimetest::Expect_applet_error(
      [] { Call_params().I(2).I(2).H(Vector_array({{0, 0, 0}})).B(0).B(0).B(0).V({}).V({}).Call(kPatch); },
      "Tried to get data outside of a handle's valid range.");
}

// The samples a patch may have follow the memory budget: a grid at the limit is built, one past it refused.
TEST_F(PatchNative, TheSamplesFollowTheMemoryBudget) {
  ovtest::ScopedHome home;
  home.Write_setting(kMemoryFloorSetting, "1");
  ASSERT_EQ(Max_patch_samples(), 409);
  // 204 x 2 = 408 samples fit under 409, while one more u step makes 205 x 2 = 410.
  object_inst_type* inst = Made(Patch(203, 1, false), kPatch);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->mesh->vertex_count, 408);
  Free_geom_object_inst(&inst);
  runtimetest::Expect_applet_error([] { Patch(204, 1, false).Call(kPatch); },
                                   "Bicubic patch step counts are too large: (u + 1) x (w + 1) may not pass 409, what "
                                   "the memory budget allows (setting Security/MemoryBudgetMB).");
}

TEST(HermiteCubics, ValuesAndDerivativeOfAKnownCubic) {
  // The third argument is the end point, which makes x the cubic 3x² - 2x³. At 0.5 that is 0.75 -
  // 0.25 = 0.5, and its derivative is 3 - 1.5 = 1.5.
  vcubic_type h = get_hermite_vcubic({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0});
  EXPECT_FLOAT_EQ(vpolynomial_get_value(h, 0.5f).x, 0.5f);
  EXPECT_FLOAT_EQ(vpolynomial_get_value(vpolynomial_get_derivative(h), 0.5f).x, 1.5f);
  vector_type out[9] = {};
  // Two steps give three values, written three entries apart at 0, 3 and 6; the entries between
  // must stay untouched.
  vpolynomial_get_values(h, 2, out, 3);
  EXPECT_FLOAT_EQ(out[3].x, 0.5f);
  EXPECT_FLOAT_EQ(out[6].x, 1.0f);
  EXPECT_EQ(out[1].x, 0.0f) << "strided";
}

}  // namespace
