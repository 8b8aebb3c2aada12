// Adaptive subdivision: flatness, splitting, crack fixing, the depth limit and the helpers it is built from.
#include "modeller/nurbs_subdivision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "foundation/memory.h"
#include "nurbs_test_support.h"

namespace {

using nurbstest::Clamped_knots;
using nurbstest::Grid_net;
using nurbstest::OwnedSurface;

// Checks adaptive subdivision by collecting its triangles and testing their geometry. The fixture
// points the global DrawTriangle at Collect; Subdivide sets the global tolerance, runs
// DrawSubdivision and returns the collected list. Tests then compare shared edges, positions and
// parameters. The later tests call the helpers directly, without the fixture: straightness, knot
// splitting, normals and the recording of split edges. The list grows from one drawing to the
// next, so a test that draws several surfaces clears it in between.
struct Triangle {
  SurfSample corners[3];
};

std::vector<Triangle> s_Triangles;  // what the sink received

// Stores copies of the samples, so the triangles stay valid after the surface they came from is
// gone.
void Collect(const SurfSample& a, const SurfSample& b, const SurfSample& c) { s_Triangles.push_back({{a, b, c}}); }

class NurbsSubdivision : public testing::Test {
 protected:
  void SetUp() override {
    Init_nurbs_subdivision();
    // Set after the initialiser, so that the hook of this test is the one in force whatever the
    // initialiser assigns.
    DrawTriangle = Collect;
    s_Triangles.clear();
  }
  void TearDown() override { Init_nurbs_subdivision(); }

  // Subdivides the surface at the tolerance and answers the triangles.
  const std::vector<Triangle>& Subdivide(OwnedSurface* surface, double tolerance) {
    // The tolerance reaches the subdivision through a global. The result is a reference to
    // s_Triangles, so clearing the list or drawing again changes what an earlier caller holds.
    SubdivTolerance = tolerance;
    DrawSubdivision(surface->get());
    // The list of pieces and the list of split edges are globals that DrawSubdivision must have
    // released when it returns; a leftover would carry over into the next drawing.
    EXPECT_EQ(numQuads, 0);
    EXPECT_EQ(quads, nullptr);
    EXPECT_EQ(splitEdges, nullptr);
    return s_Triangles;
  }
};

using Key = std::tuple<double, double, double>;

// Points are ordered by their exact coordinates, so two vertices a rounding error apart count as
// different and show up as a crack. NaN breaks this order, so the keys suit finite points only.
Key Key_of(const Point3Struct& p) { return {p.x, p.y, p.z}; }

// Checks that every edge inside the rectangle [0, width] × [0, height] (in x and y) is shared by exactly two
// triangles and every edge on its border by one, comparing points exactly; and that each triangle runs
// counter-clockwise in x and y.
void Expect_watertight(const std::vector<Triangle>& triangles, double width, double height) {
  std::map<std::pair<Key, Key>, int> uses;
  for (const Triangle& t : triangles) {
    double area = 0.0;
    for (int k = 0; k < 3; ++k) {
      const Point3Struct &a = t.corners[k].point, &b = t.corners[(k + 1) % 3].point;
      // Sums to twice the signed area in x and y: (0, 0), (1, 0), (0, 1) gives 1, and the reverse
      // order gives -1.
      area += a.x * b.y - b.x * a.y;
      Key ka = Key_of(a), kb = Key_of(b);
      // The smaller end goes first, so two neighbours that run along their common edge in opposite
      // directions count under one key.
      ++uses[ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka)];
    }
    EXPECT_GT(area, 0.0) << "counter-clockwise";
  }
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  // Both ends must lie on the same side of the rectangle; an edge that cuts across a corner counts
  // as an inner one.
  auto along_border = [&](const Key& p, const Key& q) {
    double px = std::get<0>(p), py = std::get<1>(p), qx = std::get<0>(q), qy = std::get<1>(q);
    return (near(px, 0) && near(qx, 0)) || (near(px, width) && near(qx, width)) || (near(py, 0) && near(qy, 0)) ||
           (near(py, height) && near(qy, height));
  };
  // A vertex in the middle of a neighbour's inner edge gives three faults: the long edge and its
  // two halves are each used once instead of twice.
  int faults = 0;
  for (const auto& [edge, count] : uses)
    if (count != (along_border(edge.first, edge.second) ? 1 : 2)) ++faults;
  EXPECT_EQ(faults, 0) << "edges used the wrong number of times, of " << uses.size();
}

// A flat bilinear square, 2 × 2 control points, in the z = 0 plane.
OwnedSurface Flat_square() {
  return OwnedSurface(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2),
                      Grid_net(2, 2, 1.0, 1.0, [](int, int) { return 0.0; }));
}

