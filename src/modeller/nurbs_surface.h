// NURBS surface records, B-spline evaluation and knot refinement (the Oslo algorithm).
//
// Everything works in double precision on the engine thread. Control points are homogeneous: x, y and z are
// already multiplied by w. A row of control points runs in U (index by column), a column in V (index by row).
// The evaluator trusts its input; entry points check it first with Knot_vector_fault.
#pragma once

#include <cstdint>

#include "modeller/nurbs_vector.h"

// The highest order (degree + 1) the basis work arrays hold.
constexpr int32_t MAXORDER = 20;

// A homogeneous control point: the Cartesian point is (x/w, y/w, z/w).
struct Point4Struct {
  double x;  // first coordinate times w
  double y;  // second coordinate times w
  double z;  // third coordinate times w
  double w;  // weight
};

// A point on the surface as the tessellators use it.
struct SurfSample {
  Point3Struct point;   // position
  Point3Struct normal;  // unit normal, or unnormalised when degenerate
  double normalLength;  // length of the normal before normalising; 0 marks a degenerate normal
  double u;             // parameter in U
  double v;             // parameter in V
};

// A rational B-spline surface with the working state of the adaptive subdivision.
struct NurbSurface {
  int32_t countU;                // control points per row (U direction)
  int32_t countV;                // rows (V direction)
  int32_t orderU;                // order in U, 2 .. MAXORDER
  int32_t orderV;                // order in V, 2 .. MAXORDER
  double* knotsU;                // countU + orderU knots, non-decreasing
  double* knotsV;                // countV + orderV knots, non-decreasing
  Point4Struct** controlPoints;  // countV rows of countU points
  bool row0Straight;             // the first row is straight
  bool rowNStraight;             // the last row is straight
  bool column0Straight;          // the first column is straight
  bool columnNStraight;          // the last column is straight
  bool flatInV;                  // every column is straight
  bool flatInU;                  // every row is straight
  SurfSample corner00;           // first row, first column
  SurfSample corner0N;           // first row, last column
  SurfSample cornerN0;           // last row, first column
  SurfSample cornerNN;           // last row, last column
};

// Null when order, count and knots describe a B-spline the evaluator can take (order 2 .. MAXORDER, at
// least order control points, finite non-decreasing knots whose span is finite too, a non-empty domain);
// otherwise why not.
const char* Knot_vector_fault(int32_t order, int32_t count, const double* knots);

// The span index of parameter u; last is the index of the last control point. The end of the domain falls in
// the last non-empty span.
int32_t FindBreakPoint(double u, const double* knots, int32_t last, int32_t order);

// values[0 .. order−1]: the non-zero basis values of the span; values[m] belongs to control point span − m.
void BasisFunctions(double u, int32_t span, const double* knots, int32_t order, double* values);

// values[0 .. order−1]: the basis derivatives of the span, multiplied by the span's width.
void BasisDerivatives(double u, int32_t span, const double* knots, int32_t order, double* values);

// The Cartesian surface point at (u, v) and, for non-null pointers, the two tangents.
void CalcPoint(double u, double v, const NurbSurface* surface, Point3Struct* point, Point3Struct* tangentU,
               Point3Struct* tangentV);

// Fills the refinement matrix (order + 1 rows of last + added + 1 values); allocates it when *alpha is null.
void CalcAlpha(const double* oldKnots, const double* newKnots, int32_t last, int32_t added, int32_t order,
               double*** alpha);

// Target's control points from source's; target holds its counts, orders and knots, finer in the direction.
void RefineSurface(const NurbSurface* source, NurbSurface* target, bool inU);

// Gives surface its knot vectors (the given ones, or new zeroed ones for null) and zeroed control rows.
void AllocNurb(NurbSurface* surface, double* knotsU, double* knotsV);

// Frees the knot vectors, the rows and the row array, clearing the pointers.
void FreeNurb(NurbSurface* surface);

// Copies source into target with fresh arrays.
void CloneNurb(const NurbSurface* source, NurbSurface* target);
