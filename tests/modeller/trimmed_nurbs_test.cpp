// Trimmed NURBS through the kit: trimmed areas, loop orientation, evaluation, failures and curve handles.
#include "modeller/trimmed_nurbs.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "foundation/memory.h"
#include "host/component_client.h"
#include "modeller/trimmed_nurbs_client.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A curve whose arrays the test owns.
struct OwnedCurve {
  int32_t order;
  std::vector<double> points;  // u, v, 0 per point
  std::vector<double> weights;
  std::vector<double> knots;
  // The result borrows the vectors' storage, so it is valid only while this object lives and its
  // vectors are not resized. The point count comes from the weights, so points must hold three
  // numbers for each weight.
  BoundaryCurve Get() {
    return {order, int32_t(weights.size()), points.data(), weights.data(), int32_t(knots.size()), knots.data()};
  }
};

// Order 2 with two points needs 2 + 2 = 4 knots; the doubled ends make the curve run from the
// first point to the second over 0 to 1.
OwnedCurve Segment(double u0, double v0, double u1, double v1) { return {2, {u0, v0, 0, u1, v1, 0}, {1, 1}, {0, 0, 1, 1}}; }

// The closed polygon through the corners as one segment curve per side.
std::vector<OwnedCurve> Polygon(const std::vector<std::pair<double, double>>& corners) {
  std::vector<OwnedCurve> loop;
  for (size_t k = 0; k < corners.size(); ++k) {
    auto [u0, v0] = corners[k];
    // The wrap joins the last corner to the first, so callers list each corner once.
    auto [u1, v1] = corners[(k + 1) % corners.size()];
    loop.push_back(Segment(u0, v0, u1, v1));
  }
  return loop;
}

std::vector<OwnedCurve> Square(double low, double high, bool clockwise) {
  // Starting at the lower left corner, the clockwise square goes up first and the other one goes
  // right first.
  if (clockwise) return Polygon({{low, low}, {low, high}, {high, high}, {high, low}});
  return Polygon({{low, low}, {high, low}, {high, high}, {low, high}});
}

// The full circle as one rational quadratic curve of nine points, counter-clockwise unless asked.
OwnedCurve Circle(double cu, double cv, double r, bool clockwise) {
  // This is the cosine of 45 degrees, the weight that turns a quadratic with a right-angled
  // control corner into an exact quarter circle.
  const double w = std::sqrt(0.5);
  const double corners[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  // Nine points of order 3 need 12 knots. The doubled inner knots divide the curve into four
  // quarter arcs that meet at the points on the axes.
  OwnedCurve circle = {3, {}, {}, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}};
  for (int k = 0; k < 9; ++k) {
    // Reading the points backwards reverses the direction. 8 - k is odd exactly when k is, so the
    // weight chosen by k below still falls on the square's corners.
    const double* c = corners[clockwise ? 8 - k : k];
    circle.points.insert(circle.points.end(), {cu + r * c[0], cv + r * c[1], 0});
    circle.weights.push_back(k % 2 == 1 ? w : 1.0);
  }
  return circle;
}

// A trimmed surface whose arrays the test owns: by default the unit square (x = u, y = v, z = 0).
struct OwnedTrimmed {
  int32_t orderU = 2, orderV = 2;
  std::vector<double> knotsU = {0, 0, 1, 1}, knotsV = {0, 0, 1, 1};
  // The points run along u first: (0, 0), (1, 0), (0, 1), (1, 1). With order 2 both ways and equal
  // weights this gives x = u and y = v.
  std::vector<double> points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  std::vector<double> weights = {1, 1, 1, 1};
  std::vector<OwnedCurve> outer;
  std::vector<std::vector<OwnedCurve>> inner;
  std::vector<BoundaryCurve> outerCurves;
  std::vector<std::vector<BoundaryCurve>> innerCurves;
  std::vector<TrimLoop> innerLoops;
  TrimmedNURBS record = {};

