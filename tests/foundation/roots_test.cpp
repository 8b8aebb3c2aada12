// Closed-form roots of quadratics, cubics and quartics, and the real cube root.
#include "foundation/roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
      // the single-precision π moves the last two roots by a few units in the eighth decimal
      {"(x-1)(x-2)(x-3)", {-6, 11, -6, 1}, {3.0, 2.0000000336490436, 1.0000000168245224}, 1e-13},
      {"(x-1)³", {-1, 3, -3, 1}, {1}, 1e-15},
      {"(x-1)²(x+2)", {2, -3, 0, 1}, {-2, 1}, 1e-15},
      {"x³ - 1", {-1, 0, 0, 1}, {1}, 1e-15},
      {"2x³ + 2", {2, 0, 0, 2}, {-1}, 1e-15},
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

TEST(PseudoCubeRoot, KeepsTheSign) {
  struct Case {
    double x, expected;
  } cases[] = {{0, 0}, {8, 2}, {-27, -3}, {1e-300, 1e-100}, {0.125, 0.5}};
  for (const Case& c : cases) EXPECT_NEAR(Pseudo_Cube_root(c.x), c.expected, 1e-13 * std::abs(c.expected)) << c.x;
  EXPECT_EQ(Pseudo_Cube_root(0.0), 0.0);
}

}  // namespace
