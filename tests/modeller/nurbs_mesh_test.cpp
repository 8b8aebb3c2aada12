// Nurbs: the NURBS mesh entry, the uniform grid, the triangle sink and its texture modes.
#include "modeller/nurbs_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "nurbs_test_support.h"
#include "ov_test.h"

namespace {

using nurbstest::Clamped_knots;
using nurbstest::Grid_net;
using nurbstest::OwnedSurface;

// Checks the NURBS mesh code from two sides. Build runs the Nurbs constructor, and the tests read
// the welded points, edges and triangles, or the raw triangles, from its cmesh. Two tests call
// DrawEvaluation directly instead, with the global DrawTriangle pointed at Count, so that just the
// number of triangles is kept. The counter outlives a drawing, so it has to be zeroed before each
// one whose triangles are counted.
int s_SinkCalls = 0;  // triangles given to the counting sink

void Count(const SurfSample&, const SurfSample&, const SurfSample&) { ++s_SinkCalls; }

// Some tests leave the global DrawTriangle pointing at Count, so the module is initialised again
// after a test as well as before it.
class NurbsMesh : public testing::Test {
 protected:
  void SetUp() override { Init_nurbs_mesh(); }
  void TearDown() override { Init_nurbs_mesh(); }
};

// The mesh of an owned surface through the entry, with the options that matter here.
std::unique_ptr<Nurbs> Build(const OwnedSurface& s, bool subdivide, int32_t steps, int32_t mapping,
                             bool ignoreAttributes = false, double tolerance = 1.0, int32_t digits = 8) {
  // The cast lets get() be called through a const reference; just the orders and counts are read
  // from the result.
  const NurbSurface* n = const_cast<OwnedSurface&>(s).get();
  // This array dies when Build returns, and in calls such as Build(Plane(), ...) the surface dies
  // at the end of the statement. What the tests read from cmesh must therefore not point into
  // either.
  std::vector<double> net = s.Flat_net();
  return std::make_unique<Nurbs>(n->orderU, n->orderV, n->countU, n->countV, s.knotsU().data(), s.knotsV().data(),
                                 net.data(), digits, subdivide, steps, tolerance, true, false, ignoreAttributes,
                                 ignoreAttributes, mapping);
}

// Grid_net takes the spacing between control points, not the total size. With two points a side
// the two are equal, while Bumpy reaches 3 through four gaps of 0.75.
OwnedSurface Plane(double width = 1.0, double height = 1.0) {
  return OwnedSurface(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2),
                      Grid_net(2, 2, width, height, [](int, int) { return 0.0; }));
}

// A bicubic height field over [0, 3] × [0, 3] with seeded random heights.
OwnedSurface Bumpy(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> height(-0.5, 0.5);
  // The heights are drawn before the net is built, so a point's height depends on its index j * 5
  // + i and not on the order in which Grid_net calls the lambda.
  std::vector<double> heights;
  for (int k = 0; k < 25; ++k) heights.push_back(height(random) + 0.1234567);
  return OwnedSurface(4, 4, Clamped_knots(4, 5), Clamped_knots(4, 5),
                      Grid_net(5, 5, 0.75, 0.75, [&](int i, int j) { return heights[size_t(j) * 5 + i]; }));
}

// A grid of n steps has n * n cells with two triangles each: 2, 8 and 50 calls for 1, 2 and 5
// steps.
TEST_F(NurbsMesh, UniformGridGivesTwoTrianglesPerCell) {
  OwnedSurface bumpy = Bumpy(1);
  for (int32_t steps : {1, 2, 5}) {
    s_SinkCalls = 0;
    DrawTriangle = Count;
    DrawEvaluation(bumpy.get(), steps);
    EXPECT_EQ(s_SinkCalls, 2 * steps * steps);
  }
}