  TrimmedNURBS* Get() {
    // Rebuilding from empty lets a test change the surface and call this again. Each call
    // invalidates the record handed out before it.
    outerCurves.clear(), innerCurves.clear(), innerLoops.clear();
    for (OwnedCurve& c : outer) outerCurves.push_back(c.Get());
    for (auto& loop : inner) {
      innerCurves.emplace_back();
      for (OwnedCurve& c : loop) innerCurves.back().push_back(c.Get());
    }
    // The loops are described in a second pass, once the curve vectors have stopped growing,
    // because their data pointers may move while curves are being added.
    for (auto& loop : innerCurves) innerLoops.push_back({int32_t(loop.size()), loop.data()});
    record = {orderU, orderV, int32_t(knotsU.size()), int32_t(knotsV.size()), knotsU.data(), knotsV.data(),
              int32_t(weights.size()), points.data(), weights.data(), int32_t(outerCurves.size()), outerCurves.data(),
              int32_t(innerLoops.size()), innerLoops.data()};
    return &record;
  }
};

// What the callback received.
struct Received {
  std::vector<CallbackTriangle> triangles;
  double Parameter_area() const {
    double area = 0.0;
    for (const CallbackTriangle& t : triangles) {
      // The tests read each vertex as position in 0 to 2, the parameters u and v in 3 and 4, an
      // unused zero in 5, and the normal in 6 to 8.
      const double(*v)[9] = t.vertices;
      // The area is signed and positive for a counter-clockwise triangle: (0, 0), (1, 0), (0, 1)
      // gives 0.5. A triangle turned the other way is subtracted, so a wrong winding shows up in
      // the sum.
      area += ((v[1][3] - v[0][3]) * (v[2][4] - v[0][4]) - (v[2][3] - v[0][3]) * (v[1][4] - v[0][4])) / 2;
    }
    return area;
  }
};

// The triangle is stored by value, so the test does not depend on the pointer remaining valid
// after the callback returns.
void Receive(CallbackTriangle* triangle, void* data) { static_cast<Received*>(data)->triangles.push_back(*triangle); }

class TrimmedNurbs : public testing::Test {
 protected:
  // Loading hands the kit its allocator, without which tessellation and curve creation fail.
  void SetUp() override { nurbs_component_load("trimmed_nurbs", 1, 1); }
  // This empties the client's table again, so no test inherits an allocator that another one
  // installed.
  void TearDown() override { Init_component_client(); }

  // Tessellates and answers the result; error and triangles land in the members.
  bool Tessellate(OwnedTrimmed* surface, double tolerance1 = 0.0, double tolerance2 = 0.0, double tolerance3 = 0.0) {
    // Both results are reset first, so neither triangles nor an error code from an earlier call
    // can pass for this one's.
    received = {};
    error = -1;
    return trimmed_nurbs_tesselate_trimmed_nurbs(Receive, surface->Get(), &error, tolerance1, tolerance2, tolerance3,
                                                 &received);
  }

  Received received;
  int32_t error = -1;
};

TEST_F(TrimmedNurbs, SquareHoleLeavesTheRestOfTheSquare) {
  for (bool holeClockwise : {false, true}) {
    OwnedTrimmed surface;
    surface.outer = Square(0, 1, false);
    surface.inner = {Square(0.3, 0.7, holeClockwise)};
    ASSERT_TRUE(Tessellate(&surface));
    EXPECT_EQ(error, kTrimmedNoError);
    // The square less the hole is 1 - 0.4 × 0.4 = 0.84, whichever way the hole's loop was given.
    EXPECT_NEAR(received.Parameter_area(), 0.84, 1e-3) << "hole given clockwise: " << holeClockwise;
    for (const CallbackTriangle& t : received.triangles) {
      for (const auto& v : t.vertices) {
        EXPECT_DOUBLE_EQ(v[0], v[3]) << "x = u on this surface";
        EXPECT_DOUBLE_EQ(v[1], v[4]);
        EXPECT_EQ(v[5], 0.0);
        EXPECT_DOUBLE_EQ(v[8], 1.0) << "unit normal along +z";
      }
      EXPECT_DOUBLE_EQ(t.faceNormal[2], 1.0);
    }
  }
}

TEST_F(TrimmedNurbs, CircularHoleFromRationalCurvesHasItsArea) {
  const double exact = kPi * 0.25 * 0.25;
  for (double tolerance2 : {0.0, 1e-4}) {
    OwnedTrimmed surface;
    surface.outer = Square(0, 1, false);
    surface.inner = {{Circle(0.5, 0.5, 0.25, true)}};
    ASSERT_TRUE(Tessellate(&surface, 0.0, tolerance2));
    // The hole is measured as what is missing from the unit square. Its exact area is about 0.196,
    // so one percent allows an error of about 0.002.
    EXPECT_NEAR(1.0 - received.Parameter_area(), exact, 0.01 * exact) << "tolerance " << tolerance2;
  }
}

