// Closed-form polynomial root solvers, with each root polished on the polynomial.
//
// Zero tests are relative to the scale of the quantity tested: a discriminant of a cubic whose roots are near
// 1000 is about 1e18 times that of one whose roots are near 1, and rounding grows with it. A double root must
// not be lost to rounding that makes its discriminant slightly positive (or a quadratic's slightly negative).
#include "foundation/roots.h"

#include <algorithm>
#include <cmath>

namespace {

// Magnitudes below this fraction of their scale count as zero.
constexpr double kEpsilon = 1e-10;

// Newton steps given to each root; a step is kept only while it lowers the magnitude of what it solves.
constexpr int kPolishSteps = 8;

// π as the cubic solver has always used it: the single-precision value, widened.
constexpr double kSinglePi = double(3.14159265358979f);

bool Is_zero(double value, double scale) { return std::fabs(value) <= kEpsilon * scale; }

void Shift_roots(double* s, int count, double shift) {
  for (int i = 0; i < count; ++i) s[i] -= shift;
}

// The value of the polynomial c of the given degree at x (Horner).
double Evaluate(const double* c, int degree, double x) {
  double value = c[degree];
  for (int i = degree - 1; i >= 0; --i) value = value * x + c[i];
  return value;
}

// The derivative's value at x.
double Slope(const double* c, int degree, double x) {
  double value = degree * c[degree];
  for (int i = degree - 1; i >= 1; --i) value = value * x + i * c[i];
  return value;
}

// Newton's method on c from x, keeping each step only while |c(x)| falls and the step stays within limit
// (a flat stretch can throw a step onto another root).
double Newton(const double* c, int degree, double x, double limit) {
  double value = Evaluate(c, degree, x);
  for (int step = 0; step < kPolishSteps && std::fabs(value) > 0.0; ++step) {
    double slope = Slope(c, degree, x);
    if (slope == 0.0) break;
    double next = x - value / slope;
    double next_value = Evaluate(c, degree, next);
    if (!(std::fabs(next_value) < std::fabs(value)) || !(std::fabs(next - x) <= limit)) break;
    x = next;
    value = next_value;
  }
  return x;
}

// Newton's method on c, and on c' and c'' too: a double or triple root of c is a simple root of those,
// where c itself is too flat to find it well. The result is the one where |c| is least.
double Polish(const double* c, int degree, double x, double limit) {
  double best = Newton(c, degree, x, limit);
  double best_value = std::fabs(Evaluate(c, degree, best));
  double derivative[5];
  std::copy(c, c + degree + 1, derivative);
  for (int order = 1; degree - order >= 1; ++order) {
    for (int i = 0; i <= degree - order; ++i) derivative[i] = (i + 1) * derivative[i + 1];
    double candidate = Newton(derivative, degree - order, x, limit);
    double value = std::fabs(Evaluate(c, degree, candidate));
    if (value < best_value) best = candidate, best_value = value;
  }
  return best;
}

// Half the distance from estimate i to the nearest other estimate of another value: how far polishing may
// move it without reaching another root.
double Reach(const double* estimates, int count, int i) {
  double reach = HUGE_VAL;
  for (int j = 0; j < count; ++j)
    if (estimates[j] != estimates[i]) reach = std::min(reach, 0.5 * std::fabs(estimates[j] - estimates[i]));
  return reach;
}

void Polish_all(const double* c, int degree, double* s, int count) {
  double estimates[4];
  std::copy(s, s + count, estimates);
  for (int i = 0; i < count; ++i) s[i] = Polish(c, degree, estimates[i], Reach(estimates, count, i));
}

// The three real roots of the reduced cubic x³ + 3p·x + 2q when q² + p³ < 0 (p3 is p³). That sign makes
// |q| ≤ √(-p³) after rounding too, so acos always has a value.
int Trigonometric_roots(double p, double p3, double q, double s[3]) {
  double phi = (1.0 / 3.0) * std::acos(-q / std::sqrt(-p3));
  double t = 2.0 * std::sqrt(-p);
  s[0] = t * std::cos(phi);
  s[1] = -t * std::cos(phi + kSinglePi / 3.0);
  s[2] = -t * std::cos(phi - kSinglePi / 3.0);
  return 3;
}

// The monic polynomial of degree n - 1 (out[0 .. n-1]) left when the root r of the monic polynomial c of
// degree n is divided out. The division runs from the constant term when r is a large root (|r|ⁿ ≥ |c[0]|,
// the product of all roots' sizes), from the top otherwise, so that neither way loses digits.
void Deflate(const double* c, int n, double r, double* out) {
  out[n - 1] = 1.0;
  if (r != 0.0 && std::pow(std::fabs(r), n) >= std::fabs(c[0])) {
    out[0] = -c[0] / r;
    for (int i = 1; i < n - 1; ++i) out[i] = (out[i - 1] - c[i]) / r;
  } else {
    for (int i = n - 2; i >= 0; --i) out[i] = c[i + 1] + r * out[i + 1];
  }
}

// Puts the roots in the order of the first estimates: each estimate in turn takes the nearest root not yet
// taken; roots that no estimate took come last.
void Order_like(const double* estimates, int estimate_count, double* s, int count) {
  bool taken[4] = {false, false, false, false};
  double ordered[4];
  int placed = 0;
  for (int e = 0; e < estimate_count && placed < count; ++e) {
    int nearest = -1;
    for (int k = 0; k < count; ++k)
      if (!taken[k] && (nearest < 0 || std::fabs(s[k] - estimates[e]) < std::fabs(s[nearest] - estimates[e])))
        nearest = k;
    taken[nearest] = true;
    ordered[placed++] = s[nearest];
  }
  for (int k = 0; k < count; ++k)
    if (!taken[k]) ordered[placed++] = s[k];
  std::copy(ordered, ordered + count, s);
}

// The closed form loses roots much smaller than the largest: they come out as differences of large terms.
// The largest root is accurate, so the others are found again in the cubic left once it is divided out, and
// given in the closed form's order.
int Refine_quartic_roots(const double c[5], double a, double b, double cc, double d, double s[4],
                                int count) {
  if (count == 0) return 0;
  double estimates[4];
  std::copy(s, s + count, estimates);
  auto smaller = [](double x, double y) { return std::fabs(x) < std::fabs(y); };
  const double largest = *std::max_element(s, s + count, smaller);
  const double monic[5] = {d, cc, b, a, 1.0};
  double cubic[4];
  Deflate(monic, 4, largest, cubic);
  s[0] = largest;
  int refined = 1 + Cubic_roots(cubic, s + 1);
  Polish_all(c, 4, s + 1, refined - 1);
  Order_like(estimates, count, s, refined);
  return refined;
}

}  // namespace

