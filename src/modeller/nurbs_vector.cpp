// Double-precision 3-D vectors of the NURBS tessellators.
#include "modeller/nurbs_vector.h"

#include <cmath>

#include "foundation/errors.h"
#include "foundation/memory.h"

// Sums the squares without a root, which is enough for comparing lengths.
double V3SquaredLength(const Point3Struct* a) { return a->x * a->x + a->y * a->y + a->z * a->z; }

double V3Length(const Point3Struct* a) { return std::sqrt(V3SquaredLength(a)); }

// The braced list is complete before it is assigned, so out may be a or b here, as in the other
// functions that assign this way.
Point3Struct* V3Sub(const Point3Struct* a, const Point3Struct* b, Point3Struct* out) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

double V3Dot(const Point3Struct* a, const Point3Struct* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Point3Struct* V3Cross(const Point3Struct* a, const Point3Struct* b, Point3Struct* out) {
  // Every component reads two coordinates of each input, so the product is finished in a local
  // before out, possibly a or b, is overwritten.
  Point3Struct product = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = product;
  return out;
}

Point3Struct* V3Normalize(Point3Struct* a) {
  double length = V3Length(a);
  // Only an exact zero is skipped, to avoid dividing by it; (3, 4, 0) has length 5 and becomes
  // (0.6, 0.8, 0).
  if (length != 0.0) *a = {a->x / length, a->y / length, a->z / length};
  return a;
}

Point3Struct* V3Add(const Point3Struct* a, const Point3Struct* b, Point3Struct* out) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
  return out;
}

Point3Struct* V3Mul(const Point3Struct* a, const Point3Struct* b, Point3Struct* out) {
  *out = {a->x * b->x, a->y * b->y, a->z * b->z};
  return out;
}

Point3Struct* V3Negate(Point3Struct* a) {
  *a = {-a->x, -a->y, -a->z};
  return a;
}

// t is not clamped: 0 gives a, 0.5 the midpoint, and values outside 0 .. 1 extrapolate along the
// line.
Point3Struct* V3Lerp(const Point3Struct* a, const Point3Struct* b, double t, Point3Struct* out) {
  *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
  return out;
}

Point3Struct* V3Combine(const Point3Struct* a, const Point3Struct* b, Point3Struct* out, double s, double t) {
  *out = {s * a->x + t * b->x, s * a->y + t * b->y, s * a->z + t * b->z};
  return out;
}

double V3DistanceBetween2Points(const Point3Struct* a, const Point3Struct* b) {
  Point3Struct difference;
  return V3Length(V3Sub(a, b, &difference));
}

// Multiplies by the ratio of lengths: (3, 4, 0) scaled to 10 gets factor 2 and becomes (6, 8, 0).
// A negative length also reverses the direction.
Point3Struct* V3Scale(Point3Struct* a, double length) {
  double current = V3Length(a);
  if (current != 0.0) {
    double factor = length / current;
    *a = {a->x * factor, a->y * factor, a->z * factor};
  }
  return a;
}

Point3Struct* V3New(double x, double y, double z) {
  auto* point = static_cast<Point3Struct*>(OVCalloc(1, sizeof(Point3Struct)));
  // The check must come before the coordinates are written through the pointer.
  Check_allocation(point, __FILE__, __LINE__);
  *point = {x, y, z};
  return point;
}

Point3Struct* V3Duplicate(const Point3Struct* a) { return V3New(a->x, a->y, a->z); }
