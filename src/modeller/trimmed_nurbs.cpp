// Trimmed NURBS surfaces and free NURBS curves through the trimmed-NURBS kit, as a component.
#include "modeller/trimmed_nurbs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/check_events.h"
#include "host/component_client.h"
#include "modeller/trimmed_nurbs_kit.h"

namespace {

// How one tessellation attempt ended.
enum class Attempt {
  kGoOn,                // the stage succeeded (internal to an attempt)
  kDone,                // finished, possibly with an error code: the answer is true
  kOutOfMemory,         // working memory ran out: the answer is false
  kReversalFailed,      // the last curve reversal failed: the answer is false
  kTessellationFailed,  // the kit could not tessellate: try the next loop orientation
};

// Releases a working-memory record when it goes out of scope.
class StacksRelease {
 public:
  explicit StacksRelease(NurbsStacks* stacks) : stacks_(stacks) { N_inurbs(stacks); }
  ~StacksRelease() { N_enurbs(stacks_); }
  StacksRelease(const StacksRelease&) = delete;
  StacksRelease& operator=(const StacksRelease&) = delete;

 private:
  NurbsStacks* stacks_;
};

// Loop orientations tried in turn: (flip outer, flip inner).
constexpr bool kOrientations[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};

// A curve handle: the kit's working memory and its curve record, in one block from the component allocator.
struct CurveHandleBlock {
  NurbsStacks stacks;  // holds the curve's arrays
  KitCurve curve;      // the curve record
};

double Zero_tiny(double value) { return std::fabs(value) < 1e-9 ? 0.0 : value; }

// Converts a curve into a kit record in working memory; answers false when memory runs out and sets *ok when
// the kit accepted the curve. A description whose knot count is not points + order is refused.
bool CookCurve(const BoundaryCurve* curve, KitCurve* out, NurbsStacks* stacks, bool* ok) {
  *ok = false;
  const int32_t count = curve->controlPointCount, order = curve->order;
  if (count < 1 || order < 1 || order > MAXORDER || int64_t(curve->knotCount) != int64_t(count) + order ||
      !curve->knots || !curve->controlPoints || !curve->weights)
    return true;
  const int32_t n = count + order;
  double* knots = S_getr1d(n, stacks);
  double* weights = S_getr1d(count, stacks);
  Point3Struct* points = S_getp1d(count, stacks);
  if (!knots || !weights || !points) return false;
  for (int32_t i = 0; i < n; ++i) knots[i] = Zero_tiny(curve->knots[i]);
  for (int32_t i = 0; i < count; ++i) {
    const double* p = curve->controlPoints + 3 * int64_t(i);
    points[i] = {Zero_tiny(p[0]), Zero_tiny(p[1]), Zero_tiny(p[2])};
    weights[i] = Zero_tiny(curve->weights[i]);
  }
  const double range[2] = {0.0, 1.0};
  *ok = N_igs126(count - 1, order - 1, knots, weights, points, range, out, stacks) <= 0;
  return true;
}

// The kit surface of the caller's record; error 1 when the kit rejects it.
Attempt Make_surface(const TrimmedNURBS* s, KitSurface* kit, int32_t* error, NurbsStacks* stacks) {
  const int32_t nU = s->knotCountU - s->orderU, nV = s->knotCountV - s->orderV;
  if (nU < 1 || nV < 1 || int64_t(s->controlPointCount) != int64_t(nU) * nV || !s->knotsU || !s->knotsV ||
      !s->controlPoints || !s->weights) {
    *error = kTrimmedBadSurface;
    return Attempt::kDone;
  }
  double* knotsU = S_getr1d(s->knotCountU, stacks);
  double* knotsV = S_getr1d(s->knotCountV, stacks);
  double** weights = S_getr2d(nU, nV, stacks);
  Point3Struct** points = S_getp2d(nU, nV, stacks);
  if (!knotsU || !knotsV || !weights || !points) return Attempt::kOutOfMemory;
  std::copy(s->knotsU, s->knotsU + s->knotCountU, knotsU);
  std::copy(s->knotsV, s->knotsV + s->knotCountV, knotsV);
  for (int32_t i = 0; i < nU; ++i) {
    for (int32_t j = 0; j < nV; ++j) {
      const int64_t k = int64_t(j) * nU + i;
      weights[i][j] = s->weights[k];
      points[i][j] = {s->controlPoints[3 * k], s->controlPoints[3 * k + 1], s->controlPoints[3 * k + 2]};
    }
  }
  const double rangeU[2] = {knotsU[0], knotsU[s->knotCountU - 1]};
  const double rangeV[2] = {knotsV[0], knotsV[s->knotCountV - 1]};
  KitStatus status = N_igs128(nU - 1, nV - 1, s->orderU - 1, s->orderV - 1, knotsU, knotsV, weights, points, rangeU,
                              rangeV, kit, stacks);
  if (status == kKitOutOfMemory) return Attempt::kOutOfMemory;
  if (status > 0) *error = kTrimmedBadSurface;
  return status > 0 ? Attempt::kDone : Attempt::kGoOn;
}

// Converts a loop into records, in reverse order and reversed when asked; *lastReversal keeps the status of
// the last reversal. kDone means the kit rejected a curve.
Attempt Convert_loop(const BoundaryCurve* curves, int32_t count, KitCurve* records, bool reverse,
                     KitStatus* lastReversal, NurbsStacks* stacks) {
  if (count < 0 || (count > 0 && !curves)) return Attempt::kDone;
  for (int32_t k = 0; k < count; ++k) {
    KitCurve* record = &records[reverse ? count - 1 - k : k];
    bool ok = false;
    if (!CookCurve(&curves[k], record, stacks, &ok)) return Attempt::kOutOfMemory;
    if (!ok) return Attempt::kDone;
    if (reverse) *lastReversal = N_currev(record, record, stacks);
  }
  return Attempt::kGoOn;
}

// The records of both kinds of loop, made to run counter-clockwise (outer) and clockwise (holes) unless flipped.
Attempt Make_loops(const TrimmedNURBS* s, bool flipOuter, bool flipInner, KitCurve** outer, KitCurve*** inner,
                   int32_t** innerLasts, int32_t* error, NurbsStacks* stacks) {
  const int32_t outerCount = s->outerCurveCount, innerCount = s->innerLoopCount;
  if (innerCount < 0 || (innerCount > 0 && !s->innerLoops)) {
    *error = kTrimmedBadInnerCurve;
    return Attempt::kDone;
  }
  *innerLasts = S_geti1d(std::max(innerCount, 1) - 1, stacks);
  *outer = S_getcua(std::max(outerCount, 1) - 1, stacks);
  *inner = S_getcub(std::max(innerCount, 1) - 1, stacks);
  if (!*innerLasts || !*outer || !*inner) return Attempt::kOutOfMemory;
  (*innerLasts)[0] = -1;
  for (int32_t k = 0; k < std::max(innerCount, 1); ++k) {
    const int32_t curves = innerCount > 0 ? s->innerLoops[k].curveCount : 0;
    if (innerCount > 0) (*innerLasts)[k] = curves - 1;
    (*inner)[k] = S_getcua(std::max(curves, 1) - 1, stacks);
    if (!(*inner)[k]) return Attempt::kOutOfMemory;
  }
  KitStatus lastReversal = 0;
  bool reverse = AreCurvesClockwise(outerCount, s->outerCurves) != flipOuter;
  Attempt stage = Convert_loop(s->outerCurves, outerCount, *outer, reverse, &lastReversal, stacks);
  if (stage == Attempt::kDone) *error = kTrimmedBadOuterCurve;
  for (int32_t k = 0; k < innerCount && stage == Attempt::kGoOn; ++k) {
    const TrimLoop& loop = s->innerLoops[k];
    reverse = !AreCurvesClockwise(loop.curveCount, loop.curves) != flipInner;
    stage = Convert_loop(loop.curves, loop.curveCount, (*inner)[k], reverse, &lastReversal, stacks);
    if (stage == Attempt::kDone) *error = kTrimmedBadInnerCurve;
  }
  if (stage == Attempt::kGoOn && lastReversal > 0) return Attempt::kReversalFailed;
  return stage;
}

// Evaluates the three corners of a triangle and hands it on; false when a corner cannot be evaluated.
bool Deliver_triangle(const KitSurface* kit, const double* uv[2], const int32_t corners[3], bool reverseFace,
                      TrimmedTriangleCallback callback, void* userData) {
  CallbackTriangle triangle = {};
  for (int c = 0; c < 3; ++c) {
    const double u = uv[0][corners[c]], v = uv[1][corners[c]];
    Point3Struct point, normal;
    if (N_surnor(kit, u, v, &point, &normal) > 0) return false;
    double* vertex = triangle.vertices[c];
    const double values[9] = {point.x, point.y, point.z, u, v, 0.0, normal.x, normal.y, normal.z};
    std::copy(values, values + 9, vertex);
    for (int k = 0; k < 3; ++k) triangle.faceNormal[k] += vertex[6 + k] / 3;
  }
  if (reverseFace)
    for (double& component : triangle.faceNormal) component = -component;
  callback(&triangle, userData);
  return true;
}

// One tessellation with given loop orientations, in working memory that the caller releases.
Attempt Tessellate_in(TrimmedTriangleCallback callback, const TrimmedNURBS* s, int32_t* error, const double* tolerances,
                      void* userData, bool flipOuter, bool flipInner, NurbsStacks* stacks) {
  KitSurface kit;
  U_inisur(&kit);
  Attempt stage = Make_surface(s, &kit, error, stacks);
  KitCurve *outer = nullptr, **inner = nullptr;
  int32_t* innerLasts = nullptr;
  if (stage == Attempt::kGoOn) stage = Make_loops(s, flipOuter, flipInner, &outer, &inner, &innerLasts, error, stacks);
  if (stage != Attempt::kGoOn) return stage;
  double *us = nullptr, *vs = nullptr;
  int32_t primitives = 0, *kinds = nullptr, *starts = nullptr;
  KitStatus status = N_tessur(&kit, outer, inner, 0, s->outerCurveCount - 1, s->innerLoopCount - 1, innerLasts,
                              tolerances[1], tolerances[0], tolerances[2], &us, &vs, &primitives, &kinds, &starts, stacks);
  if (status == kKitOutOfMemory) return Attempt::kOutOfMemory;
  if (status > 0) return Attempt::kTessellationFailed;
  int32_t *first = nullptr, *second = nullptr, *third = nullptr, last = -1;
  status = N_tesbat(kinds, starts, primitives, us, vs, &first, &second, &third, &last, stacks);
  if (status == kKitOutOfMemory) return Attempt::kOutOfMemory;
  if (status > 0) {
    *error = kTrimmedTriangulationFailed;
    return Attempt::kDone;
  }
  const bool reverseFace = AreCurvesClockwise(s->outerCurveCount, s->outerCurves);
  const double* uv[2] = {us, vs};
  for (int32_t k = 0; k <= last; ++k) {
    CheckEvents();
    const int32_t corners[3] = {first[k], second[k], third[k]};
    if (!Deliver_triangle(&kit, uv, corners, reverseFace, callback, userData)) *error = kTrimmedEvaluationFailed;
  }
  return Attempt::kDone;
}

// The tessellation, trying the loop orientations from (flipOuter, flipInner) on while the kit cannot tessellate.
bool tessel(TrimmedTriangleCallback callback, const TrimmedNURBS* surface, int32_t* error, const double* tolerances,
            void* userData, bool flipOuter, bool flipInner) {
  for (int k = (flipOuter ? 2 : 0) + (flipInner ? 1 : 0); k < 4; ++k) {
    *error = kTrimmedNoError;
    NurbsStacks stacks;
    Attempt result;
    {
      StacksRelease release(&stacks);
      result = Tessellate_in(callback, surface, error, tolerances, userData, kOrientations[k][0], kOrientations[k][1],
                             &stacks);
    }
    switch (result) {
      case Attempt::kGoOn:
      case Attempt::kDone: return true;
      case Attempt::kOutOfMemory:
      case Attempt::kReversalFailed: return false;
      case Attempt::kTessellationFailed: break;
    }
  }
  *error = kTrimmedTriangulationFailed;
  return false;
}

}  // namespace

