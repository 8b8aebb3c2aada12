// Closed-form polynomial root solvers.
#include "foundation/roots.h"

#include <cmath>

namespace {

// Magnitudes below this count as zero.
constexpr double kEpsilon = 1e-10;

// π as the cubic solver has always used it: the single-precision value, widened.
constexpr double kSinglePi = double(3.14159265358979f);

bool Is_zero(double value) { return std::fabs(value) < kEpsilon; }

void Shift_roots(double* s, int count, double shift) {
  for (int i = 0; i < count; ++i) s[i] -= shift;
}

// The three real roots of the reduced cubic x³ + p·x + q when q² + p³ < 0 (p3 is p³). That sign makes
// |q| ≤ √(-p³) after rounding too, so acos always has a value.
int Trigonometric_roots(double p, double p3, double q, double s[3]) {
  double phi = (1.0 / 3.0) * std::acos(-q / std::sqrt(-p3));
  double t = 2.0 * std::sqrt(-p);
  s[0] = t * std::cos(phi);
  s[1] = -t * std::cos(phi + kSinglePi / 3.0);
  s[2] = -t * std::cos(phi - kSinglePi / 3.0);
  return 3;
}

}  // namespace

int Quadric_roots(const double c[3], double s[2]) {
  double p = c[1] / (2.0 * c[2]);
  double q = c[0] / c[2];
  double d = p * p - q;
  if (Is_zero(d)) {
    s[0] = -p;
    return 1;
  }
  if (d > 0.0) {
    double root = std::sqrt(d);
    s[0] = root - p;
    s[1] = -root - p;
    return 2;
  }
  return 0;
}

int Cubic_roots(const double c[4], double s[3]) {
  double a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
  double a2 = a * a;
  double p = (1.0 / 3.0) * (-(1.0 / 3.0) * a2 + b);
  double q = (1.0 / 2.0) * ((2.0 / 27.0) * a * a2 - (1.0 / 3.0) * a * b + cc);
  double p3 = p * p * p;
  double d = q * q + p3;
  int count;
  if (Is_zero(d)) {
    if (Is_zero(q)) {
      s[0] = 0.0;
      count = 1;
    } else {
      double u = Pseudo_Cube_root(-q);
      s[0] = 2.0 * u;
      s[1] = -u;
      count = 2;
    }
  } else if (d < 0.0) {
    count = Trigonometric_roots(p, p3, q, s);
  } else {
    double root = std::sqrt(d);
    s[0] = Pseudo_Cube_root(root - q) - Pseudo_Cube_root(root + q);
    count = 1;
  }
  Shift_roots(s, count, (1.0 / 3.0) * a);
  return count;
}

int Quartic_roots(const double c[5], double s[4]) {
  double a = c[3] / c[4], b = c[2] / c[4], cc = c[1] / c[4], d = c[0] / c[4];
  double a2 = a * a;
  double p = -(3.0 / 8.0) * a2 + b;
  double q = (1.0 / 8.0) * a2 * a - (1.0 / 2.0) * a * b + cc;
  double r = -(3.0 / 256.0) * a2 * a2 + (1.0 / 16.0) * a2 * b - (1.0 / 4.0) * a * cc + d;
  int count;
  if (Is_zero(r)) {
    const double cubic[4] = {q, p, 0.0, 1.0};
    count = Cubic_roots(cubic, s);
    s[count++] = 0.0;
  } else {
    const double resolvent[4] = {(1.0 / 2.0) * r * p - (1.0 / 8.0) * q * q, -r, -(1.0 / 2.0) * p, 1.0};
    Cubic_roots(resolvent, s);
    double z = s[0];
    double u = z * z - r;
    double v = 2.0 * z - p;
    if (Is_zero(u)) u = 0.0;
    if (Is_zero(v)) v = 0.0;
    if (u < 0.0 || v < 0.0) return 0;
    u = std::sqrt(u);
    v = std::sqrt(v);
    const double first[3] = {z - u, q < 0.0 ? -v : v, 1.0};
    const double second[3] = {z + u, q < 0.0 ? v : -v, 1.0};
    count = Quadric_roots(first, s);
    count += Quadric_roots(second, s + count);
  }
  Shift_roots(s, count, (1.0 / 4.0) * a);
  return count;
}

double Pseudo_Cube_root(double x) {
  if (x == 0.0) return 0.0;
  if (x > 0.0) return std::exp(std::log(x) / 3.0);
  return -std::exp(std::log(-x) / 3.0);
}