// A closed star of n points around (0.5, 0.5) as one order-2 curve, counter-clockwise: its radius swings
// between 0.25 and 0.45 five times a turn.
OwnedCurve Star(int n) {
  OwnedCurve star = {2, {}, {}, {0}};
  for (int k = 0; k <= n; ++k) {
    // Taking k modulo n makes the last point repeat the first exactly, so that rounding leaves no
    // gap in the loop.
    const double angle = 2 * kPi * (k % n) / n, radius = 0.35 + 0.1 * std::sin(5 * angle);
    star.points.insert(star.points.end(), {0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle), 0});
    star.weights.push_back(1.0);
    // The n + 1 points need n + 3 knots: the leading 0 from the initializer, one for each point
    // here, and the final 1 after the loop.
    star.knots.push_back(double(k) / n);
  }
  star.knots.push_back(1.0);
  return star;
}

TEST_F(TrimmedNurbs, DenseLoopsAreTessellated) {
  for (int n : {2000, 4000, 10000}) {
    OwnedTrimmed surface;
    surface.outer = {Star(n)};
    double area = 0.0;  // the polygon's own
    for (int k = 0; k < n; ++k) {
      const double* p = &surface.outer[0].points[3 * size_t(k)];
      // This is the shoelace sum, in which p[3] and p[4] are the next point. The repeated last
      // point keeps that read inside the array when k is n - 1.
      area += (p[0] * p[4] - p[3] * p[1]) / 2;
    }
    ASSERT_TRUE(Tessellate(&surface)) << n << " points";
    EXPECT_EQ(error, kTrimmedNoError) << n << " points";
    EXPECT_NEAR(received.Parameter_area(), area, 1e-4 * area) << n << " points";
  }
}

TEST_F(TrimmedNurbs, ClockwiseOuterLoopIsReversedAndTurnsTheFaces) {
  OwnedTrimmed surface;
  surface.outer = Square(0, 1, true);
  surface.inner = {Square(0.3, 0.7, true)};
  ASSERT_TRUE(Tessellate(&surface));
  // The sum is positive even though the outer loop runs clockwise, so the triangles are still
  // counter-clockwise in the parameter plane. The original direction shows only in the face
  // normal.
  EXPECT_NEAR(received.Parameter_area(), 0.84, 1e-3);
  ASSERT_FALSE(received.triangles.empty());
  for (const CallbackTriangle& t : received.triangles) {
    EXPECT_DOUBLE_EQ(t.vertices[0][8], 1.0) << "vertex normals stay";
    EXPECT_DOUBLE_EQ(t.faceNormal[2], -1.0) << "the face normal turns";
  }
}

TEST_F(TrimmedNurbs, MisjudgedOuterLoopIsRetriedTheOtherWayRound) {
  // A counter-clockwise loop whose left side bulges out as a cubic with crossing control points: at the
  // lowest-leftmost control point the loop seems to turn clockwise.
  OwnedTrimmed surface;
  // The domain is widened to u = -1 because the bulge reaches about u = -0.68. The control points
  // move with the knots, so x = u still holds.
  surface.knotsU = {-1, -1, 1, 1};
  surface.points = {-1, 0, 0, 1, 0, 0, -1, 1, 0, 1, 1, 0};
  // At (-0.9, 0.2) the control polygon arrives by (-0.9, -0.8) and leaves by (0, 0.6). Their cross
  // product is -0.54, a clockwise turn, although the curve itself descends steadily from (0, 1) to
  // (0, 0) without crossing itself.
  const double bezier[4][2] = {{0, 1}, {-0.9, 0.2}, {-0.9, 0.8}, {0, 0}};
  surface.outer = {Segment(0, 0, 1, 0), Segment(1, 0, 1, 1), Segment(1, 1, 0, 1)};
  OwnedCurve side = {4, {}, {1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}};
  for (const auto& p : bezier) side.points.insert(side.points.end(), {p[0], p[1], 0});
  surface.outer.push_back(side);
  std::vector<BoundaryCurve> loop;
  for (OwnedCurve& c : surface.outer) loop.push_back(c.Get());
  // Without this misjudgement the tessellation would succeed at the first attempt and the retry
  // would go untested.
  ASSERT_TRUE(AreCurvesClockwise(int32_t(loop.size()), loop.data())) << "the test misjudges this loop";
  // The exact area by Green's theorem over the square's three sides and the fine-sampled cubic.
  double area = 1.0, previousX = 0, previousY = 1;
  for (int k = 1; k <= 100000; ++k) {
    double t = k / 100000.0, s = 1 - t, b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) x += b[i] * bezier[i][0], y += b[i] * bezier[i][1];
    area += (previousX * y - x * previousY) / 2;
    previousX = x, previousY = y;
  }
  ASSERT_TRUE(Tessellate(&surface, 0.0, 1e-5));
  EXPECT_EQ(error, kTrimmedNoError);
  EXPECT_NEAR(received.Parameter_area(), area, 1e-3);
  // The bulge adds about 0.324 to the square. This bound makes sure the expected area really
  // includes it, so a result that ignored the cubic could not match.
  EXPECT_GT(area, 1.3);
}

