// Real roots of quadratic, cubic and quartic polynomials in closed form, in double precision.
//
// Coefficients run from the constant term up: c[0] + c[1]·x + c[2]·x² (+ c[3]·x³ + c[4]·x⁴), and the
// leading coefficient must not be 0. A value whose magnitude is below 1e-10 of its scale (the size of the
// largest root to the power it goes with) counts as zero, and every root is polished by Newton's method, so
// that double and triple roots and roots much smaller than the largest come out to nearly full precision.
#pragma once

// The real roots of c[0] + c[1]·x + c[2]·x² in s; returns their count (0, 1 or 2).
int Quadric_roots(const double c[3], double s[2]);

// The real roots of the cubic c in s (Cardano); returns their count (1, 2 or 3).
int Cubic_roots(const double c[4], double s[3]);

// The real roots of the quartic c in s (Ferrari, through the resolvent cubic); returns their count (0 to 4).
int Quartic_roots(const double c[5], double s[4]);

// The real cube root: 0 for 0, exp(log(|x|)/3) with the sign of x otherwise.
double Pseudo_Cube_root(double x);