// A bicubic height field over [0, 3] × [0, 3] with seeded random heights.
OwnedSurface Bumpy_surface(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> height(-0.5, 0.5);
  std::vector<double> heights;
  for (int k = 0; k < 36; ++k) heights.push_back(height(random));
  return OwnedSurface(4, 4, Clamped_knots(4, 6), Clamped_knots(4, 6),
                      Grid_net(6, 6, 0.6, 0.6, [&](int i, int j) { return heights[size_t(j) * 6 + i]; }));
}

// Flat over x in [0, 1] and bulging along x = 2: piecewise linear in U, quadratic in V.
OwnedSurface Half_flat_surface() {
  // The knot 0.5 in U falls at x = 1. Just the control point at i = 2, j = 1 is raised, so the
  // half up to x = 1 is flat and the seam itself is a straight line.
  return OwnedSurface(2, 3, {0, 0, 0.5, 1, 1}, Clamped_knots(3, 3),
                      Grid_net(3, 3, 1.0, 1.0, [](int i, int j) { return i == 2 && j == 1 ? 1.0 : 0.0; }));
}

TEST_F(NurbsSubdivision, PlanarPatchGivesTwoTrianglesAlongTheFirstDiagonal) {
  OwnedSurface square = Flat_square();
  const std::vector<Triangle>& triangles = Subdivide(&square, 1.0);
  ASSERT_EQ(triangles.size(), 2u);
  for (const Triangle& t : triangles) {
    int diagonalEnds = 0;
    // The diagonal from (0, 0) to (1, 1) belongs to both triangles, so each has both of its ends.
    // With the other diagonal each triangle would have just one of them.
    for (const SurfSample& c : t.corners)
      if ((c.point.x == 0 && c.point.y == 0) || (c.point.x == 1 && c.point.y == 1)) ++diagonalEnds;
    EXPECT_EQ(diagonalEnds, 2) << "equal diagonals: the cut runs from corner00 to cornerNN";
    for (const SurfSample& c : t.corners) EXPECT_DOUBLE_EQ(c.normal.z, 1.0);
  }
  Expect_watertight(triangles, 1, 1);
}

TEST_F(NurbsSubdivision, TwistedPieceIsMeasuredAtTheOppositeCorner) {
  // PN0 is lifted off the plane of the other three and is the corner the plane test chooses.
  std::vector<Point4Struct> net = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 0.1, 1}, {1, 2, 0, 1}};
  // U runs fastest in the net, so the lifted point is at (0, 2). Each side has two control points
  // and is straight, which leaves the plane test to ask for the split. The lift of 0.1 is 10
  // projected units against a tolerance of 1.
  OwnedSurface twisted(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2), net);
  const std::vector<Triangle>& triangles = Subdivide(&twisted, 1.0);
  EXPECT_GT(triangles.size(), 2u);
  Expect_watertight(triangles, 1, 2);
}

TEST_F(NurbsSubdivision, PiecesOfDifferentDepthsMeetWithoutCracks) {
  OwnedSurface halfFlat = Half_flat_surface();
  const std::vector<Triangle>& triangles = Subdivide(&halfFlat, 0.5);
  int onSeam = 0;  // vertices on the straight edge x = 1 between the flat and the curved half
  std::map<Key, int> seen;
  // Counts distinct seam points: the map's counter is 0 just at the first sight of a point. The
  // two ends of the seam are always there, so more than 3 means at least two vertices between
  // them.
  for (const Triangle& t : triangles)
    for (const SurfSample& c : t.corners)
      if (c.point.x == 1 && seen[Key_of(c.point)]++ == 0) ++onSeam;
  EXPECT_GT(onSeam, 3) << "the curved half is split along the seam";
  Expect_watertight(triangles, 2, 2);
}

TEST_F(NurbsSubdivision, CurvedSurfacesAreWatertight) {
  for (unsigned seed : {1u, 2u, 3u}) {
    // Subdivide appends, so without this the triangles of the previous seed would be counted with
    // the new ones and each shared edge would seem overused.
    s_Triangles.clear();
    OwnedSurface bumpy = Bumpy_surface(seed);
    const std::vector<Triangle>& triangles = Subdivide(&bumpy, 0.5);
    EXPECT_GT(triangles.size(), 8u);
    Expect_watertight(triangles, 3, 3);
  }
}