TEST_F(TrimmedNurbs, SurfaceWithoutHolesOrWithoutLoops) {
  OwnedTrimmed surface;
  surface.outer = Square(0, 1, false);
  ASSERT_TRUE(Tessellate(&surface));
  EXPECT_NEAR(received.Parameter_area(), 1.0, 1e-9);
  OwnedTrimmed bare;
  // With both loop lists empty, the record carries counts of zero.
  ASSERT_TRUE(Tessellate(&bare));
  EXPECT_NEAR(received.Parameter_area(), 1.0, 1e-9) << "no outer loop: the whole domain";
  OwnedTrimmed holeOnly;
  holeOnly.inner = {Square(0.3, 0.7, true)};
  ASSERT_TRUE(Tessellate(&holeOnly));
  EXPECT_EQ(error, kTrimmedNoError);
  EXPECT_NEAR(received.Parameter_area(), 0.84, 1e-6) << "no outer loop: the whole domain less the hole";
}

TEST_F(TrimmedNurbs, VerticesAreEvaluatedInDoublePrecision) {
  // The quarter cylinder of radius 1 about z (rational in U), trimmed to a triangle of its domain.
  OwnedTrimmed cylinder;
  const double w = std::sqrt(0.5);
  cylinder.orderU = 3;
  cylinder.knotsU = {0, 0, 0, 1, 1, 1};
  // Two rows of three control points, at z = 0 and z = 2, each form a quarter circle. V keeps its
  // default order 2, so z = 2v.
  cylinder.points = {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 2, 1, 1, 2, 0, 1, 2};
  cylinder.weights = {1, w, 1, 1, w, 1};
  cylinder.outer = Polygon({{0, 0}, {1, 0}, {0, 1}});
  ASSERT_TRUE(Tessellate(&cylinder, 1e-3));
  EXPECT_NEAR(received.Parameter_area(), 0.5, 1e-6);
  // The trimmed region is a single triangle in the parameter plane, so more than a few triangles
  // means that points were added to follow the curvature.
  EXPECT_GT(received.triangles.size(), 4u);
  for (const CallbackTriangle& t : received.triangles) {
    for (const auto& v : t.vertices) {
      // The bound lies far below float precision, so a position that passed through a float on its
      // way would fail here.
      EXPECT_NEAR(std::hypot(v[0], v[1]), 1.0, 1e-12);
      EXPECT_NEAR(v[2], 2 * v[4], 1e-12);
      EXPECT_NEAR(v[6], v[0], 1e-12) << "the normal points out of the cylinder";
      EXPECT_NEAR(v[7], v[1], 1e-12);
    }
  }
}

