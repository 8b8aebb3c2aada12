// B-spline basis, surface evaluation, knot refinement and the double-precision vectors.
#include "modeller/nurbs_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/memory.h"
#include "modeller/nurbs_subdivision.h"
#include "nurbs_test_support.h"

namespace {

using nurbstest::Clamped_knots;
using nurbstest::Distance;
using nurbstest::OwnedSurface;

// A non-decreasing knot vector of count + order knots with random interior spacing and some repeats.
std::vector<double> Random_knots(std::mt19937* random, int order, int count) {
  std::uniform_real_distribution<double> gap(0.0, 1.0);
  std::vector<double> knots(size_t(order), 0.0);
  double value = 0.0;
  for (int i = 0; i < count - order; ++i) {
    // The first interior knot must move off zero, or the start knot would repeat more than order
    // times. Later ones stay put about one time in five, which makes the repeats, and otherwise
    // advance by at least 0.1.
    if (i == 0 || gap(*random) > 0.2) value += 0.1 + gap(*random);
    knots.push_back(value);
  }
  for (int i = 0; i < order; ++i) knots.push_back(value + 0.5);
  return knots;
}

TEST(NurbsBasis, ValuesFormAPartitionOfUnityAndDerivativesSumToZero) {
  std::mt19937 random(20240601);
  for (int order = 2; order <= MAXORDER; ++order) {
    const int count = order + 5;
    std::vector<double> knots = Random_knots(&random, order, count);
    std::uniform_real_distribution<double> parameter(knots[order - 1], knots[count]);
    for (int trial = 0; trial < 20; ++trial) {
      // The distribution leaves out its upper bound, so the first trial sets the end of the domain
      // by hand. There the search must return the last non-empty span and not an index past it.
      double u = trial == 0 ? knots[count] : parameter(random);
      int32_t span = FindBreakPoint(u, knots.data(), count - 1, order);
      ASSERT_GE(span, order - 1);
      ASSERT_LE(span, count - 1) << "no span past the end";
      double values[MAXORDER], slopes[MAXORDER], sum = 0.0, slopeSum = 0.0;
      BasisFunctions(u, span, knots.data(), order, values);
      BasisDerivatives(u, span, knots.data(), order, slopes);
      for (int m = 0; m < order; ++m) {
        EXPECT_GE(values[m], -1e-12);
        sum += values[m];
        slopeSum += slopes[m];
      }
      EXPECT_NEAR(sum, 1.0, 1e-12) << "order " << order << " u " << u;
      EXPECT_NEAR(slopeSum, 0.0, 1e-9) << "order " << order << " u " << u;
    }
  }
}

TEST(NurbsBasis, ClampedBezierMatchesTheBernsteinPolynomials) {
  for (int order = 2; order <= 8; ++order) {
    std::vector<double> knots = Clamped_knots(order, order);
    for (double u : {0.0, 0.125, 0.5, 0.7, 0.999, 1.0}) {
      int32_t span = FindBreakPoint(u, knots.data(), order - 1, order);
      EXPECT_EQ(span, order - 1);
      double values[MAXORDER];
      BasisFunctions(u, span, knots.data(), order, values);
      const int degree = order - 1;
      for (int m = 0; m < order; ++m) {
        // Values come back from the highest control point down: values[0] belongs to control point
        // span, values[order - 1] to span - order + 1.
        int i = span - m;
        // tgamma(n + 1) is n!, so the quotient is the binomial coefficient. Order 3 at u 0.5 gives
        // 0.25, 0.5, 0.25; at u 0 and 1 the formula relies on pow(0, 0) being 1.
        double bernstein = std::tgamma(degree + 1) / (std::tgamma(i + 1) * std::tgamma(degree - i + 1)) *
                           std::pow(u, i) * std::pow(1 - u, degree - i);
        EXPECT_NEAR(values[m], bernstein, 1e-13) << "order " << order << " u " << u << " i " << i;
      }
    }
  }
}

TEST(NurbsBasis, SpanSearchPutsInteriorParametersInTheirHalfOpenSpan) {
  const std::vector<double> knots = {0, 0, 0, 1, 2, 2, 3, 3, 3};  // order 3, 6 control points
  // Span i covers knots[i] up to but excluding knots[i + 1]. At u 2.0 the answer is 5, not 4,
  // because span 4 runs from 2 to 2 and is empty. At 3.0, the end of the domain, it stays 5 and
  // does not move on to the repeated end knots.
  const struct {
    double u;
    int32_t span;
  } cases[] = {{0.0, 2}, {0.5, 2}, {1.0, 3}, {1.99, 3}, {2.0, 5}, {2.5, 5}, {3.0, 5}};
  for (const auto& c : cases) EXPECT_EQ(FindBreakPoint(c.u, knots.data(), 5, 3), c.span) << "u " << c.u;
}

// The span by its definition: from the top, step down while u lies below the knot.
int32_t Span_by_stepping_down(double u, const std::vector<double>& knots, int32_t last, int32_t order) {
  // Starts at the final knot index, count - 1 + order. A u past the last knot therefore returns
  // that index, and a u below the first knot stops at 0.
  int32_t i = last + order;
  while (u < knots[size_t(i)] && i > 0) --i;
  return i;
}

TEST(NurbsBasis, SpanSearchAgreesWithSteppingDownFromTheTop) {
  std::mt19937 random(4242);
  for (int trial = 0; trial < 200; ++trial) {
    const int order = 2 + trial % 6, count = order + int(random() % 40);
    std::vector<double> knots = Random_knots(&random, order, count);
    std::vector<double> parameters = {knots.front() - 1, knots.back() + 1};
    // Tries the knot itself, the next double below it and a value 0.05 above. Distinct knots are
    // at least 0.1 apart, so the last one stays inside the span that the knot opens.
    for (double k : knots) parameters.insert(parameters.end(), {k, std::nextafter(k, -INFINITY), k + 0.05});
    for (double u : parameters) {
      // For knots 0, 0, 1, 1 and order 2, stepping down at u 1 stops at once at index 3, while the
      // search gives the last non-empty span, 1.
      if (u == knots[size_t(count)]) continue;  // the end of the domain has its own rule
      EXPECT_EQ(FindBreakPoint(u, knots.data(), count - 1, order), Span_by_stepping_down(u, knots, count - 1, order))
          << "u " << u << " order " << order << " count " << count;
    }
  }
}

TEST(NurbsBasis, EndKnotRepeatedPastTheOrderEndsInTheLastNonEmptySpan) {
  // Order 2 with the end knot three times: the third control point's basis function is zero on the domain,
  // and the end of the domain is the second control point.
  const std::vector<double> knots = {0, 0, 1, 1, 1};
  EXPECT_EQ(FindBreakPoint(1.0, knots.data(), 2, 2), 1);
  double values[MAXORDER];
  BasisFunctions(1.0, 1, knots.data(), 2, values);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 0.0);
  OwnedSurface strip(2, 2, knots, Clamped_knots(2, 2), {{0, 0, 0, 1}, {1, 0, 0, 1}, {5, 0, 0, 1},
                                                         {0, 1, 0, 1}, {1, 1, 0, 1}, {5, 1, 0, 1}});
  Point3Struct p, tu, tv;
  // The third column at x 5 must have no influence: the result is row 1, column 1 of the net, (1,
  // 1, 0).
  CalcPoint(1.0, 1.0, strip.get(), &p, &tu, &tv);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 1.0);
  EXPECT_GT(tu.x, 0.0);
  EXPECT_EQ(tv.y, 1.0);
}