bool AreCurvesClockwise(int32_t count, const BoundaryCurve* curves) {
  if (count <= 0 || !curves) return true;
  std::vector<Point3Struct> loop;
  for (int32_t c = 0; c < count; ++c)
    for (int32_t i = 0; i < curves[c].controlPointCount; ++i)
      loop.push_back({curves[c].controlPoints[3 * i], curves[c].controlPoints[3 * i + 1], 0.0});
  if (loop.empty()) return true;
  const int64_t n = int64_t(loop.size());
  int64_t lowest = 0;
  for (int64_t k = 1; k < n; ++k)
    if (loop[k].x < loop[lowest].x || (loop[k].x == loop[lowest].x && loop[k].y < loop[lowest].y)) lowest = k;
  const Point3Struct& v = loop[lowest];
  auto distinct = [&](const Point3Struct& p) { return std::fabs(p.x - v.x) > 1e-6 || std::fabs(p.y - v.y) > 1e-6; };
  int64_t previous = lowest, next = lowest;
  for (int64_t step = 1; step < n && !distinct(loop[previous]); ++step) previous = (lowest - step % n + n) % n;
  for (int64_t step = 1; step < n && !distinct(loop[next]); ++step) next = (lowest + step) % n;
  if (!distinct(loop[previous]) || !distinct(loop[next])) return false;  // no direction to judge by
  const Point3Struct &p = loop[previous], &q = loop[next];
  double z = (p.x - v.x) * (q.y - v.y) - (p.y - v.y) * (q.x - v.x);
  return !(z < 0.0);
}