TEST_F(TrimmedNurbs, TolerancesSetTheSampling) {
  OwnedTrimmed cylinder;
  const double w = std::sqrt(0.5);
  cylinder.orderU = 3;
  cylinder.knotsU = {0, 0, 0, 1, 1, 1};
  cylinder.points = {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 2, 1, 1, 2, 0, 1, 2};
  cylinder.weights = {1, w, 1, 1, w, 1};
  size_t previous = 0;
  for (double tolerance1 : {1e-1, 1e-2, 1e-4}) {
    // No outer loop is set, so the whole quarter cylinder is sampled and only the surface
    // tolerance changes between rounds.
    ASSERT_TRUE(Tessellate(&cylinder, tolerance1));
    EXPECT_GT(received.triangles.size(), previous) << "a finer surface tolerance gives more triangles";
    previous = received.triangles.size();
    // The largest distance of a triangle's middle from the cylinder stays within the tolerance.
    double worst = 0.0;
    for (const CallbackTriangle& t : received.triangles) {
      double x = (t.vertices[0][0] + t.vertices[1][0] + t.vertices[2][0]) / 3;
      double y = (t.vertices[0][1] + t.vertices[1][1] + t.vertices[2][1]) / 3;
      // Triangles with corners on the cylinder cut inside it, so the middle's distance from the
      // axis is below 1 and the difference is the sag.
      worst = std::max(worst, 1.0 - std::hypot(x, y));
    }
    EXPECT_LT(worst, tolerance1) << tolerance1;
  }
  OwnedTrimmed square;
  ASSERT_TRUE(Tessellate(&square, 0.0, 0.0, 0.1));
  // A 10 × 10 grid has 100 cells of two triangles each. The surface is flat, so the step limit
  // alone forces this many.
  EXPECT_GE(received.triangles.size(), 200u) << "a step limit of 0.1 samples a 10 × 10 grid at least";
}

TEST_F(TrimmedNurbs, OrientationIsJudgedAtTheLowestLeftmostPoint) {
  std::vector<OwnedCurve> counter = Square(0, 1, false), clockwise = Square(0, 1, true);
  std::vector<BoundaryCurve> a, b;
  for (OwnedCurve& c : counter) a.push_back(c.Get());
  for (OwnedCurve& c : clockwise) b.push_back(c.Get());
  // (0, 0) ends the last curve and starts the first: the neighbours skip the coincident copies.
  EXPECT_FALSE(AreCurvesClockwise(int32_t(a.size()), a.data()));
  EXPECT_TRUE(AreCurvesClockwise(int32_t(b.size()), b.data()));
  // An empty loop counts as clockwise, and the null array is not read.
  EXPECT_TRUE(AreCurvesClockwise(0, nullptr));
  OwnedCurve circle = Circle(2, 3, 1, false), backwards = Circle(2, 3, 1, true);
  BoundaryCurve c = circle.Get(), d = backwards.Get();
  // The circle is a single closed curve, so the neighbours of the judged point come from within
  // one curve and not from adjoining ones.
  EXPECT_FALSE(AreCurvesClockwise(1, &c));
  EXPECT_TRUE(AreCurvesClockwise(1, &d));
}

TEST_F(TrimmedNurbs, RejectedPartsAreNamedByTheErrorCode) {
  OwnedTrimmed order21;
  order21.orderU = 21;
  // The arrays agree with the order: 21 points in U need 42 knots, 21 zeros and 21 ones. Only the
  // order itself, above the limit of 20, can be the reason for refusal.
  order21.knotsU.assign(42, 0.0);
  std::fill(order21.knotsU.begin() + 21, order21.knotsU.end(), 1.0);
  order21.points.assign(size_t(21 * 2 * 3), 0.5);
  order21.weights.assign(42, 1.0);
  // A rejected part still answers true, so callers must look at the error code as well as the
  // result.
  EXPECT_TRUE(Tessellate(&order21));
  EXPECT_EQ(error, kTrimmedBadSurface);

  // Again the counts are consistent, with 21 points and 42 knots, so the order is the only thing
  // to object to.
  OwnedCurve wide = {21, std::vector<double>(63, 0.5), std::vector<double>(21, 1.0), std::vector<double>(42, 0.0)};
  std::fill(wide.knots.begin() + 21, wide.knots.end(), 1.0);
  OwnedCurve shortKnots = Segment(0, 0, 1, 0);
  shortKnots.knots = {0, 0, 1};  // one knot fewer than points + order
  OwnedCurve zeroWeight = Segment(0, 0, 1, 0);
  zeroWeight.weights = {1, 5e-10};  // below 1e-9: reaches the kit as 0
  for (const OwnedCurve& bad : {wide, shortKnots, zeroWeight}) {
    OwnedTrimmed outerBad;
    outerBad.outer = Square(0, 1, false);
    // The last two bad curves have the same end points as the side they replace, so the loop would
    // be closed and only the curve data is at fault.
    outerBad.outer[0] = bad;
    EXPECT_TRUE(Tessellate(&outerBad));
    EXPECT_EQ(error, kTrimmedBadOuterCurve);
    EXPECT_TRUE(received.triangles.empty());
    OwnedTrimmed innerBad;
    // The outer loop is valid here, so the error has to come from the hole's second curve.
    innerBad.outer = Square(0, 1, false);
    innerBad.inner = {Square(0.3, 0.7, true)};
    innerBad.inner[0][1] = bad;
    EXPECT_TRUE(Tessellate(&innerBad));
    EXPECT_EQ(error, kTrimmedBadInnerCurve);
  }
}