// The extrusion along z of the rational quarter circle of radius 1 about the origin in the xy plane.
OwnedSurface Quarter_cylinder() {
  // This is the cosine of 45 degrees, the middle weight for a quarter circle. At u 0.5, x is (0.25
  // + 0.5 * 0.7071) / (0.25 + 0.5 * 0.7071 + 0.25) = 0.6036 / 0.8536 = 0.7071 and y is the same,
  // so the radius is 1.
  const double w = std::sqrt(0.5);
  std::vector<Point4Struct> net;
  for (double z : {0.0, 1.0}) {
    net.push_back({1, 0, z, 1});
    net.push_back({w, w, z * w, w});  // (1, 1, z) weighted by w
    net.push_back({0, 1, z, 1});
  }
  return OwnedSurface(3, 2, Clamped_knots(3, 3), Clamped_knots(2, 2), net);
}

TEST(NurbsEvaluation, RationalQuarterCircleHasRadiusOne) {
  OwnedSurface cylinder = Quarter_cylinder();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> parameter(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    double u = trial == 0 ? 1.0 : parameter(random), v = parameter(random);
    Point3Struct p, tu, tv;
    CalcPoint(u, v, cylinder.get(), &p, &tu, &tv);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << "u " << u;
    EXPECT_NEAR(p.z, v, 1e-12);
    // The tangent has to include the derivative of the weight sum; differentiating only the
    // weighted x and y would leave a radial part, which this product picks up.
    EXPECT_NEAR(tu.x * p.x + tu.y * p.y, 0.0, 1e-12) << "the U tangent runs along the circle";
    EXPECT_GT(V3Length(&tu), 0.0);
    EXPECT_NEAR(tv.x, 0.0, 1e-12);
    EXPECT_NEAR(tv.y, 0.0, 1e-12);
  }
}