// A bicubic 6 × 6 height field 5 units wide with seeded random heights on the given knots.
OwnedSurface Bumpy_net(unsigned seed, std::vector<double> knots) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> height(-1.0, 1.0);
  std::vector<double> heights;
  for (int k = 0; k < 36; ++k) heights.push_back(height(random));
  return OwnedSurface(4, 4, knots, knots,
                      Grid_net(6, 6, 1.0, 1.0, [&](int i, int j) { return heights[size_t(j) * 6 + i]; }));
}

TEST_F(NurbsSubdivision, VerticesLieOnTheSurfaceWhateverTheKnots) {
  // With order 4 and 6 control points, a B-spline runs from knots[3] to knots[6]. For the uniform
  // vector that is 3 to 6, so its border does not pass through the outer control points as it does
  // with clamped knots.
  const std::vector<double> knot_vectors[] = {
      Clamped_knots(4, 6),
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},         // uniform
      {0, 0, 1, 2, 3, 4, 5, 6, 7, 7},         // ends repeated twice
      {0, 0, 0, 0, 1, 2, 2.5, 3.5, 7, 8},     // clamped at one end only
  };
  for (const std::vector<double>& knots : knot_vectors)
    for (unsigned seed : {1u, 2u}) {
      s_Triangles.clear();
      OwnedSurface bumpy = Bumpy_net(seed, knots);
      const double tolerance = 0.5;  // in the projected units, 100 to the model's unit
      double worst = 0.0;
      for (const Triangle& t : Subdivide(&bumpy, tolerance))
        for (const SurfSample& c : t.corners) {
          Point3Struct on_surface, du, dv;
          // Evaluates the surface again at the vertex's own u and v, so a wrong parameter fails
          // here just as a wrong position does.
          CalcPoint(c.u, c.v, bumpy.get(), &on_surface, &du, &dv);
          worst = std::max(worst, nurbstest::Distance(c.point, on_surface));
        }
      // The factor 100 turns the tolerance into model units: 2 * 0.5 / 100 = 0.01. Some distance
      // has to be allowed, because ProjectToLine moves split points onto a straight edge and so
      // off the curved surface.
      EXPECT_LT(worst, 2 * tolerance / 100) << "knots from " << knots[0] << " to " << knots.back() << ", seed " << seed;
    }
}

TEST_F(NurbsSubdivision, ToleranceOfZeroOrBelowEnds) {
  // At these tolerances a curved piece cannot pass as flat however small it gets, so the depth
  // limit has to end the splitting.
  for (double tolerance : {0.0, -1.0}) {
    s_Triangles.clear();
    OwnedSurface bumpy = Bumpy_surface(4);
    const std::vector<Triangle>& triangles = Subdivide(&bumpy, tolerance);
    EXPECT_GT(triangles.size(), 1000u);
    EXPECT_LE(triangles.size(), size_t(6) << kMaxSubdivisionLevel) << "pieces stop at the depth limit";
    Expect_watertight(triangles, 3, 3);
  }
}

// Thrown by the capped sink once it has received more triangles than any sound subdivision here gives.
struct TooManyTriangles {};

// Leaves the subdivision by an exception at the millionth triangle, so runaway splitting becomes a
// failed EXPECT_NO_THROW and does not exhaust memory.
void Collect_capped(const SurfSample& a, const SurfSample& b, const SurfSample& c) {
  if (s_Triangles.size() >= 1000000) throw TooManyTriangles{};
  Collect(a, b, c);
}

TEST_F(NurbsSubdivision, ControlPointsWithoutAPlaceDoNotMultiplyTriangles) {
  // A corner of weight 0, or an infinite one, has no Cartesian point: its samples are not finite and must not
  // match every recorded split edge.
  const Point4Struct corners[] = {{1, 1, 0, 0}, {INFINITY, 1, 0, 1}, {NAN, 1, 0, 1}};
  for (const Point4Struct& corner : corners) {
    s_Triangles.clear();
    DrawTriangle = Collect_capped;
    OwnedSurface bumpy = Bumpy_surface(6);
    // The corner is replaced after construction, in the last row and column of the 6 × 6 net. The
    // mesh is not checked for cracks, since samples that are not finite cannot serve as keys.
    bumpy.get()->controlPoints[5][5] = corner;
    EXPECT_NO_THROW(Subdivide(&bumpy, 0.5)) << corner.x << " " << corner.w;
    EXPECT_GT(s_Triangles.size(), 0u);
  }
}