int Quadric_roots(const double c[3], double s[2]) {
  double p = c[1] / (2.0 * c[2]);
  double q = c[0] / c[2];
  double d = p * p - q;
  if (Is_zero(d, std::max(p * p, std::fabs(q)))) {
    s[0] = -p;
    return 1;
  }
  if (d < 0.0) return 0;
  // The larger root is free of cancellation; the smaller one is q over it.
  double root = std::sqrt(d);
  if (p < 0.0) {
    s[0] = root - p;
    s[1] = q / s[0];
  } else {
    s[1] = -root - p;
    s[0] = q / s[1];
  }
  return 2;
}

int Cubic_roots(const double c[4], double s[3]) {
  double a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
  double a2 = a * a;
  double p = (1.0 / 3.0) * (-(1.0 / 3.0) * a2 + b);
  double q = (1.0 / 2.0) * ((2.0 / 27.0) * a * a2 - (1.0 / 3.0) * a * b + cc);
  double p3 = p * p * p;
  double d = q * q + p3;
  // The size of the largest root bounds p by scale², q by scale³ and d by scale⁶; rounding grows with them.
  double scale = std::max({std::fabs(a) / 3.0, std::sqrt(std::fabs(b)), std::cbrt(std::fabs(cc))});
  double scale3 = scale * scale * scale;
  if (!Is_zero(d, scale3 * scale3) && d < 0.0) {
    int count = Trigonometric_roots(p, p3, q, s);
    Shift_roots(s, count, (1.0 / 3.0) * a);
    Polish_all(c, 3, s, count);
    return count;
  }
  // One simple real root; the other two (a double root, or none) come from the quadratic left beside it.
  double reach = HUGE_VAL;
  if (Is_zero(d, scale3 * scale3)) {
    if (Is_zero(q, scale3)) {
      s[0] = -(1.0 / 3.0) * a;
      return 1;
    }
    double u = Pseudo_Cube_root(-q);
    s[0] = 2.0 * u;
    reach = 1.5 * std::fabs(u);  // half the way to the double root -u
  } else {
    double root = std::sqrt(d);
    s[0] = Pseudo_Cube_root(root - q) - Pseudo_Cube_root(root + q);
  }
  s[0] = Polish(c, 3, s[0] - (1.0 / 3.0) * a, reach);
  const double monic[4] = {cc, b, a, 1.0};
  double quadratic[3];
  Deflate(monic, 3, s[0], quadratic);
  int count = 1 + Quadric_roots(quadratic, s + 1);
  Polish_all(c, 3, s + 1, count - 1);
  return count;
}

