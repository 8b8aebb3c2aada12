// NURBS surface records, B-spline evaluation and knot refinement (the Oslo algorithm).
#include "modeller/nurbs_surface.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"

namespace {

// A zero-filled array of count elements; out of memory is error type 8.
template <typename T>
T* New_array(int64_t count) {
  // At least one element is requested, so a null block cannot merely be the answer to a zero-size
  // request.
  T* block = static_cast<T*>(OVCalloc(size_t(std::max<int64_t>(count, 1)), sizeof(T)));
  Check_allocation(block, __FILE__, __LINE__);
  return block;
}

// Adds factor · point to sum, all four homogeneous components.
void Accumulate(Point4Struct* sum, const Point4Struct& point, double factor) {
  // The coordinates stay multiplied by their weight, so sums remain linear; dividing by w is left
  // until the sum is complete.
  sum->x += factor * point.x;
  sum->y += factor * point.y;
  sum->z += factor * point.z;
  sum->w += factor * point.w;
}

// The derivative of the Cartesian point from the homogeneous sum and its derivative (quotient rule).
Point3Struct Quotient_tangent(const Point4Struct& sum, const Point4Struct& derivative) {
  // With x = 2, w = 2 and derivatives 4 and 0 this gives (2·4 − 0·2) / 4 = 2. The weight sum must
  // not be 0.
  double w2 = sum.w * sum.w;
  return {(sum.w * derivative.x - derivative.w * sum.x) / w2, (sum.w * derivative.y - derivative.w * sum.y) / w2,
          (sum.w * derivative.z - derivative.w * sum.z) / w2};
}

// The control point at position index of line number line: a row when inU, a column otherwise.
Point4Struct& Net_point(const NurbSurface* surface, int32_t line, int32_t index, bool inU) {
  // The net is stored as countV rows of countU points. The reference is writable even for a const
  // surface, and RefineSurface uses that for its target.
  return inU ? surface->controlPoints[line][index] : surface->controlPoints[index][line];
}

// rows must be the count CalcAlpha allocated, order + 1, not order.
void Free_alpha(double** alpha, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r) OVFree(alpha[r]);
  OVFree(alpha);
}

// The coefficients a[0 .. min(order − 1, span)] of one new knot position j (one column of the matrix).
int32_t Alpha_column(const double* oldKnots, const double* newKnots, int32_t last, int32_t order, int32_t j,
                     double* a) {
  int32_t span = FindBreakPoint(newKnots[j], oldKnots, last, order);
  a[0] = 1.0;
  // Each pass raises the order by one. a[s] belongs to old control point span − s. For order 2,
  // old knots 0 0 1 1 and new knots 0 0 0.5 1 1, position 1 has span 1 and omega 0.5, so both
  // coefficients become 0.5 and the new point is the midpoint.
  for (int32_t r = 2; r <= order; ++r) {
    int32_t lastIndex = std::min(r - 1, span);
    int32_t i = span - lastIndex;
    // Near the start of the knots fewer than r coefficients exist, so the last one is scaled in
    // place. Otherwise a new slot opens and must be cleared, as CalcAlpha reuses the array from
    // column to column.
    if (lastIndex < r - 1)
      a[lastIndex] = a[lastIndex] * (newKnots[j + r - 1] - oldKnots[i]) / (oldKnots[i + r - 1] - oldKnots[i]);
    else
      a[lastIndex] = 0.0;
    // Going down, a[s + 1] takes its share of a[s] before a[s] itself is scaled; i stays equal to
    // span − s.
    for (int32_t s = lastIndex - 1; s >= 0; --s) {
      ++i;
      double omega = (newKnots[j + r - 1] - oldKnots[i]) / (oldKnots[i + r - 1] - oldKnots[i]);
      a[s + 1] += (1.0 - omega) * a[s];
      a[s] = omega * a[s];
    }
  }
  return std::min(order - 1, span);
}

}  // namespace

// Returns null for a usable vector of count + order knots. Order and count are checked first
// because the later indices depend on them, and finiteness before order because a NaN would pass
// the comparison.
const char* Knot_vector_fault(int32_t order, int32_t count, const double* knots) {
  if (order < 2 || order > MAXORDER) return "NURBS order must lie between 2 and 20.";
  if (count < order) return "NURBS need at least as many control points as their order.";
  for (int32_t i = 0; i < count + order; ++i) {
    if (!std::isfinite(knots[i])) return "NURBS knots must be finite.";
    if (i > 0 && knots[i] < knots[i - 1]) return "NURBS knots must not decrease.";
  }
  // The domain runs from knots[order − 1] to knots[count]: for order 4, four points and knots 0 0
  // 0 0 1 1 1 1 that is knots[3] = 0 to knots[4] = 1.
  if (!(knots[order - 1] < knots[count])) return "NURBS knots leave an empty parameter domain.";
  // Knot differences divide in the basis functions; a span beyond the doubles makes them NaN.
  if (!std::isfinite(knots[count + order - 1] - knots[0])) return "NURBS knots must be finite.";
  return nullptr;
}