extern "C" {

bool trimmed_nurbs_tesselate_trimmed_nurbs(TrimmedTriangleCallback callback, TrimmedNURBS* surface, int32_t* error,
                                           double tolerance1, double tolerance2, double tolerance3, void* userData) {
  const double tolerances[3] = {tolerance1, tolerance2, tolerance3};
  return tessel(callback, surface, error, tolerances, userData, false, false);
}

bool trimmed_nurbs_create_nurbs_curve(BoundaryCurve* curve, void** handle) {
  if (!handle) return false;
  *handle = nullptr;
  auto* block = static_cast<CurveHandleBlock*>(nlib_malloc(sizeof(CurveHandleBlock)));
  if (!block) return false;
  *block = {};
  N_inurbs(&block->stacks);
  U_inicur(&block->curve);
  bool ok = false;
  if (!CookCurve(curve, &block->curve, &block->stacks, &ok) || !ok) {
    N_enurbs(&block->stacks);
    nlib_free(block);
    return false;
  }
  *handle = block;
  return true;
}

bool trimmed_nurbs_evaluate_nurbs_curve(void** handle, double t, Vector* point) {
  if (!handle || !*handle) return false;
  Point3Struct p;
  if (N_curevn(&static_cast<CurveHandleBlock*>(*handle)->curve, t, &p) > 0) return false;
  *point = {p.x, p.y, p.z};
  return true;
}

bool trimmed_nurbs_destroy_nurbs_curve(void** handle) {
  if (handle && *handle) {
    auto* block = static_cast<CurveHandleBlock*>(*handle);
    N_enurbs(&block->stacks);
    nlib_free(block);
    *handle = nullptr;
  }
  return true;
}

bool nurbs_component_client_init(const ComponentHostTable* table) { return component_client_init_simple(table); }

void nurbs_component_client_shutdown() { component_client_shutdown_simple(); }

int32_t nurbs_component_client_interface_version() { return 1; }

void* nlib_malloc(size_t size) {
  const ComponentHostTable* table = Component_client_table();
  return table && table->allocate ? table->allocate(size) : nullptr;
}

void nlib_free(void* block) {
  const ComponentHostTable* table = Component_client_table();
  if (block && table && table->free) table->free(block);
}

}  // extern "C"