TEST_F(NurbsSubdivision, PerPatchModeGivesEveryPieceTheUnitSquare) {
  uv_mapping = 2;
  OwnedSurface bumpy = Bumpy_surface(5);
  // The parameters are given per piece and not taken from the knots, so even a surface split many
  // times shows no other values than these three.
  for (const Triangle& t : Subdivide(&bumpy, 1.0)) {
    for (const SurfSample& c : t.corners) {
      EXPECT_TRUE(c.u == 0 || c.u == 0.5 || c.u == 1) << c.u;
      EXPECT_TRUE(c.v == 0 || c.v == 0.5 || c.v == 1) << c.v;
    }
  }
}

TEST_F(NurbsSubdivision, ParametersFollowTheKnotsAndWidenTheRange) {
  // The knots start at 0 in U and at 1 in V, and both span 2 over a unit square: the point (1, 1)
  // has u = 2 and v = 1 + 2 = 3.
  OwnedSurface square(2, 2, {0, 0, 2, 2}, {1, 1, 3, 3}, Grid_net(2, 2, 1.0, 1.0, [](int, int) { return 0.0; }));
  const std::vector<Triangle>& triangles = Subdivide(&square, 1.0);
  ASSERT_EQ(triangles.size(), 2u);
  for (const SurfSample& c : triangles[0].corners) {
    EXPECT_EQ(c.u, 2 * c.point.x);
    EXPECT_EQ(c.v, 1 + 2 * c.point.y);
  }
  EXPECT_EQ(min_u, 0.0);
  EXPECT_EQ(max_u, 2.0);
  // The knots in V start at 1, yet the lower bound stays 0: the range is widened to take in new
  // parameters and not narrowed to fit them.
  EXPECT_EQ(min_v, 0.0) << "the range starts at [0, 0]";
  EXPECT_EQ(max_v, 3.0);
}

TEST(NurbsSubdivisionParts, StraightnessOfRowsAndColumns) {
  const struct {
    const char* name;
    // Against the tolerance of 1, a height of 0.004 projects to 0.4 and passes, while 0.02
    // projects to 2 and fails.
    double middleHeight;  // of the middle point of row 1 (projected: times 100)
    double rowOffset;     // moves every point of row 1 by this in x (0: a genuine row)
    bool collapse;        // row 1 collapsed to one point
    bool straight;
  } cases[] = {{"a straight row", 0.0, 0.0, false, true},
               {"a bend within tolerance", 0.004, 0.0, false, true},
               {"a bend beyond tolerance", 0.02, 0.0, false, false},
               {"a row whose points coincide", 0.0, 0.0, true, true}};
  for (const auto& c : cases) {
    std::vector<Point4Struct> net = Grid_net(3, 3, 1.0, 1.0, [&](int i, int j) {
      return i == 1 && j == 1 ? c.middleHeight : 0.0;
    });
    if (c.collapse)
      for (int i = 0; i < 3; ++i) net[3 + size_t(i)] = {5, 5, 5, 1};
    OwnedSurface surface(3, 3, Clamped_knots(3, 3), Clamped_knots(3, 3), net);
    EXPECT_EQ(IsCurveStraight(surface.get(), 1.0, 1, true), c.straight) << c.name;
    EXPECT_TRUE(IsCurveStraight(surface.get(), 1.0, 0, true)) << c.name;
    // Column 1 shares the middle point with row 1, so a bend shows in both. A collapsed row counts
    // as straight itself, but it moves the column's middle point to (5, 5, 5) and bends the
    // column.
    EXPECT_EQ(IsCurveStraight(surface.get(), 1.0, 1, false), c.straight && !c.collapse) << c.name;
  }
}

TEST(NurbsSubdivisionParts, SplitKnotVectors) {
  const struct {
    std::vector<double> knots;
    int32_t order;
    // The middle knot value is raised to as many copies as the order, and added counts the new
    // ones: one 0.5 at order 4 needs 3 more. The split index is the position of the last knot
    // below the middle value, so {0, 0, 0, 2, 2, 4, 4, 4} gives 2.
    int32_t added, splitIndex;
    std::vector<double> split;
  } cases[] = {
      {{0, 0, 0, 0, 1, 1, 1, 1}, 4, 4, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}},
      {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 4, 3, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}},
      {{0, 0, 1, 1}, 2, 2, 1, {0, 0, 0.5, 0.5, 1, 1}},
      {{0, 0, 0, 2, 2, 4, 4, 4}, 3, 1, 2, {0, 0, 0, 2, 2, 2, 4, 4, 4}},
      // A middle knot already at full multiplicity adds nothing (and writes nothing past the copy).
      {{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, 3, 0, 2, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    double* split = nullptr;
    int32_t splitIndex = -1;
    // The index of the last control point: 8 knots at order 4 make 4 points, so 3.
    const int32_t last = int32_t(c.knots.size()) - c.order - 1;
    EXPECT_EQ(SplitKV(c.knots.data(), &split, &splitIndex, last, c.order), c.added);
    EXPECT_EQ(splitIndex, c.splitIndex);
    EXPECT_EQ(std::vector<double>(split, split + c.knots.size() + size_t(c.added)), c.split);
    // SplitKV allocates the new knot vector and the caller has to free it.
    OVFree(split);
  }
}