TEST_F(NurbsMesh, FlatGridWeldsIntoTheExpectedMesh) {
  OwnedSurface plane = Plane();
  for (int32_t steps : {1, 3, 6}) {
    std::unique_ptr<Nurbs> nurbs = Build(plane, false, steps, 0);
    const CMesh& mesh = *nurbs->cmesh;
    // For 3 steps: 18 triangles, whose 54 corners weld into 16 points. Their 54 sides plus the 12
    // border sides count each edge twice, so there are (54 + 12) / 2 = 33 edges, which is 3 * 9 +
    // 2 * 3.
    EXPECT_EQ(mesh.triangleCount, 2 * steps * steps);
    EXPECT_EQ(mesh.pointCount, (steps + 1) * (steps + 1));
    EXPECT_EQ(mesh.edgeCount, 3 * steps * steps + 2 * steps);
    for (int32_t k = 0; k < mesh.pointCount; ++k) EXPECT_DOUBLE_EQ(mesh.points[k].normal[2], 1.0);
  }
}

TEST_F(NurbsMesh, PlanarPatchSubdividesIntoTwoTriangles) {
  // Zero grid steps are accepted here because subdivide is true; with subdivide false the refusal
  // table below expects them to end the run.
  std::unique_ptr<Nurbs> nurbs = Build(Plane(2.0, 1.0), true, 0, 0);
  EXPECT_EQ(nurbs->cmesh->triangleCount, 2);
  EXPECT_EQ(nurbs->cmesh->pointCount, 4);
}

// Counts the uses of every welded edge; true when each is used once or twice and once only on the border of
// the height field [0, 3] × [0, 3].
void Expect_welded_watertight(const CMesh& mesh) {
  // A triangle may name an edge by its negated number, so the absolute value is the key. Edge and
  // point numbers start at 1, hence the - 1 at each array access.
  std::map<int32_t, int> uses;
  for (int32_t t = 0; t < mesh.triangleCount; ++t)
    for (int32_t e : mesh.triangles[t].edgeNumbers) ++uses[std::abs(e)];
  auto on = [&](int32_t vertex, int axis, double value) {
    return std::fabs(mesh.points[vertex - 1].position[axis] - value) < 1e-6;
  };
  int faults = 0;
  for (const auto& [number, count] : uses) {
    const _EDGE& e = mesh.edges[number - 1];
    // Both ends must lie on the same side. An edge from (0, 1) to (1, 0) cuts off a corner with
    // both ends on the border, yet it is an inner edge and needs two triangles.
    bool border = false;
    for (int axis : {0, 1})
      for (double value : {0.0, 3.0}) border = border || (on(e.high, axis, value) && on(e.low, axis, value));
    if (count != (border ? 1 : 2)) ++faults;
  }
  EXPECT_EQ(faults, 0) << "of " << uses.size() << " edges";
  // An edge in the mesh that no triangle names would escape the loop above; comparing the totals
  // catches it.
  EXPECT_EQ(int(uses.size()), mesh.edgeCount);
}

TEST_F(NurbsMesh, SubdividedMeshIsWatertightAfterWelding) {
  for (unsigned seed : {11u, 12u}) {
    std::unique_ptr<Nurbs> nurbs = Build(Bumpy(seed), true, 0, 0, true, 0.5);
    // Order 4 with 5 control points gives 2 × 2 knot spans, and two triangles for each would make
    // 8, so a larger count shows finer splitting.
    EXPECT_GT(nurbs->cmesh->triangleCount, 8);
    Expect_welded_watertight(*nurbs->cmesh);
  }
}