TEST_F(TrimmedNurbs, TessellationThatFailsInEveryOrientationReportsFailure) {
  OwnedTrimmed outside;
  // Unlike a rejected curve, a loop that is well formed but cannot be triangulated makes the call
  // itself answer false.
  outside.outer = Square(5, 6, false);  // the loop lies wholly outside the domain
  EXPECT_FALSE(Tessellate(&outside));
  EXPECT_EQ(error, kTrimmedTriangulationFailed);
  EXPECT_TRUE(received.triangles.empty());
  OwnedTrimmed crossing;
  crossing.outer = Square(0, 1, false);
  crossing.inner = {Square(0.5, 1.5, true)};  // a hole across the outer loop
  EXPECT_FALSE(Tessellate(&crossing));
  EXPECT_EQ(error, kTrimmedTriangulationFailed);
}

TEST_F(TrimmedNurbs, TrianglesWithoutANormalAreSkipped) {
  OwnedTrimmed point;
  // Twelve numbers are the four control points. The loop is valid and the triangulation can
  // succeed, so the failure arises only when the surface is evaluated.
  point.points.assign(12, 0.5);  // every control point in one place: no normal anywhere
  point.outer = Square(0, 1, false);
  EXPECT_TRUE(Tessellate(&point));
  EXPECT_EQ(error, kTrimmedEvaluationFailed);
  EXPECT_TRUE(received.triangles.empty());
}

TEST_F(TrimmedNurbs, WorkingMemoryComesFromTheComponentAllocator) {
  // This undoes what SetUp loaded and leaves the kit without an allocator.
  Init_component_client();
  OwnedTrimmed surface;
  surface.outer = Square(0, 1, false);
  EXPECT_FALSE(Tessellate(&surface)) << "no allocator before the component is initialised";
  EXPECT_TRUE(received.triangles.empty());
  BoundaryCurve line = Segment(0, 0, 1, 1).Get();
  OwnedCurve owned = Segment(0, 0, 1, 1);
  line = owned.Get();
  // The handle starts with a non-null address so that the check below proves a failed creation
  // sets it to null.
  void* handle = &surface;
  EXPECT_FALSE(trimmed_nurbs_create_nurbs_curve(&line, &handle));
  EXPECT_EQ(handle, nullptr);
}

long s_AllocationsLeft = -1;  // component allocations until the one that fails; −1: none fails

// The comparison uses the value before the decrement. A start of 2 lets two allocations through,
// fails the third and leaves -1, after which all succeed again. Exactly one allocation fails in
// each round.
void* Failing_allocate(size_t size) { return s_AllocationsLeft-- == 0 ? nullptr : OVMalloc(size); }

TEST_F(TrimmedNurbs, WorkingMemoryRunningOutFailsCleanly) {
  ComponentHostTable table = *Component_host_table();
  table.allocate = Failing_allocate;
  component_client_init_simple(&table);
  OwnedTrimmed surface;
  surface.outer = Square(0, 1, false);
  surface.inner = {{Circle(0.5, 0.5, 0.25, true)}};
  bool reachedTheEnd = false;
  // Each round fails a later allocation, so every step that takes memory is tried in turn until a
  // run needs fewer allocations than the counter allows. The limit of 1000 only stops a loop that
  // would not end.
  for (long failing = 0; failing < 1000 && !reachedTheEnd; ++failing) {
    s_AllocationsLeft = failing;
    bool result = Tessellate(&surface);
    reachedTheEnd = s_AllocationsLeft >= 0;  // the failing allocation never came
    // A failed allocation may be survived, but then the result has to be complete: success without
    // an error code must come with the right area.
    if (result && error == kTrimmedNoError) {
      EXPECT_NEAR(received.Parameter_area(), 1 - kPi / 16, 0.01 * kPi / 16) << "failing " << failing;
    }
    if (failing == 0) {
      EXPECT_FALSE(result) << "no memory for the surface";
    }
  }
  EXPECT_TRUE(reachedTheEnd);
  for (long failing = 0; failing < 6; ++failing) {  // the block, then knots, weights and points
    s_AllocationsLeft = failing;
    OwnedCurve line = Segment(0, 0, 1, 1);
    BoundaryCurve description = line.Get();
    void* handle = &surface;
    bool created = trimmed_nurbs_create_nurbs_curve(&description, &handle);
    // Creation makes four allocations, so rounds 0 to 3 each lose one of them and fail, while
    // rounds 4 and 5 succeed.
    EXPECT_EQ(created, failing >= 4) << "failing " << failing;
    EXPECT_EQ(created, handle != nullptr);
    // In the failed rounds the handle is null, which destroying accepts.
    trimmed_nurbs_destroy_nurbs_curve(&handle);
  }
  // The counter is global, so it is set back to keep a pending failure from reaching another use
  // of this allocator.
  s_AllocationsLeft = -1;
}