TEST(NurbsSubdivisionParts, FixNormalsRepairsDegenerateOnes) {
  SurfSample a = {}, b = {}, c = {};
  a.point = {0, 0, 0}, b.point = {1, 0, 0}, c.point = {0, 1, 0};
  b.normal = {0, 0, 1}, b.normalLength = 3;
  FixNormals(&a, &b, &c);
  EXPECT_EQ(a.normal.z, 1.0) << "the first sound normal is shared";
  EXPECT_EQ(c.normal.z, 1.0);
  // Just the direction is borrowed; the length stays 0 and still marks the normal as degenerate.
  EXPECT_EQ(a.normalLength, 0.0);
  // The first call filled in the directions of a and c, so the normals are cleared to leave no
  // sound one to share. What remains is the cross product of the sides, (1, 0, 0) × (0, 1, 0) =
  // (0, 0, 1).
  b.normalLength = 0, b.normal = {};
  a.normal = {}, c.normal = {};
  FixNormals(&a, &b, &c);
  EXPECT_NEAR(a.normal.z, 1.0, 1e-15) << "the triangle's own normal";
  EXPECT_GT(b.normalLength, 0.0);
  SurfSample d = {}, e = {}, f = {};
  d.point = {0, 0, 0}, e.point = {1, 1, 1}, f.point = {2, 2, 2};
  FixNormals(&d, &e, &f);
  EXPECT_EQ(d.normalLength, 0.0) << "collinear points have no normal";
}

TEST(NurbsSubdivisionParts, CornerNormalsPointAlongDuByDv) {
  OwnedSurface square(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2),
                      Grid_net(2, 2, 1.0, 1.0, [](int, int) { return 0.0; }));
  NurbSurface* n = square.get();
  // GetNormal returns nothing to the test; the row and column choose which corner sample of the
  // surface receives the normal.
  for (int32_t row : {0, 1})
    for (int32_t column : {0, 1}) GetNormal(n, row, column);
  for (const SurfSample* corner : {&n->corner00, &n->corner0N, &n->cornerN0, &n->cornerNN}) {
    EXPECT_DOUBLE_EQ(corner->normal.z, 1.0);
    EXPECT_DOUBLE_EQ(corner->normalLength, 1.0);
  }
  // The first two points coincide, so the derivative along U is zero at that corner and the cross
  // product has no direction. A length of 0 reports this, the state that FixNormals repairs.
  std::vector<Point4Struct> pole = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  OwnedSurface collapsed(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2), pole);
  GetNormal(collapsed.get(), 0, 0);
  EXPECT_EQ(collapsed.get()->corner00.normalLength, 0.0);
}

TEST(NurbsSubdivisionParts, ProjectToLineRecordsTheSplitEdge) {
  // This test has no fixture, so it empties the global list of split edges itself; the counts
  // below rely on that.
  Init_nurbs_subdivision();
  SurfSample first = {}, second = {}, middle = {};
  first.point = {0, 0, 0}, second.point = {2, 0, 0}, middle.point = {0.5, 0.3, 0};
  first.u = 0, second.u = 1, first.v = second.v = 0.25;
  ProjectToLine(&first, &second, &middle);
  // The point drops straight onto the line, from (0.5, 0.3) to (0.5, 0). That is a quarter of the
  // way along, yet u becomes 0.5: the parameters are the mean of the two ends, not a share by
  // distance.
  EXPECT_EQ(middle.point.x, 0.5);
  EXPECT_EQ(middle.point.y, 0.0);
  EXPECT_EQ(middle.u, 0.5);
  EXPECT_EQ(middle.v, 0.25);
  ASSERT_EQ(numSplitEdges, 1);
  EXPECT_EQ(splitEdges[0].greater.point.x, 2.0);
  SPLIT_EDGE key;
  // Built with the ends swapped: an edge has to compare equal from either direction, so that the
  // neighbouring piece can find it.
  MakeSplitEdge(&key, &second, &first);
  EXPECT_EQ(compareSplitEdges(&key, &splitEdges[0]), 0);
  ProjectToLine(&first, &first, &middle);
  EXPECT_EQ(numSplitEdges, 1) << "a line of no length records nothing";
  CleanupNURBSGlobals();
}

}  // namespace