TEST(NurbsEvaluation, ClampedCornersAreTheCornerControlPoints) {
  std::vector<Point4Struct> net;
  // Row j has weight 1 + j, and x and y are stored already multiplied by it: i 3, j 3 is stored as
  // (24, 36, 0, 4) and stands for the point (6, 9, 0).
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) net.push_back({2.0 * i * (1 + j), 3.0 * j * (1 + j), 2.0 * (i * j % 3), 1.0 + j});
  OwnedSurface cubic(4, 4, Clamped_knots(4, 4), Clamped_knots(4, 4), net);
  const struct {
    double u, v;
    int i, j;
  } corners[] = {{0, 0, 0, 0}, {1, 0, 3, 0}, {0, 1, 0, 3}, {1, 1, 3, 3}};
  for (const auto& c : corners) {
    Point3Struct p;
    CalcPoint(c.u, c.v, cubic.get(), &p, nullptr, nullptr);
    const Point4Struct& q = net[size_t(c.j) * 4 + c.i];
    EXPECT_NEAR(p.x, q.x / q.w, 1e-12);
    EXPECT_NEAR(p.y, q.y / q.w, 1e-12);
    EXPECT_NEAR(p.z, q.z / q.w, 1e-12);
  }
}

TEST(NurbsEvaluation, WeightedControlPointIsDehomogenised) {
  // All four control points are the same point (1, 0, 0) at weight 2, so x must be 1 at any
  // parameter; without the division by w it would be 2.
  std::vector<Point4Struct> net = {{2, 0, 0, 2}, {2, 0, 0, 2}, {2, 0, 0, 2}, {2, 0, 0, 2}};
  OwnedSurface flat(2, 2, Clamped_knots(2, 2), Clamped_knots(2, 2), net);
  Point3Struct p;
  CalcPoint(0.3, 0.6, flat.get(), &p, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(p.x, 1.0);
  EXPECT_DOUBLE_EQ(p.y, 0.0);
}

TEST(NurbsEvaluation, TangentsPointAlongTheParameterDirections) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0), weight(0.5, 2.0);
  std::vector<Point4Struct> net;
  for (int k = 0; k < 5 * 4; ++k) {
    double w = weight(random);
    net.push_back({coordinate(random) * w + (k % 5) * w, coordinate(random) * w + (k / 5) * w, coordinate(random) * w, w});
  }
  OwnedSurface surface(3, 4, Clamped_knots(3, 5), Clamped_knots(4, 4), net);
  // A forward difference has a direction error of the order of h, hence the looser 1e-5 below. The
  // U samples keep clear of the interior knots at 1/3 and 2/3, and u + h and v + h stay inside the
  // domain.
  const double h = 1e-6;
  for (double u : {0.1, 0.45, 0.8}) {
    for (double v : {0.2, 0.5, 0.9}) {
      Point3Struct p, tu, tv, pu, pv;
      CalcPoint(u, v, surface.get(), &p, &tu, &tv);
      CalcPoint(u + h, v, surface.get(), &pu, nullptr, nullptr);
      CalcPoint(u, v + h, surface.get(), &pv, nullptr, nullptr);
      Point3Struct du = {pu.x - p.x, pu.y - p.y, pu.z - p.z}, dv = {pv.x - p.x, pv.y - p.y, pv.z - p.z}, cross;
      // Only directions are compared: for unit vectors the length of the cross product is the sine
      // of the angle between them. It is zero for opposite vectors too, which is why the sign of
      // the dot product is also checked.
      V3Normalize(&du), V3Normalize(&dv), V3Normalize(&tu), V3Normalize(&tv);
      EXPECT_LT(V3Length(V3Cross(&du, &tu, &cross)), 1e-5);
      EXPECT_GT(V3Dot(&du, &tu), 0.0);
      EXPECT_LT(V3Length(V3Cross(&dv, &tv, &cross)), 1e-5);
      EXPECT_GT(V3Dot(&dv, &tv), 0.0);
    }
  }
}

