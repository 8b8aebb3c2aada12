// Closed-form roots of quadratics, cubics and quartics, and the real cube root.
#include "foundation/roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct RootCase {
  const char* name;
  std::vector<double> coefficients;  // constant term first
  std::vector<double> roots;         // in the order the solver gives them
  double tolerance;
};

void Expect_roots(int count, const double* s, const RootCase& c) {
  ASSERT_EQ(count, int(c.roots.size())) << c.name;
  for (int i = 0; i < count; ++i) EXPECT_NEAR(s[i], c.roots[i], c.tolerance) << c.name << ", root " << i;
}

TEST(QuadricRoots, Cases) {
  const RootCase cases[] = {
      {"x² - 4", {-4, 0, 1}, {2, -2}, 0},
      {"(x + 1)²", {1, 2, 1}, {-1}, 0},
      {"x² + 1", {1, 0, 1}, {}, 0},
      {"2x² - 2x - 12", {-12, -2, 2}, {3, -2}, 1e-15},
      {"discriminant below 1e-10 counts as zero", {0.25 + 1e-11, 1, 1}, {-0.5}, 0},
  };
  for (const RootCase& c : cases) {
    double s[2];
    Expect_roots(Quadric_roots(c.coefficients.data(), s), s, c);
  }
}

TEST(CubicRoots, Cases) {
  const RootCase cases[] = {
      {"(x-1)(x-2)(x-3)", {-6, 11, -6, 1}, {3, 2, 1}, 1e-15},
      {"(x-1)³", {-1, 3, -3, 1}, {1}, 1e-15},
      {"(x-1)²(x+2)", {2, -3, 0, 1}, {-2, 1}, 1e-15},
      {"x³ - 1", {-1, 0, 0, 1}, {1}, 1e-15},
      {"2x³ + 2", {2, 0, 0, 2}, {-1}, 1e-15},
      {"(x-1000)²(x+500): a discriminant of 1e18's scale", {5e8, 0, -1500, 1}, {-500, 1000}, 1e-12},
      {"(x-1)(x-2)(1e-12·x + 1): one far root", {2, -3 + 2e-12, 1 - 3e-12, 1e-12}, {-1e12, 2, 1}, 1e-3},
  };
  for (const RootCase& c : cases) {
    double s[3];
    Expect_roots(Cubic_roots(c.coefficients.data(), s), s, c);
  }
}

TEST(QuarticRoots, Cases) {
  const RootCase cases[] = {
      {"x⁴: the reduced cubic's triple root, then the added 0", {0, 0, 0, 0, 1}, {0, 0}, 0},
      {"x⁴ - x = x(x³ - 1)", {0, -1, 0, 0, 1}, {1, 0}, 1e-15},
      {"x⁴ + 1", {1, 0, 0, 0, 1}, {}, 0},
      {"x⁴ - 1", {-1, 0, 0, 0, 1}, {1, -1}, 1e-12},
      {"(x²-1)(x²-4)", {4, 0, -5, 0, 1}, {-1, -2, 2, 1}, 1e-12},
      {"(x-1000)²(x-2000)(x-3000)", {6e12, -1.7e10, 1.7e7, -7000, 1}, {3000, 2000, 1000}, 1e-9},
  };
  for (const RootCase& c : cases) {
    double s[4];
    Expect_roots(Quartic_roots(c.coefficients.data(), s), s, c);
  }
}

// The coefficients of the monic polynomial with the given roots, constant term first.
std::vector<double> From_roots(const std::vector<double>& roots) {
  std::vector<double> c{1};
  for (double r : roots) {
    std::vector<double> next(c.size() + 1, 0.0);
    for (size_t i = 0; i < c.size(); ++i) {
      next[i + 1] += c[i];
      next[i] -= r * c[i];
    }
    c = next;
  }
  return c;
}

TEST(QuarticRoots, FindsFourSeparatedRealRoots) {
  std::mt19937 engine(12);
  std::uniform_real_distribution<double> offset(0.0, 1.0);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> roots;
    double at = -6 + offset(engine);
    for (int i = 0; i < 4; ++i, at += 1 + 2 * offset(engine)) roots.push_back(at);
    std::vector<double> c = From_roots(roots);
    for (double& value : c) value *= 2.5;  // a leading coefficient other than 1
    double s[4];
    ASSERT_EQ(Quartic_roots(c.data(), s), 4) << trial;
    std::sort(s, s + 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], roots[i], 1e-6) << trial;
  }
}

// The solver of the given degree (2 to 4).
int Solve(int degree, const double* c, double* s) {
  if (degree == 2) return Quadric_roots(c, s);
  if (degree == 3) return Cubic_roots(c, s);
  return Quartic_roots(c, s);
}

// Every distinct root must be found within 1e-9 of its size, and every root given must be one of them.
void Expect_all_roots(int degree, const std::vector<double>& roots, double lead) {
  std::vector<double> c = From_roots(roots);
  for (double& value : c) value *= lead;
  double s[4];
  int count = Solve(degree, c.data(), s);
  auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); };
  std::string text;
  for (double r : roots) text += std::to_string(r) + " ";
  for (double r : roots)
    EXPECT_TRUE(std::any_of(s, s + count, [&](double x) { return near(x, r); })) << "lost " << r << " of " << text;
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(std::any_of(roots.begin(), roots.end(), [&](double r) { return near(s[i], r); }))
        << "stray " << s[i] << " of " << text;
}

// Roots of either sign spread over 1e-3..1e4, some repeated twice or three times, and leading coefficients
// down to 1e-12; distinct roots are at least 1% apart. Repeated roots are dyadic so that the coefficients are
// exact, and so are their leading coefficients (rounded coefficients move a double root by the square root of
// their rounding).
TEST(PolynomialRoots, FindsKnownRootsWithTheirMultiplicities) {
  std::mt19937 engine(50);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto spread_root = [&] { return (unit(engine) < 0.5 ? -1 : 1) * std::pow(10.0, -3 + 7 * unit(engine)); };
  auto dyadic_root = [&] {
    return (unit(engine) < 0.5 ? -1 : 1) * std::ldexp(double(1 + int(31 * unit(engine))), int(-3 + 10 * unit(engine)));
  };
  for (int trial = 0; trial < 3000; ++trial) {
    int degree = 2 + trial % 3;
    bool repeated = unit(engine) < 0.5;
    std::vector<double> roots;
    while (int(roots.size()) < degree) {
      double r = repeated ? dyadic_root() : spread_root();
      bool apart = std::all_of(roots.begin(), roots.end(), [&](double x) {
        return x == r || std::abs(x - r) > 0.01 * std::max(std::abs(x), std::abs(r));
      });
      if (!apart) continue;
      int times = repeated ? 1 + int(unit(engine) * 3) : 1;
      for (int k = 0; k < times && int(roots.size()) < degree; ++k) roots.push_back(r);
    }
    double lead = repeated ? std::ldexp(1.0, -int(40 * unit(engine))) : std::pow(10.0, -12 * unit(engine));
    Expect_all_roots(degree, roots, lead);
    if (HasFailure()) break;
  }
}

TEST(PseudoCubeRoot, KeepsTheSign) {
  struct Case {
    double x, expected;
  } cases[] = {{0, 0}, {8, 2}, {-27, -3}, {1e-300, 1e-100}, {0.125, 0.5}};
  for (const Case& c : cases) EXPECT_NEAR(Pseudo_Cube_root(c.x), c.expected, 1e-13 * std::abs(c.expected)) << c.x;
  EXPECT_EQ(Pseudo_Cube_root(0.0), 0.0);
}

}  // namespace