TEST_F(TrimmedNurbs, CurveHandlesEvaluateAndFree) {
  OwnedCurve line = {2, {0, 0, 0, 2, 4, 6}, {1, 1}, {0, 0, 1, 1}};
  BoundaryCurve description = line.Get();
  void* handle = nullptr;
  ASSERT_TRUE(trimmed_nurbs_create_nurbs_curve(&description, &handle));
  ASSERT_NE(handle, nullptr);
  Vector point = {-1, -1, -1};
  // Halfway along the line from (0, 0, 0) to (2, 4, 6) lies (1, 2, 3), three different values that
  // would reveal swapped coordinates.
  EXPECT_TRUE(trimmed_nurbs_evaluate_nurbs_curve(&handle, 0.5, &point));
  EXPECT_DOUBLE_EQ(point.x, 1.0);
  EXPECT_DOUBLE_EQ(point.y, 2.0);
  EXPECT_DOUBLE_EQ(point.z, 3.0);
  EXPECT_FALSE(trimmed_nurbs_evaluate_nurbs_curve(&handle, 1.5, &point)) << "outside the domain";
  EXPECT_DOUBLE_EQ(point.x, 1.0) << "untouched";
  EXPECT_TRUE(trimmed_nurbs_destroy_nurbs_curve(&handle));
  EXPECT_EQ(handle, nullptr);
  // Destroying has cleared the handle, so evaluating through it is refused and destroying it a
  // second time does no harm.
  EXPECT_FALSE(trimmed_nurbs_evaluate_nurbs_curve(&handle, 0.5, &point));
  EXPECT_TRUE(trimmed_nurbs_destroy_nurbs_curve(&handle));
  EXPECT_TRUE(trimmed_nurbs_destroy_nurbs_curve(nullptr));
}

TEST_F(TrimmedNurbs, RationalCurveHandleStaysOnItsCircle) {
  OwnedCurve circle = Circle(1, 2, 3, false);
  BoundaryCurve description = circle.Get();
  void* handle = nullptr;
  ASSERT_TRUE(trimmed_nurbs_create_nurbs_curve(&description, &handle));
  // The step is a power of two, so the additions are exact and the 17 samples include t = 1, the
  // very end of the domain.
  for (double t = 0.0; t <= 1.0; t += 0.0625) {
    Vector p;
    ASSERT_TRUE(trimmed_nurbs_evaluate_nurbs_curve(&handle, t, &p));
    EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 3.0, 1e-12);
  }
  trimmed_nurbs_destroy_nurbs_curve(&handle);
}

TEST_F(TrimmedNurbs, TinyValuesReachTheKitAsZero) {
  // The first point's x and the first two knots lie below 1e-9 in size. Were only the point
  // rounded to zero, t = 0 would lie slightly inside the span and give x of about 8e-10, so the
  // exact zero below depends on both.
  OwnedCurve line = {2, {3e-10, 1, 0, 2, 1, 0}, {1, 1}, {-4e-10, -4e-10, 1, 1}};
  BoundaryCurve description = line.Get();
  void* handle = nullptr;
  ASSERT_TRUE(trimmed_nurbs_create_nurbs_curve(&description, &handle));
  Vector p;
  ASSERT_TRUE(trimmed_nurbs_evaluate_nurbs_curve(&handle, 0.0, &p));
  EXPECT_EQ(p.x, 0.0);
  trimmed_nurbs_destroy_nurbs_curve(&handle);
  OwnedCurve wide = {21, std::vector<double>(63, 0.5), std::vector<double>(21, 1.0), std::vector<double>(42, 0.0)};
  std::fill(wide.knots.begin() + 21, wide.knots.end(), 1.0);
  description = wide.Get();
  EXPECT_FALSE(trimmed_nurbs_create_nurbs_curve(&description, &handle)) << "orders above 20 are refused";
  EXPECT_EQ(handle, nullptr);
}