TEST(NurbsRefinement, InsertedKnotsLeaveTheSurfaceUnchanged) {
  std::mt19937 random(314159);
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0), weight(0.3, 3.0), unit(0.0, 1.0);
  for (int trial = 0; trial < 6; ++trial) {
    const int orderU = 2 + trial % 4, orderV = 2 + (trial + 2) % 5, countU = orderU + 3, countV = orderV + 2;
    std::vector<Point4Struct> net;
    for (int k = 0; k < countU * countV; ++k) {
      double w = weight(random);
      net.push_back({coordinate(random) * w, coordinate(random) * w, coordinate(random) * w, w});
    }
    OwnedSurface source(orderU, orderV, Random_knots(&random, orderU, countU), Random_knots(&random, orderV, countV),
                        net);
    for (bool inU : {true, false}) {
      NurbSurface* s = source.get();
      // The struct copy takes over the orders and counts but also the source's array pointers, so
      // refined needs arrays of its own from AllocNurb before anything is written through it.
      NurbSurface refined = *s;
      double* newKnots = nullptr;
      int32_t splitIndex = 0;
      const int32_t order = inU ? s->orderU : s->orderV, count = inU ? s->countU : s->countV;
      // SplitKV hands back the longer knot vector and the number of knots added. The order stays
      // the same, so the control point count rises by that same number.
      int32_t added = SplitKV(inU ? s->knotsU : s->knotsV, &newKnots, &splitIndex, count - 1, order);
      (inU ? refined.countU : refined.countV) = count + added;
      // Only the refined direction has new knots; the other gets null here and is filled from the
      // source's unchanged vector by the copy below.
      AllocNurb(&refined, inU ? newKnots : nullptr, inU ? nullptr : newKnots);
      const std::vector<double>& other = inU ? source.knotsV() : source.knotsU();
      std::copy(other.begin(), other.end(), inU ? refined.knotsV : refined.knotsU);
      RefineSurface(s, &refined, inU);
      for (int sample = 0; sample < 50; ++sample) {
        double u = s->knotsU[orderU - 1] + unit(random) * (s->knotsU[countU] - s->knotsU[orderU - 1]);
        double v = s->knotsV[orderV - 1] + unit(random) * (s->knotsV[countV] - s->knotsV[orderV - 1]);
        Point3Struct before, after;
        CalcPoint(u, v, s, &before, nullptr, nullptr);
        CalcPoint(u, v, &refined, &after, nullptr, nullptr);
        EXPECT_LT(Distance(before, after), 1e-10) << "trial " << trial << (inU ? " in U" : " in V");
      }
      FreeNurb(&refined);
      EXPECT_EQ(refined.knotsU, nullptr);
      EXPECT_EQ(refined.controlPoints, nullptr);
    }
  }
}