int Quartic_roots(const double c[5], double s[4]) {
  double a = c[3] / c[4], b = c[2] / c[4], cc = c[1] / c[4], d = c[0] / c[4];
  double a2 = a * a;
  double p = -(3.0 / 8.0) * a2 + b;
  double q = (1.0 / 8.0) * a2 * a - (1.0 / 2.0) * a * b + cc;
  double r = -(3.0 / 256.0) * a2 * a2 + (1.0 / 16.0) * a2 * b - (1.0 / 4.0) * a * cc + d;
  // The size of the largest root: p, z and v scale with its square, q with its cube, r and u with its fourth
  // power.
  double scale = std::max({std::fabs(a) / 4.0, std::sqrt(std::fabs(b)), std::cbrt(std::fabs(cc)),
                           std::sqrt(std::sqrt(std::fabs(d)))});
  int count;
  if (Is_zero(r, scale * scale * scale * scale)) {
    const double cubic[4] = {q, p, 0.0, 1.0};
    count = Cubic_roots(cubic, s);
    s[count++] = 0.0;
  } else {
    const double resolvent[4] = {(1.0 / 2.0) * r * p - (1.0 / 8.0) * q * q, -r, -(1.0 / 2.0) * p, 1.0};
    Cubic_roots(resolvent, s);
    double z = s[0];
    double u = z * z - r;
    double v = 2.0 * z - p;
    if (Is_zero(u, scale * scale * scale * scale)) u = 0.0;
    if (Is_zero(v, scale * scale)) v = 0.0;
    if (u < 0.0 || v < 0.0) return 0;
    u = std::sqrt(u);
    v = std::sqrt(v);
    const double first[3] = {z - u, q < 0.0 ? -v : v, 1.0};
    const double second[3] = {z + u, q < 0.0 ? v : -v, 1.0};
    count = Quadric_roots(first, s);
    count += Quadric_roots(second, s + count);
  }
  Shift_roots(s, count, (1.0 / 4.0) * a);
  Polish_all(c, 4, s, count);
  return Refine_quartic_roots(c, a, b, cc, d, s, count);
}

double Pseudo_Cube_root(double x) {
  if (x == 0.0) return 0.0;
  if (x > 0.0) return std::exp(std::log(x) / 3.0);
  return -std::exp(std::log(-x) / 3.0);
}