TEST_F(TrimmedNurbs, ClientTableIsFilledAndCleared) {
  // The table is emptied first, so the entries checked after the init can only have come from it.
  trimmed_nurbs_client_shutdown(nullptr);
  EXPECT_EQ(trimmed_nurbs.tesselate_trimmed_nurbs, nullptr);
  Init_component_client();
  // Init_component_client has just removed the allocator, and the init is given the load function
  // to call, which is what brings the allocator back.
  EXPECT_TRUE(trimmed_nurbs_client_init(nurbs_component_load, nullptr, nullptr));
  ASSERT_NE(Component_client_table(), nullptr) << "the load function handed the kit its allocator";
  EXPECT_EQ(Component_client_table()->version, 2);
  EXPECT_EQ(trimmed_nurbs.tesselate_trimmed_nurbs, trimmed_nurbs_tesselate_trimmed_nurbs);
  EXPECT_EQ(trimmed_nurbs.create_nurbs_curve, trimmed_nurbs_create_nurbs_curve);
  EXPECT_EQ(trimmed_nurbs.evaluate_nurbs_curve, trimmed_nurbs_evaluate_nurbs_curve);
  EXPECT_EQ(trimmed_nurbs.destroy_nurbs_curve, trimmed_nurbs_destroy_nurbs_curve);
  EXPECT_EQ(nurbs_component_client_interface_version(), 1);
  trimmed_nurbs_client_shutdown(nullptr);
  EXPECT_EQ(trimmed_nurbs.tesselate_trimmed_nurbs, nullptr);
  EXPECT_EQ(trimmed_nurbs.destroy_nurbs_curve, nullptr);
}

TEST(ComponentClient, KeepsTheTwelfthWordOnlyAfterVersionOne) {
  ComponentHostTable table = *Component_host_table();
  table.version = 1;
  EXPECT_TRUE(component_client_init_simple(&table));
  // The source table is a copy of the host's with only the version changed, so the version number
  // alone decides whether the entry is taken over.
  EXPECT_EQ(Component_client_table()->reallocate, nullptr);
  EXPECT_EQ(Component_client_table()->allocate, table.allocate);
  table.version = 2;
  component_client_init_simple(&table);
  EXPECT_EQ(Component_client_table()->reallocate, table.reallocate);
  // This test does not use the fixture, so it has to clear the client's table itself.
  Init_component_client();
  EXPECT_EQ(Component_client_table(), nullptr);
}

// The peak resident size of the process so far, in megabytes.
long Peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this figure in kilobytes. It is a high-water mark that never falls, so memory
  // freed before the second reading still counts.
  return usage.ru_maxrss / 1024;
}

// A loop of many long segments far around the domain: each is longer than a grid step all the way down, but a
// few kilobytes of curve must not become millions of polygon points.
TEST_F(TrimmedNurbs, LongLoopsAreSampledWithinABudget) {
  // Each span is about 2π × 1e6 / 1000, or 6283, units long beside a domain one unit wide, so
  // splitting by length alone would go on for a very long time.
  constexpr int kSpans = 1000;
  OwnedCurve ring = {2, {}, {}, {0}};
  for (int k = 0; k <= kSpans; ++k) {
    const double a = 2 * kPi * k / kSpans;
    ring.points.insert(ring.points.end(), {0.5 + 1e6 * std::cos(a), 0.5 + 1e6 * std::sin(a), 0});
    ring.weights.push_back(1);
    ring.knots.push_back(k);
  }
  // The end knots are doubled as in the other order 2 curves, which makes 1003 knots for 1001
  // points.
  ring.knots.push_back(kSpans);
  OwnedTrimmed surface;
  surface.outer = {ring};
  const long before = Peak_megabytes();
  // The loop encloses the domain without entering it, so the failure is expected. What matters
  // here is how much memory was used to reach it.
  EXPECT_FALSE(Tessellate(&surface)) << "the loop lies around the domain";
  EXPECT_EQ(error, kTrimmedTriangulationFailed);
  EXPECT_LT(Peak_megabytes() - before, 250);
}

}  // namespace