TEST(NurbsRecords, CloneCopiesKnotsAndControlPoints) {
  OwnedSurface cylinder = Quarter_cylinder();
  NurbSurface copy;
  CloneNurb(cylinder.get(), &copy);
  EXPECT_NE(copy.knotsU, cylinder.get()->knotsU);
  Point3Struct a, b;
  CalcPoint(0.37, 0.61, cylinder.get(), &a, nullptr, nullptr);
  CalcPoint(0.37, 0.61, &copy, &b, nullptr, nullptr);
  EXPECT_EQ(Distance(a, b), 0.0);
  // Only the clone is released with FreeNurb; the cylinder's arrays are vectors that OwnedSurface
  // owns.
  FreeNurb(&copy);
}

TEST(NurbsRecords, KnotVectorFaultsAreNamed) {
  const std::vector<double> good = {0, 0, 1, 1};
  const std::vector<double> wide(size_t(21 + 21), 0.0);
  const std::vector<double> decreasing = {0, 0, 2, 1, 3, 3};
  const std::vector<double> empty = {1, 1, 1, 1};
  const std::vector<double> infinite = {0, 0, INFINITY, INFINITY};
  // Order + count equals the length of the vector in each case, so reading that many knots stays
  // inside it: 21 + 21 uses 42, and the six decreasing knots serve both 4 + 2, with fewer control
  // points than the order, and 2 + 4.
  const struct {
    int32_t order, count;
    const std::vector<double>* knots;
    bool fault;
  } cases[] = {{2, 2, &good, false},  {21, 21, &wide, true},      {1, 3, &good, true}, {4, 2, &decreasing, true},
               {2, 4, &decreasing, true}, {2, 2, &empty, true}, {2, 2, &infinite, true}};
  for (const auto& c : cases)
    EXPECT_EQ(Knot_vector_fault(c.order, c.count, c.knots->data()) != nullptr, c.fault)
        << "order " << c.order << " count " << c.count;
}

TEST(NurbsVectors, ZeroVectorsStayZeroAndCrossMayAlias) {
  Point3Struct zero = {0, 0, 0};
  // A vector of length zero must not be divided by its length, or the components would turn into
  // NaN.
  EXPECT_EQ(V3Length(V3Normalize(&zero)), 0.0);
  EXPECT_EQ(V3Length(V3Scale(&zero, 5.0)), 0.0);
  Point3Struct a = {1, 0, 0}, b = {0, 1, 0};
  // The result overwrites the first operand. If a.x were stored before z = a.x * b.y - a.y * b.x
  // is worked out, z would come out as 0 instead of 1.
  V3Cross(&a, &b, &a);
  EXPECT_EQ(a.x, 0.0);
  EXPECT_EQ(a.z, 1.0);
  Point3Struct c = {3, 4, 0};
  // V3Scale sets the length and does not multiply by the factor: (3, 4, 0) has length 5 and
  // becomes (6, 8, 0).
  EXPECT_DOUBLE_EQ(V3Length(V3Scale(&c, 10.0)), 10.0);
  EXPECT_DOUBLE_EQ(c.x, 6.0);
  Point3Struct* fresh = V3New(1, 2, 3);
  Point3Struct* copy = V3Duplicate(fresh);
  EXPECT_EQ(copy->z, 3.0);
  OVFree(fresh);
  OVFree(copy);
}

}  // namespace