// Finds the span i with knots[i] <= u < knots[i + 1]; last is the index of the last control point.
// For knots 0 0 0 0 1 1 1 1, order 4 and last 3, u = 1 gives span 3, where the plain search below
// would give 7, past the control points.
int32_t FindBreakPoint(double u, const double* knots, int32_t last, int32_t order) {
  if (u == knots[last + 1]) {
    // The end of the domain: the last span, or the last non-empty one below a knot repeated past the order.
    const double* firstEqual = std::lower_bound(knots, knots + last + 1, u);
    return std::max(int32_t(firstEqual - knots) - 1, 0);
  }
  // The last knot at or below u among knots[1 .. last + order], or 0; a binary search, as long trimming curves
  // are sampled at many parameters.
  const double* above = std::upper_bound(knots + 1, knots + last + order + 1, u);
  return int32_t(above - knots) - 1;
}

// Fills values in reverse: values[s] weighs control point span − s. For order 2, knots 0 0 1 1, u
// = 0.25 and span 1, values become 0.25 and 0.75, the latter for point 0. The span must not be
// empty, since each denominator covers it and would otherwise be able to reach 0.
void BasisFunctions(double u, int32_t span, const double* knots, int32_t order, double* values) {
  assert(order >= 1 && order <= MAXORDER);
  values[0] = 1.0;
  for (int32_t r = 2; r <= order; ++r) {
    int32_t i = span - r + 1;
    values[r - 1] = 0.0;
    for (int32_t s = r - 2; s >= 0; --s) {
      ++i;
      // Before the first knot, omega 0 passes the whole value on to values[s + 1] without reading
      // outside the array.
      double omega = i < 0 ? 0.0 : (u - knots[i]) / (knots[i + r - 1] - knots[i]);
      values[s + 1] += (1.0 - omega) * values[s];
      values[s] = omega * values[s];
    }
  }
}

// Builds the slopes from the basis one order lower, in the same reversed layout. There is no guard
// for negative knot indices here, so span must be at least order − 2.
void BasisDerivatives(double u, int32_t span, const double* knots, int32_t order, double* values) {
  assert(order >= 2 && order <= MAXORDER);
  BasisFunctions(u, span, knots, order - 1, values);
  values[order - 1] = 0.0;
  // Scaling by the span length makes the slopes relative to a parameter running 0..1 across the
  // span, not to u. For order 2 and knots 0 0 2 2 they are 1 and −1 rather than 0.5 and −0.5, so
  // tangents keep their direction but not the length of the true derivative.
  double scale = knots[span + 1] - knots[span];
  int32_t i = span - order + 1;
  for (int32_t s = order - 2; s >= 0; --s) {
    ++i;
    double omega = scale * (order - 1) / (knots[i + order - 1] - knots[i]);
    values[s + 1] -= omega * values[s];
    values[s] = omega * values[s];
  }
}

void CalcPoint(double u, double v, const NurbSurface* surface, Point3Struct* point, Point3Struct* tangentU,
               Point3Struct* tangentV) {
  const int32_t orderU = surface->orderU, orderV = surface->orderV;
  // A parameter a rounding step past the domain would pick a span beyond the control net.
  u = std::clamp(u, surface->knotsU[orderU - 1], surface->knotsU[surface->countU]);
  v = std::clamp(v, surface->knotsV[orderV - 1], surface->knotsV[surface->countV]);
  // FindBreakPoint takes the index of the last control point, hence count − 1.
  int32_t spanU = FindBreakPoint(u, surface->knotsU, surface->countU - 1, orderU);
  int32_t spanV = FindBreakPoint(v, surface->knotsV, surface->countV - 1, orderV);
  int32_t firstU = spanU - orderU + 1, firstV = spanV - orderV + 1;
  assert(firstU >= 0 && spanU < surface->countU && firstV >= 0 && spanV < surface->countV);
  double basisU[MAXORDER], basisV[MAXORDER], slopeU[MAXORDER], slopeV[MAXORDER];
  BasisFunctions(u, spanU, surface->knotsU, orderU, basisU);
  BasisFunctions(v, spanV, surface->knotsV, orderV, basisV);
  // The slope arrays stay uninitialised when their tangent is not wanted, so every later use
  // repeats the same test.
  if (tangentU) BasisDerivatives(u, spanU, surface->knotsU, orderU, slopeU);
  if (tangentV) BasisDerivatives(v, spanV, surface->knotsV, orderV, slopeV);
  Point4Struct sum = {}, sumU = {}, sumV = {};
  for (int32_t i = 0; i < orderV; ++i) {
    const Point4Struct* row = surface->controlPoints[firstV + i];
    // The basis arrays run backwards from the last point of the span, so the index is mirrored.
    double bv = basisV[orderV - 1 - i];
    for (int32_t j = 0; j < orderU; ++j) {
      const Point4Struct& cp = row[firstU + j];
      double bu = basisU[orderU - 1 - j];
      Accumulate(&sum, cp, bu * bv);
      if (tangentU) Accumulate(&sumU, cp, slopeU[orderU - 1 - j] * bv);
      if (tangentV) Accumulate(&sumV, cp, bu * slopeV[orderV - 1 - i]);
    }
  }
  *point = {sum.x / sum.w, sum.y / sum.w, sum.z / sum.w};
  if (tangentU) *tangentU = Quotient_tangent(sum, sumU);
  if (tangentV) *tangentV = Quotient_tangent(sum, sumV);
}

