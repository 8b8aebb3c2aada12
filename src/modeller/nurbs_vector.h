// Double-precision 3-D vectors of the NURBS tessellators.
#pragma once

// A point or a vector.
struct Point3Struct {
  double x;  // first coordinate
  double y;  // second coordinate
  double z;  // third coordinate
};

// x² + y² + z².
double V3SquaredLength(const Point3Struct* a);

// The length of a.
double V3Length(const Point3Struct* a);

// out = a − b; returns out.
Point3Struct* V3Sub(const Point3Struct* a, const Point3Struct* b, Point3Struct* out);

// a · b.
double V3Dot(const Point3Struct* a, const Point3Struct* b);

// out = a × b (out may be a or b); returns out.
Point3Struct* V3Cross(const Point3Struct* a, const Point3Struct* b, Point3Struct* out);

// Divides a by its length unless that is exactly 0; returns a.
Point3Struct* V3Normalize(Point3Struct* a);

// out = a + b; returns out.
Point3Struct* V3Add(const Point3Struct* a, const Point3Struct* b, Point3Struct* out);

// out = componentwise product of a and b; returns out.
Point3Struct* V3Mul(const Point3Struct* a, const Point3Struct* b, Point3Struct* out);

// Negates a in place; returns a.
Point3Struct* V3Negate(Point3Struct* a);

// out = a + (b − a)·t; returns out.
Point3Struct* V3Lerp(const Point3Struct* a, const Point3Struct* b, double t, Point3Struct* out);

// out = s·a + t·b; returns out.
Point3Struct* V3Combine(const Point3Struct* a, const Point3Struct* b, Point3Struct* out, double s, double t);

// The length of a − b.
double V3DistanceBetween2Points(const Point3Struct* a, const Point3Struct* b);

// Rescales a to the given length; a zero vector stays zero. Returns a.
Point3Struct* V3Scale(Point3Struct* a, double length);

// A new block holding (x, y, z); the caller frees it with OVFree. Out of memory is error type 8.
Point3Struct* V3New(double x, double y, double z);

// A new block equal to a; the caller frees it with OVFree.
Point3Struct* V3Duplicate(const Point3Struct* a);
