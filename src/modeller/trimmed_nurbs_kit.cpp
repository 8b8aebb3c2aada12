// The trimmed-NURBS kit: working memory, curve and surface records from IGES-style data, and their evaluation.
#include "modeller/trimmed_nurbs_kit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "modeller/trimmed_nurbs.h"

// The header of one working-memory block; the block's data follows it.
struct alignas(alignof(std::max_align_t)) StackBlock {
  StackBlock* next;  // the block allocated before this one
};

namespace {

// A zero-filled block of count elements of T in working memory, or null.
template <typename T>
T* Stack_array(int64_t count, NurbsStacks* stacks) {
  // The cap of 2^40 bytes keeps the size computation below from overflowing; for 8-byte doubles it
  // allows 2^37 elements.
  if (count < 0 || count > (int64_t(1) << 40) / int64_t(sizeof(T))) return nullptr;
  // A count of 0 still gets room for one element, so null means failure and not an empty array.
  size_t bytes = sizeof(StackBlock) + size_t(std::max<int64_t>(count, 1)) * sizeof(T);
  auto* block = static_cast<StackBlock*>(nlib_malloc(bytes));
  if (!block) return nullptr;
  std::memset(static_cast<void*>(block), 0, bytes);
  // Linking the block in at once means a caller that fails halfway need not free anything:
  // N_enurbs finds it here.
  block->next = stacks->blocks;
  stacks->blocks = block;
  return reinterpret_cast<T*>(block + 1);
}

// rows arrays of columns elements, behind an array of row pointers.
template <typename T>
T** Stack_table(int32_t rows, int32_t columns, NurbsStacks* stacks) {
  T** table = Stack_array<T*>(rows, stacks);
  T* data = table ? Stack_array<T>(int64_t(rows) * columns, stacks) : nullptr;
  if (!data) return nullptr;
  for (int32_t r = 0; r < rows; ++r) table[r] = data + int64_t(r) * columns;
  return table;
}

bool Finite_point(const Point3Struct& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Weights above zero keep the weight sums that the evaluation divides by above zero; NaN fails the
// test too.
bool Valid_weight(double w) { return std::isfinite(w) && w > 0.0; }

// Whether the normal n of tangents tu and tv is too short to have a direction.
bool Degenerate_normal(const Point3Struct& n, const Point3Struct& tu, const Point3Struct& tv) {
  // The cross product grows with the product of the tangent lengths, so the limit is relative: two
  // tangents of length 1 give scale 2 and a limit of 4e-12. Two zero tangents count as degenerate
  // because 0 > 0 is false.
  double scale = V3Length(&tu) + V3Length(&tv);
  double length = V3Length(&n);
  return !std::isfinite(length) || !(length > 1e-12 * scale * scale);
}

}  // namespace

// Frees nothing, so calling it on a record that still holds blocks would lose them.
void N_inurbs(NurbsStacks* stacks) { stacks->blocks = nullptr; }

void N_enurbs(NurbsStacks* stacks) {
  while (stacks->blocks) {
    // The link must be read before its block is freed. The loop ends with an empty list, so the
    // record can be used again.
    StackBlock* next = stacks->blocks->next;
    nlib_free(stacks->blocks);
    stacks->blocks = next;
  }
}

void U_inisur(KitSurface* surface) { *surface = {}; }

void U_inicur(KitCurve* curve) { *curve = {}; }

double* S_getr1d(int32_t count, NurbsStacks* stacks) { return Stack_array<double>(count, stacks); }

double** S_getr2d(int32_t rows, int32_t columns, NurbsStacks* stacks) {
  return Stack_table<double>(rows, columns, stacks);
}

Point3Struct* S_getp1d(int32_t count, NurbsStacks* stacks) { return Stack_array<Point3Struct>(count, stacks); }

Point3Struct** S_getp2d(int32_t rows, int32_t columns, NurbsStacks* stacks) {
  return Stack_table<Point3Struct>(rows, columns, stacks);
}

// A last index of -1 asks for an empty array; widening before the + 1 keeps the largest index from
// overflowing.
int32_t* S_geti1d(int32_t last, NurbsStacks* stacks) { return Stack_array<int32_t>(int64_t(last) + 1, stacks); }

KitCurve* S_getcua(int32_t last, NurbsStacks* stacks) { return Stack_array<KitCurve>(int64_t(last) + 1, stacks); }

KitCurve** S_getcub(int32_t last, NurbsStacks* stacks) { return Stack_array<KitCurve*>(int64_t(last) + 1, stacks); }

// The surface keeps the caller's knot arrays by pointer, so they must outlive it, while the
// control points are copied. The valid flag is written only on success, so the record should come
// from U_inisur.
KitStatus N_igs128(int32_t lastU, int32_t lastV, int32_t degreeU, int32_t degreeV, double* knotsU, double* knotsV,
                   double** weights, Point3Struct** points, const double* rangeU, const double* rangeV,
                   KitSurface* surface, NurbsStacks* stacks) {
  NurbSurface& nurb = surface->nurb;
  nurb = {};
  nurb.countU = lastU + 1, nurb.countV = lastV + 1, nurb.orderU = degreeU + 1, nurb.orderV = degreeV + 1;
  if (Knot_vector_fault(nurb.orderU, nurb.countU, knotsU) || Knot_vector_fault(nurb.orderV, nurb.countV, knotsV))
    return kKitFailed;
  nurb.knotsU = knotsU, nurb.knotsV = knotsV;
  // The input is indexed [u][v] but the net is stored as rows of constant v, hence the swapped
  // indices below.
  nurb.controlPoints = Stack_table<Point4Struct>(nurb.countV, nurb.countU, stacks);
  if (!nurb.controlPoints) return kKitOutOfMemory;
  for (int32_t i = 0; i < nurb.countU; ++i) {
    for (int32_t j = 0; j < nurb.countV; ++j) {
      const Point3Struct& p = points[i][j];
      double w = weights[i][j];
      if (!Valid_weight(w) || !Finite_point(p)) return kKitFailed;
      // Homogeneous form: the point (2, 4, 0) with weight 0.5 is stored as (1, 2, 0, 0.5).
      nurb.controlPoints[j][i] = {p.x * w, p.y * w, p.z * w, w};
    }
  }
  std::copy(rangeU, rangeU + 2, surface->rangeU);
  std::copy(rangeV, rangeV + 2, surface->rangeV);
  surface->valid = true;
  return 0;
}

// The curve borrows knots, weights and points without copying, so they must outlive it, and an
// in-place N_currev rewrites them.
KitStatus N_igs126(int32_t last, int32_t degree, double* knots, double* weights, Point3Struct* points,
                   const double* range, KitCurve* curve, NurbsStacks*) {
  *curve = {};
  if (Knot_vector_fault(degree + 1, last + 1, knots)) return kKitFailed;
  for (int32_t i = 0; i <= last; ++i)
    if (!Valid_weight(weights[i]) || !Finite_point(points[i])) return kKitFailed;
  *curve = {degree + 1, last + 1, knots, weights, points, {range[0], range[1]}, true};
  return 0;
}

KitStatus N_currev(const KitCurve* in, KitCurve* out, NurbsStacks* stacks) {
  if (!in->valid) return kKitFailed;
  // A separate output gets its own arrays, so the reversal below leaves the input curve untouched.
  if (out != in) {
    const int32_t knotCount = in->count + in->order;
    double* knots = Stack_array<double>(knotCount, stacks);
    double* weights = Stack_array<double>(in->count, stacks);
    Point3Struct* points = Stack_array<Point3Struct>(in->count, stacks);
    if (!knots || !weights || !points) return kKitOutOfMemory;
    std::copy(in->knots, in->knots + knotCount, knots);
    std::copy(in->weights, in->weights + in->count, weights);
    std::copy(in->points, in->points + in->count, points);
    *out = {in->order, in->count, knots, weights, points, {in->range[0], in->range[1]}, true};
  }
  const int32_t knotCount = out->count + out->order;
  // The domain ends must be read before the knots are reversed, which moves them to other indices.
  const double low = out->knots[out->order - 1], high = out->knots[out->count];
  std::reverse(out->knots, out->knots + knotCount);
  // Reversing and then mirroring keeps the knots ascending: with order 3, the knots 0 0 0 1 3 3 3
  // become 0 0 0 2 3 3 3.
  for (int32_t i = 0; i < knotCount; ++i) out->knots[i] = low + high - out->knots[i];
  std::reverse(out->points, out->points + out->count);
  std::reverse(out->weights, out->weights + out->count);
  // Both ends are saved first because each new end comes from the opposite old one: over the
  // domain 0 to 3, the range 0 to 1 becomes 2 to 3.
  const double rangeStart = out->range[0], rangeEnd = out->range[1];
  out->range[0] = low + high - rangeEnd;
  out->range[1] = low + high - rangeStart;
  return 0;
}

KitStatus N_curevn(const KitCurve* curve, double t, Point3Struct* point) {
  if (!curve->valid) return kKitFailed;
  const double low = curve->knots[curve->order - 1], high = curve->knots[curve->count];
  const double slack = 1e-6 * (high - low);
  // Written as a negated test so that a NaN parameter fails as well. Over the domain 0 to 2 the
  // slack is 2e-6, so 2.000001 is evaluated at 2 and 2.00001 is refused.
  if (!(t >= low - slack && t <= high + slack)) return kKitFailed;
  t = std::clamp(t, low, high);
  int32_t span = FindBreakPoint(t, curve->knots, curve->count - 1, curve->order);
  double basis[MAXORDER];
  BasisFunctions(t, span, curve->knots, curve->order, basis);
  Point3Struct sum = {};
  double weight = 0.0;
  for (int32_t m = 0; m < curve->order; ++m) {
    // The basis values run backwards from the span: basis[m] belongs to control point span - m.
    int32_t i = span - m;
    double factor = basis[m] * curve->weights[i];
    sum = {sum.x + factor * curve->points[i].x, sum.y + factor * curve->points[i].y,
           sum.z + factor * curve->points[i].z};
    // Dividing by the summed factors makes the curve rational: two points with basis values 0.5
    // and weights 1 and 3 contribute a quarter and three quarters.
    weight += factor;
  }
  *point = {sum.x / weight, sum.y / weight, sum.z / weight};
  return 0;
}

KitStatus N_surnor(const KitSurface* surface, double u, double v, Point3Struct* point, Point3Struct* normal) {
  if (!surface->valid) return kKitFailed;
  const NurbSurface& nurb = surface->nurb;
  const double u0 = nurb.knotsU[nurb.orderU - 1], u1 = nurb.knotsU[nurb.countU];
  const double v0 = nurb.knotsV[nurb.orderV - 1], v1 = nurb.knotsV[nurb.countV];
  // Unlike N_curevn, which refuses a parameter well outside the domain, this pulls it to the
  // nearest edge.
  u = std::clamp(u, u0, u1), v = std::clamp(v, v0, v1);
  Point3Struct tu, tv, ignored;
  CalcPoint(u, v, &nurb, point, &tu, &tv);
  V3Cross(&tu, &tv, normal);
  if (Degenerate_normal(*normal, tu, tv)) {  // a pole or a collapsed edge: look just inside
    // Each parameter moves a millionth of the way to the middle: on the domain 0 to 1, u = 0
    // becomes 5e-7. The shifted position goes to ignored, so the returned point stays at the
    // requested parameters.
    CalcPoint(u + 1e-6 * ((u0 + u1) / 2 - u), v + 1e-6 * ((v0 + v1) / 2 - v), &nurb, &ignored, &tu, &tv);
    V3Cross(&tu, &tv, normal);
    if (Degenerate_normal(*normal, tu, tv)) return kKitFailed;
  }
  // Normalizing comes after the degeneracy tests, so the length divided by is not zero.
  V3Normalize(normal);
  return Finite_point(*point) ? 0 : kKitFailed;
}