void CalcAlpha(const double* oldKnots, const double* newKnots, int32_t last, int32_t added, int32_t order,
               double*** alpha) {
  assert(order >= 2 && order <= MAXORDER);
  const int32_t columns = last + added + 1;
  // A null *alpha is allocated here and then belongs to the caller. A matrix passed in is
  // overwritten and needs order + 1 rows of at least last + added + 1 columns.
  if (!*alpha) {
    *alpha = New_array<double*>(order + 1);
    for (int32_t r = 0; r <= order; ++r) (*alpha)[r] = New_array<double>(columns);
  }
  double a[MAXORDER + 1] = {};
  for (int32_t j = 0; j < columns; ++j) {
    int32_t lastIndex = Alpha_column(oldKnots, newKnots, last, order, j, a);
    // The whole column is cleared first, as near the start fewer than order coefficients may be
    // written.
    for (int32_t r = 0; r <= order; ++r) (*alpha)[r][j] = 0.0;
    // Reversing a puts the lowest control point in row 0, the layout RefineSurface reads.
    for (int32_t s = 0; s <= lastIndex; ++s) (*alpha)[lastIndex - s][j] = a[s];
  }
}

// The target needs its counts, knots and net allocated beforehand, with its own rows, since source
// points are read again after target points have been written. The count across the refined
// direction must match the source.
void RefineSurface(const NurbSurface* source, NurbSurface* target, bool inU) {
  const int32_t order = inU ? source->orderU : source->orderV;
  const int32_t oldCount = inU ? source->countU : source->countV;
  const int32_t newCount = inU ? target->countU : target->countV;
  const int32_t lines = inU ? target->countV : target->countU;
  const double* oldKnots = inU ? source->knotsU : source->knotsV;
  const double* newKnots = inU ? target->knotsU : target->knotsV;
  double** alpha = nullptr;
  CalcAlpha(oldKnots, newKnots, oldCount - 1, newCount - oldCount, order, &alpha);
  for (int32_t j = 0; j < newCount; ++j) {
    // This must be the same span Alpha_column found, so that row i − first of the matrix meets
    // control point i.
    int32_t span = FindBreakPoint(newKnots[j], oldKnots, oldCount - 1, order);
    int32_t first = std::max(span - order + 1, 0);
    for (int32_t line = 0; line < lines; ++line) {
      Point4Struct sum = {};
      for (int32_t i = first; i <= span; ++i) Accumulate(&sum, Net_point(source, line, i, inU), alpha[i - first][j]);
      Net_point(target, line, j, inU) = sum;
    }
  }
  Free_alpha(alpha, order + 1);
}

// Counts and orders must be set before the call. Knot arrays passed in are adopted, not copied,
// and FreeNurb later releases them with OVFree.
void AllocNurb(NurbSurface* surface, double* knotsU, double* knotsV) {
  surface->knotsU = knotsU ? knotsU : New_array<double>(int64_t(surface->countU) + surface->orderU);
  surface->knotsV = knotsV ? knotsV : New_array<double>(int64_t(surface->countV) + surface->orderV);
  surface->controlPoints = New_array<Point4Struct*>(surface->countV);
  for (int32_t i = 0; i < surface->countV; ++i) surface->controlPoints[i] = New_array<Point4Struct>(surface->countU);
}

void FreeNurb(NurbSurface* surface) {
  OVFree(surface->knotsU);
  OVFree(surface->knotsV);
  surface->knotsU = nullptr;
  surface->knotsV = nullptr;
  if (surface->controlPoints) {
    // countV must still be the value used at allocation, as it alone tells how many rows exist.
    for (int32_t i = 0; i < surface->countV; ++i) OVFree(surface->controlPoints[i]);
    OVFree(surface->controlPoints);
  }
  surface->controlPoints = nullptr;
}

// The struct copy supplies counts and orders but also the source's pointers, which AllocNurb then
// replaces with fresh arrays. Arrays the target held before are not released.
void CloneNurb(const NurbSurface* source, NurbSurface* target) {
  *target = *source;
  AllocNurb(target, nullptr, nullptr);
  std::memcpy(target->knotsU, source->knotsU, sizeof(double) * size_t(source->countU + source->orderU));
  std::memcpy(target->knotsV, source->knotsV, sizeof(double) * size_t(source->countV + source->orderV));
  for (int32_t i = 0; i < source->countV; ++i)
    std::memcpy(target->controlPoints[i], source->controlPoints[i], sizeof(Point4Struct) * size_t(source->countU));
}