TEST_F(NurbsMesh, PerPatchModeMapsTheWholeTextureOntoEveryCell) {
  std::unique_ptr<Nurbs> nurbs = Build(Plane(), false, 2, kMappingPerPatch);
  const CMesh& mesh = *nurbs->cmesh;
  // The raw triangles are read because a corner shared by two cells needs a different texture
  // value in each. Two steps give 4 cells and so 8 triangles.
  ASSERT_EQ(mesh.rawCount, 8);
  for (int32_t t = 0; t < mesh.rawCount; ++t) {
    const _POINT* corners = mesh.rawTriangles[t].corners;
    // The cell of the triangle, from its centre; within the cell the texture runs 0..1, v first, then u.
    double cellX = std::floor(2 * (corners[0].position[0] + corners[1].position[0] + corners[2].position[0]) / 3);
    // Corners at 0.5, 1 and 1 along an axis sum to 2.5, and 2 * 2.5 / 3 is about 1.67, so the cell
    // is 1. The corner at 0.5 then expects 2 * 0.5 - 1 = 0, while in cell 0 the same position
    // expects 1.
    double cellY = std::floor(2 * (corners[0].position[1] + corners[1].position[1] + corners[2].position[1]) / 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(corners[k].texture[1], 2 * corners[k].position[0] - cellX);
      EXPECT_DOUBLE_EQ(corners[k].texture[0], 2 * corners[k].position[1] - cellY);
    }
  }
}

TEST_F(NurbsMesh, ObjectModeUsesThePosition) {
  std::unique_ptr<Nurbs> nurbs = Build(Bumpy(3), false, 3, kMappingObject);
  const CMesh& mesh = *nurbs->cmesh;
  // Without this check an empty mesh would pass, since the loop would compare nothing.
  ASSERT_GT(mesh.pointCount, 0);
  for (int32_t k = 0; k < mesh.pointCount; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh.points[k].texture[c], mesh.points[k].position[c]);
}

TEST_F(NurbsMesh, ParametricModeRunsOverTheWholeRange) {
  // The knots in U run to 2 while x runs to 1, so the texture must be divided by the parameter
  // range: u = 1 lies at x = 0.5 and expects 0.5.
  OwnedSurface wide(2, 2, {0, 0, 2, 2}, {0, 0, 1, 1}, Grid_net(2, 2, 1.0, 1.0, [](int, int) { return 0.0; }));
  std::unique_ptr<Nurbs> nurbs = Build(wide, false, 4, 0);
  const CMesh& mesh = *nurbs->cmesh;
  double low = 1e9, high = -1e9;
  for (int32_t k = 0; k < mesh.pointCount; ++k) {
    const _POINT& p = mesh.points[k];
    EXPECT_NEAR(p.texture[1], p.position[0], 1e-7) << "second component from u, over 0..2";
    EXPECT_NEAR(p.texture[0], p.position[1], 1e-7) << "first component from v";
    low = std::min(low, p.texture[1]), high = std::max(high, p.texture[1]);
  }
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 1.0);
}

TEST_F(NurbsMesh, EachConstructionHasItsOwnBoxAndRange) {
  OwnedSurface small = Plane();
  std::unique_ptr<Nurbs> alone = Build(small, false, 2, kMappingPlanarZ);
  OwnedSurface big(2, 2, {0, 0, 5, 5}, {0, 0, 7, 7}, Grid_net(2, 2, 10.0, 20.0, [](int, int) { return 3.0; }, -4, -4));
  // This mesh is not read. It is built between the two small ones so that a box or parameter range
  // left over from it would change the texture values of the second.
  std::unique_ptr<Nurbs> first = Build(big, false, 2, kMappingPlanarZ);
  std::unique_ptr<Nurbs> second = Build(small, false, 2, kMappingPlanarZ);
  ASSERT_EQ(second->cmesh->pointCount, alone->cmesh->pointCount);
  for (int32_t k = 0; k < alone->cmesh->pointCount; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(second->cmesh->points[k].texture[c], alone->cmesh->points[k].texture[c]);
}

TEST_F(NurbsMesh, CollapsedSurfaceLeavesAnEmptyMesh) {
  // Zero spacing puts the four control points at (0, 0, 1), so no triangle has any area, on the
  // grid or by subdivision.
  OwnedSurface point(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2),
                     Grid_net(2, 2, 0.0, 0.0, [](int, int) { return 1.0; }));
  for (bool subdivide : {false, true}) {
    std::unique_ptr<Nurbs> nurbs = Build(point, subdivide, 3, 0);
    EXPECT_EQ(nurbs->cmesh->pointCount, 0);
    EXPECT_EQ(nurbs->cmesh->edgeCount, 0);
    EXPECT_EQ(nurbs->cmesh->triangleCount, 0);
  }
}

TEST_F(NurbsMesh, SurfacesTheEvaluatorCannotTakeAreRefused) {
  const std::vector<double> ok = Clamped_knots(2, 2), order21 = Clamped_knots(21, 21), order3 = Clamped_knots(3, 2);
  // Each knot in vast is finite, but their difference, 2e308, exceeds the largest double.
  const std::vector<double> backwards = {0, 0, 1, 0.5, 2, 2}, vast = {-1e308, -1e308, 1e308, 1e308};
  const char* weights = "NURBS weights must be positive and finite.";
  const char* points = "NURBS control points must be finite.";
  const struct {
    const char* name;
    int32_t orderU, countU;
    const std::vector<double>* knotsU;
    bool subdivide;
    int32_t steps;
    // Weights sit at index 3, 7, 11 and 15 of a 2 × 2 net; index 6 is the z of the second point. A
    // weight of 1e-310 is positive and finite, but dividing by it overflows, so the message about
    // points is expected.
    int net_index;     // the net entry (x, y, z, w of each point) set to net_value, or -1
    double net_value;
    const char* message;
  } cases[] = {
      {"order 21", 21, 21, &order21, true, 1, -1, 0, "NURBS order must lie between 2 and 20."},
      {"order 21 on a grid", 21, 21, &order21, false, 1, -1, 0, "NURBS order must lie between 2 and 20."},
      {"fewer points than the order", 3, 2, &order3, false, 1, -1, 0, "NURBS need at least as many control points"},
      {"decreasing knots", 2, 4, &backwards, true, 1, -1, 0, "NURBS knots must not decrease."},
      {"knots spanning beyond the doubles", 2, 2, &vast, false, 4, -1, 0, "NURBS knots must be finite."},
      {"no grid steps", 2, 2, &ok, false, 0, -1, 0, "NURBS require granularity be at least 1."},
      {"weight 0", 2, 2, &ok, false, 4, 7, 0.0, weights},
      {"negative weight", 2, 2, &ok, true, 1, 3, -1.0, weights},
      {"infinite weight", 2, 2, &ok, true, 1, 15, INFINITY, weights},
      {"NaN weight", 2, 2, &ok, false, 4, 11, NAN, weights},
      {"infinite coordinate", 2, 2, &ok, false, 4, 0, -INFINITY, points},
      {"NaN coordinate", 2, 2, &ok, true, 1, 6, NAN, points},
      {"a weight so small the point leaves the doubles", 2, 2, &ok, true, 1, 3, 1e-310, points},
  };
  for (const auto& c : cases) {
    // V always has two control points, so the net holds countU * 2 points of four numbers, each 1
    // until one entry is replaced.
    std::vector<double> net(size_t(c.countU) * 2 * 4, 1.0);
    if (c.net_index >= 0) net[size_t(c.net_index)] = c.net_value;
    ovtest::ExitReport report = ovtest::Run_to_exit([&] {
      Nurbs nurbs(c.orderU, 2, c.countU, 2, c.knotsU->data(), ok.data(), net.data(), 6, c.subdivide, c.steps, 1.0,
                  false, false, false, false, 0);
    });
    EXPECT_NE(report.status, INT_MIN) << c.name << ": the run goes on";
    // The message is searched for as a part of the output, so a table entry may hold just its
    // beginning.
    EXPECT_NE(report.output.find(c.message), std::string::npos) << c.name << ": " << report.output;
  }
}

TEST_F(NurbsMesh, GridStepsAreCappedAt512) {
  OwnedSurface plane = Plane();
  DrawTriangle = Count;
  // All three requests expect 524288 triangles. The largest one, squared without a cap, would not
  // fit in 32 bits.
  for (int32_t steps : {512, 513, INT32_MAX}) {
    s_SinkCalls = 0;
    DrawEvaluation(plane.get(), steps);
    EXPECT_EQ(s_SinkCalls, 2 * 512 * 512) << steps;
  }
}

}  // namespace
