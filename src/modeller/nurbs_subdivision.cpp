// Adaptive subdivision of a NURBS surface into flat pieces, and their crack-free triangulation.
#include "modeller/nurbs_subdivision.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "host/check_events.h"
#include "modeller/grow_array.h"

double SubdivTolerance = 0.0;
SurfQuad* quads = nullptr;
int32_t numQuads = 0;
int32_t maxQuads = 0;
SPLIT_EDGE* splitEdges = nullptr;
int32_t numSplitEdges = 0;
int32_t maxSplitEdges = 0;
int32_t uv_mapping = 0;
double min_u = 0.0;
double max_u = 0.0;
double min_v = 0.0;
double max_v = 0.0;
SurfTriangleSink DrawTriangle = nullptr;

namespace {

// Sub-triangles nest no deeper than the subdivision; this bounds the recursion on odd input.
constexpr int32_t kMaxFanDepth = 4 * kMaxSubdivisionLevel;

Point3Struct Dehomogenised(const Point4Struct& p) { return {p.x / p.w, p.y / p.w, p.z / p.w}; }

// −1, 0 or 1 comparing x, then y, then z.
int Compare_points(const Point3Struct& a, const Point3Struct& b) {
  if (a.x != b.x) return a.x < b.x ? -1 : (a.x > b.x ? 1 : 0);
  if (a.y != b.y) return a.y < b.y ? -1 : (a.y > b.y ? 1 : 0);
  if (a.z != b.z) return a.z < b.z ? -1 : (a.z > b.z ? 1 : 0);
  return 0;
}

bool Same_point(const Point3Struct& a, const Point3Struct& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Whether a point has a place: a control point of weight 0 or beyond the doubles has none, and such a point
// compares equal to every other, so it may neither key nor enter the split edges.
bool Finite_point(const Point3Struct& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The corner sample at the first or last row and column.
SurfSample& Corner(NurbSurface* n, bool lastRow, bool lastColumn) {
  if (lastRow) return lastColumn ? n->cornerNN : n->cornerN0;
  return lastColumn ? n->corner0N : n->corner00;
}

// Sets a corner's point to its dehomogenised control point and its normal from the net.
void Set_corner_from_net(NurbSurface* n, bool lastRow, bool lastColumn) {
  int32_t row = lastRow ? n->countV - 1 : 0, column = lastColumn ? n->countU - 1 : 0;
  Corner(n, lastRow, lastColumn).point = Dehomogenised(n->controlPoints[row][column]);
  GetNormal(n, row, column);
}

// The projected control point number i of row index (alongU) or column index.
Point3Struct Projected_net_point(const NurbSurface* n, int32_t index, int32_t i, bool alongU) {
  Point3Struct out;
  ScreenProject(alongU ? &n->controlPoints[index][i] : &n->controlPoints[i][index], &out);
  return out;
}

// Gives the four corners their parameters: the piece's domain, or the unit square in mode 2.
void Assign_corner_parameters(NurbSurface* n) {
  double u0 = 0.0, u1 = 1.0, v0 = 0.0, v1 = 1.0;
  if (uv_mapping != 2) {
    u0 = n->knotsU[n->orderU - 1];
    u1 = n->knotsU[n->countU];
    v0 = n->knotsV[n->orderV - 1];
    v1 = n->knotsV[n->countV];
  }
  n->corner00.u = u0, n->corner00.v = v0;
  n->corner0N.u = u1, n->corner0N.v = v0;
  n->cornerN0.u = u0, n->cornerN0.v = v1;
  n->cornerNN.u = u1, n->cornerNN.v = v1;
  Widen_parameter_range(u0, v0);
  Widen_parameter_range(u1, v1);
}

// Appends a flat piece to quads after repairing its degenerate normals.
void Emit_piece(NurbSurface* n) {
  Assign_corner_parameters(n);
  if (n->corner00.normalLength == 0.0 || n->cornerNN.normalLength == 0.0 || n->cornerN0.normalLength == 0.0)
    FixNormals(&n->corner00, &n->cornerNN, &n->cornerN0);
  if (n->corner0N.normalLength == 0.0) FixNormals(&n->corner00, &n->corner0N, &n->cornerNN);
  if (numQuads == maxQuads) Resize_array(&quads, &maxQuads, Grown_capacity(numQuads));
  quads[numQuads++] = {{n->corner00, n->cornerN0, n->corner0N, n->cornerNN}};
}

// Computes the four edge flags that are still false.
void Update_edge_flags(NurbSurface* n, double tolerance) {
  if (!n->column0Straight) n->column0Straight = IsCurveStraight(n, tolerance, 0, false);
  if (!n->columnNStraight) n->columnNStraight = IsCurveStraight(n, tolerance, n->countU - 1, false);
  if (!n->row0Straight) n->row0Straight = IsCurveStraight(n, tolerance, 0, true);
  if (!n->rowNStraight) n->rowNStraight = IsCurveStraight(n, tolerance, n->countV - 1, true);
}

// A flatness flag: true once both boundary lines are straight and, when first set, every interior line too.
bool Flat_along(const NurbSurface* n, double tolerance, bool flat, bool firstStraight, bool lastStraight,
                bool alongU) {
  if (!(firstStraight && lastStraight)) return flat;
  if (flat) return true;
  int32_t lines = alongU ? n->countV : n->countU;
  for (int32_t i = 1; i < lines - 1; ++i)
    if (!IsCurveStraight(n, tolerance, i, alongU)) return false;
  return true;
}

// Whether the four projected corners lie within tolerance of one plane.
bool Corners_are_planar(const NurbSurface* n, double tolerance) {
  const int32_t lastRow = n->countV - 1, lastColumn = n->countU - 1;
  Point3Struct p[4];  // P00, PN0, PNN, P0N
  ScreenProject(&n->controlPoints[0][0], &p[0]);
  ScreenProject(&n->controlPoints[lastRow][0], &p[1]);
  ScreenProject(&n->controlPoints[lastRow][lastColumn], &p[2]);
  ScreenProject(&n->controlPoints[0][lastColumn], &p[3]);
  static const int kEdgeEnds[4][2] = {{3, 1}, {2, 0}, {1, 3}, {0, 2}};  // (a, b) neighbours of each corner
  int chosen = 0;
  double best = -1.0;
  Point3Struct normal = {};
  for (int k = 0; k < 4; ++k) {
    Point3Struct a, b;
    V3Sub(&p[kEdgeEnds[k][0]], &p[k], &a);
    V3Sub(&p[kEdgeEnds[k][1]], &p[k], &b);
    double measure = std::min(V3Length(&a), V3Length(&b));
    if (measure > best) {
      best = measure;
      chosen = k;
      V3Normalize(V3Cross(&b, &a, &normal));
    }
  }
  return std::fabs(V3Dot(&normal, &p[(chosen + 2) % 4]) - V3Dot(&normal, &p[chosen])) <= tolerance;
}

// The tolerance that stands for one not above 0 (or NaN), which no curved piece can meet: 0.1 % of the
// projected net's largest extent (at least 1e-7), finer than a picture of the whole surface shows.
double Least_tolerance(const NurbSurface* n) {
  Point3Struct low, high;
  ScreenProject(&n->controlPoints[0][0], &low);
  high = low;
  for (int32_t row = 0; row < n->countV; ++row) {
    for (int32_t column = 0; column < n->countU; ++column) {
      Point3Struct p;
      ScreenProject(&n->controlPoints[row][column], &p);
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
  }
  const double extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
  return std::max(1e-3 * extent, 1e-7);
}

double*& Knots(NurbSurface* n, bool inU) { return inU ? n->knotsU : n->knotsV; }
int32_t& Count(NurbSurface* n, bool inU) { return inU ? n->countU : n->countV; }
int32_t Order(const NurbSurface* n, bool inU) { return inU ? n->orderU : n->orderV; }

// One half of the refined surface: offset and count of its control points in the split direction.
NurbSurface Make_half(const NurbSurface* parent, NurbSurface* refined, bool inU, int32_t offset, int32_t count) {
  NurbSurface half = *parent;
  Count(&half, inU) = count;
  AllocNurb(&half, nullptr, nullptr);
  const int32_t order = Order(parent, inU), otherOrder = Order(parent, !inU);
  std::memcpy(Knots(&half, inU), Knots(refined, inU) + offset, sizeof(double) * size_t(count + order));
  std::memcpy(Knots(&half, !inU), Knots(refined, !inU), sizeof(double) * size_t(Count(&half, !inU) + otherOrder));
  const int32_t rowOffset = inU ? 0 : offset, columnOffset = inU ? offset : 0;
  for (int32_t row = 0; row < half.countV; ++row)
    std::memcpy(half.controlPoints[row], refined->controlPoints[row + rowOffset] + columnOffset,
                sizeof(Point4Struct) * size_t(half.countU));
  return half;
}

// Whether the first and the last `order` knots of a direction are equal: then the net's corners lie on the
// surface, as the corner samples assume.
bool Is_clamped(NurbSurface* n, bool inU) {
  const double* knots = Knots(n, inU);
  const int32_t order = Order(n, inU), count = Count(n, inU);
  return knots[0] == knots[order - 1] && knots[count] == knots[count + order - 1];
}

// The knot vector with each end of the domain repeated `order` times: knots are added, none removed. Returns
// the new count of control points.
int32_t Clamping_knots(const double* knots, int32_t count, int32_t order, double** newKnots) {
  const double low = knots[order - 1], high = knots[count];
  const int32_t end = count + order;
  const int32_t addLow = std::max(order - int32_t(std::count(knots, knots + end, low)), 0);
  const int32_t addHigh = std::max(order - int32_t(std::count(knots, knots + end, high)), 0);
  *newKnots = static_cast<double*>(OVCalloc(size_t(end + addLow + addHigh), sizeof(double)));
  Check_allocation(*newKnots, __FILE__, __LINE__);
  const int32_t lowEnd = int32_t(std::upper_bound(knots, knots + end, low) - knots);
  const int32_t highEnd = int32_t(std::upper_bound(knots, knots + end, high) - knots);
  double* out = std::copy(knots, knots + lowEnd, *newKnots);
  out = std::fill_n(out, addLow, low);
  out = std::copy(knots + lowEnd, knots + highEnd, out);
  out = std::fill_n(out, addHigh, high);
  std::copy(knots + highEnd, knots + end, out);
  return count + addLow + addHigh;
}

// A copy of n clamped in the direction inU, with the same surface over the domain: the knot vector from
// Clamping_knots, and only the control points whose knots reach into the domain.
NurbSurface Clamped_copy(NurbSurface* n, bool inU) {
  const int32_t order = Order(n, inU);
  double* newKnots = nullptr;
  NurbSurface refined = *n;
  Count(&refined, inU) = Clamping_knots(Knots(n, inU), Count(n, inU), order, &newKnots);
  AllocNurb(&refined, inU ? newKnots : nullptr, inU ? nullptr : newKnots);
  std::memcpy(Knots(&refined, !inU), Knots(n, !inU), sizeof(double) * size_t(Count(n, !inU) + Order(n, !inU)));
  RefineSurface(n, &refined, inU);
  const double low = Knots(n, inU)[order - 1], high = Knots(n, inU)[Count(n, inU)];
  const double* knots = Knots(&refined, inU);
  const int32_t end = Count(&refined, inU) + order;
  const int32_t first = int32_t(std::upper_bound(knots, knots + end, low) - knots) - order;
  const int32_t highStart = int32_t(std::lower_bound(knots, knots + end, high) - knots);
  NurbSurface clamped = Make_half(n, &refined, inU, first, highStart - first);
  FreeNurb(&refined);
  return clamped;
}

// Shares the new seam corners of the two halves and records split straight edges of the parent.
void Join_halves(NurbSurface* n, NurbSurface* first, NurbSurface* second, bool inU) {
  Set_corner_from_net(first, true, true);
  Assign_corner_parameters(n);
  (inU ? first->columnNStraight : first->rowNStraight) = false;
  Set_corner_from_net(first, !inU, inU);
  SurfSample& seamStart = Corner(first, !inU, inU);
  SurfSample& secondSeamEnd = Corner(second, inU, !inU);
  GetNormal(second, 0, 0);
  GetNormal(second, inU ? second->countV - 1 : 0, inU ? 0 : second->countU - 1);
  if (inU ? n->row0Straight : n->column0Straight) ProjectToLine(&n->corner00, &Corner(n, !inU, inU), &seamStart);
  if (inU ? n->rowNStraight : n->columnNStraight) ProjectToLine(&Corner(n, inU, !inU), &n->cornerNN, &first->cornerNN);
  (inU ? second->column0Straight : second->row0Straight) = false;
  second->corner00.point = seamStart.point;
  secondSeamEnd.point = first->cornerNN.point;
}

// Splits n in the direction inU and subdivides both halves; a split that would leave a half without a
// proper domain emits n as it is.
void Split(NurbSurface* n, double tolerance, bool inU, int32_t level) {
  CheckEvents();
  const int32_t order = Order(n, inU);
  double* newKnots = nullptr;
  int32_t s = 0;
  int32_t refinedCount = Count(n, inU) + SplitKV(Knots(n, inU), &newKnots, &s, Count(n, inU) - 1, order);
  if (Knot_vector_fault(order, s + 1, newKnots) ||
      Knot_vector_fault(order, refinedCount - (s + 1), newKnots + s + 1)) {
    OVFree(newKnots);
    Emit_piece(n);
    return;
  }
  NurbSurface refined = *n;
  Count(&refined, inU) = refinedCount;
  AllocNurb(&refined, inU ? newKnots : nullptr, inU ? nullptr : newKnots);
  std::memcpy(Knots(&refined, !inU), Knots(n, !inU), sizeof(double) * size_t(Count(n, !inU) + Order(n, !inU)));
  RefineSurface(n, &refined, inU);
  NurbSurface first = Make_half(n, &refined, inU, 0, s + 1);
  NurbSurface second = Make_half(n, &refined, inU, s + 1, refinedCount - (s + 1));
  Join_halves(n, &first, &second, inU);
  FreeNurb(&refined);
  DoSubdivision(&first, tolerance, inU, level + 1);
  DoSubdivision(&second, tolerance, inU, level + 1);
  FreeNurb(&first);
  FreeNurb(&second);
}

// The recorded split edge between a and b, or null.
const SPLIT_EDGE* Find_split_edge(const SurfSample& a, const SurfSample& b) {
  if (!Finite_point(a.point) || !Finite_point(b.point)) return nullptr;
  SPLIT_EDGE key;
  MakeSplitEdge(&key, &a, &b);
  int32_t lo = 0, hi = numSplitEdges - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int order = compareSplitEdges(&key, &splitEdges[mid]);
    if (order == 0) return &splitEdges[mid];
    if (order < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

void Sub_triangle(const SurfSample& a, const SurfSample& b, const SurfSample& c, int32_t depth) {
  if (Same_point(a.point, b.point) || Same_point(b.point, c.point) || Same_point(a.point, c.point)) return;
  const SPLIT_EDGE* edge = depth < kMaxFanDepth ? Find_split_edge(a, b) : nullptr;
  if (edge) {
    Sub_triangle(a, edge->middle, c, depth + 1);
    Sub_triangle(edge->middle, b, c, depth + 1);
    return;
  }
  edge = depth < kMaxFanDepth ? Find_split_edge(b, c) : nullptr;
  if (edge) {
    Sub_triangle(a, b, edge->middle, depth + 1);
    Sub_triangle(a, edge->middle, c, depth + 1);
    return;
  }
  DrawTriangle(a, b, c);
}

// Fans a quad around the middle of its first recorded split edge; false when none of its edges was split.
bool Fan_quad(const SurfQuad& quad) {
  static const int kEdges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  static const int kFans[4][3][3] = {{{4, 0, 2}, {4, 2, 3}, {3, 1, 4}},
                                     {{4, 2, 3}, {4, 3, 1}, {1, 0, 4}},
                                     {{4, 1, 0}, {4, 0, 2}, {2, 3, 4}},
                                     {{4, 3, 1}, {4, 1, 0}, {0, 2, 4}}};
  for (int e = 0; e < 4; ++e) {
    const SurfSample& a = quad.corners[kEdges[e][0]];
    const SurfSample& b = quad.corners[kEdges[e][1]];
    const SPLIT_EDGE* edge = Find_split_edge(a, b);
    if (!edge) continue;
    SurfSample samples[5] = {quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3], edge->middle};
    samples[4].u = (a.u + b.u) / 2;
    samples[4].v = (a.v + b.v) / 2;
    for (const auto& fan : kFans[e]) TriangulateQuadSubTriangle(samples[fan[0]], samples[fan[1]], samples[fan[2]]);
    return true;
  }
  return false;
}

// Cuts a quad along its shorter diagonal (q0–q3 unless more than one per cent longer in squared length).
void Cut_quad(const SurfQuad& quad) {
  const SurfSample &q0 = quad.corners[0], &q1 = quad.corners[1], &q2 = quad.corners[2], &q3 = quad.corners[3];
  Point3Struct d12, d03;
  V3Sub(&q1.point, &q2.point, &d12);
  V3Sub(&q3.point, &q0.point, &d03);
  if (1.01 * V3SquaredLength(&d12) > V3SquaredLength(&d03)) {
    DrawTriangle(q0, q2, q3);
    DrawTriangle(q3, q1, q0);
  } else {
    DrawTriangle(q1, q0, q2);
    DrawTriangle(q2, q3, q1);
  }
}

}  // namespace

void Init_nurbs_subdivision() {
  CleanupNURBSGlobals();
  SubdivTolerance = 0.0;
  uv_mapping = 0;
  min_u = max_u = min_v = max_v = 0.0;
  DrawTriangle = nullptr;
}

void Widen_parameter_range(double u, double v) {
  min_u = std::min(min_u, u);
  max_u = std::max(max_u, u);
  min_v = std::min(min_v, v);
  max_v = std::max(max_v, v);
}

void DrawSubdivision(NurbSurface* surface) {
  assert(!Knot_vector_fault(surface->orderU, surface->countU, surface->knotsU));
  assert(!Knot_vector_fault(surface->orderV, surface->countV, surface->knotsV));
  assert(DrawTriangle);
  // Unclamped knots are clamped first (clamped ones keep the surface as it is), so that the corners taken
  // from the net lie on the surface.
  NurbSurface clamped = *surface;
  bool owned = false;
  for (bool inU : {true, false}) {
    if (Is_clamped(&clamped, inU)) continue;
    NurbSurface next = Clamped_copy(&clamped, inU);
    if (owned) FreeNurb(&clamped);
    clamped = next;
    owned = true;
  }
  clamped.row0Straight = clamped.rowNStraight = false;
  clamped.column0Straight = clamped.columnNStraight = false;
  clamped.flatInU = clamped.flatInV = false;
  Set_corner_from_net(&clamped, false, false);
  Set_corner_from_net(&clamped, false, true);
  Set_corner_from_net(&clamped, true, false);
  Set_corner_from_net(&clamped, true, true);
  DoSubdivision(&clamped, SubdivTolerance > 0.0 ? SubdivTolerance : Least_tolerance(&clamped), true, 0);
  if (owned)
    FreeNurb(&clamped);
  else
    *surface = clamped;  // the caller sees the corners and flags as before
  TriangulateQuads();
  CleanupNURBSGlobals();
}

void DoSubdivision(NurbSurface* n, double tolerance, bool inU, int32_t level) {
  CheckEvents();
  Update_edge_flags(n, tolerance);
  n->flatInU = Flat_along(n, tolerance, n->flatInU, n->row0Straight, n->rowNStraight, true);
  n->flatInV = Flat_along(n, tolerance, n->flatInV, n->column0Straight, n->columnNStraight, false);
  if ((n->flatInU && n->flatInV && Corners_are_planar(n, tolerance)) || level >= kMaxSubdivisionLevel) {
    Emit_piece(n);
    return;
  }
  bool splitInU = !inU;
  if (n->flatInV && !n->flatInU) splitInU = true;
  if (n->flatInU && !n->flatInV) splitInU = false;
  Split(n, tolerance, splitInU, level);
}

bool IsCurveStraight(const NurbSurface* n, double tolerance, int32_t index, bool alongU) {
  const int32_t last = (alongU ? n->countU : n->countV) - 1;
  if (last <= 1) return true;
  Point3Struct e0 = Projected_net_point(n, index, 0, alongU), line = {};
  for (int32_t i = last; i >= 1; --i) {
    Point3Struct p = Projected_net_point(n, index, i, alongU);
    V3Sub(&p, &e0, &line);
    if (V3Length(&line) >= 1e-7) break;
  }
  if (V3Length(&line) <= 1e-7) return true;
  V3Normalize(&line);
  for (int32_t i = 1; i <= last; ++i) {
    Point3Struct p = Projected_net_point(n, index, i, alongU), offset, cross;
    V3Sub(&p, &e0, &offset);
    if (V3Length(V3Cross(&offset, &line, &cross)) > tolerance) return false;
  }
  return true;
}

void ScreenProject(const Point4Struct* point, Point3Struct* out) {
  *out = {point->x / point->w * 100.0 + 200.0, point->y / point->w * 100.0 + 200.0,
          point->z / point->w * 100.0 + 200.0};
}

void GetNormal(NurbSurface* n, int32_t row, int32_t column) {
  const int32_t lastRow = n->countV - 1, lastColumn = n->countU - 1;
  SurfSample& corner = Corner(n, row == lastRow, column == lastColumn);
  Point3Struct p = Dehomogenised(n->controlPoints[row][column]);
  Point3Struct uNeighbour = Dehomogenised(n->controlPoints[row][column == 0 ? 1 : column - 1]);
  Point3Struct vNeighbour = Dehomogenised(n->controlPoints[row == 0 ? 1 : row - 1][column]);
  Point3Struct du, dv;
  V3Sub(&uNeighbour, &p, &du);
  V3Sub(&vNeighbour, &p, &dv);
  bool sameTurn = (row == 0) == (column == 0);  // corner00 and cornerNN
  if (sameTurn)
    V3Cross(&du, &dv, &corner.normal);
  else
    V3Cross(&dv, &du, &corner.normal);
  corner.normalLength = V3Length(&corner.normal);
  if (corner.normalLength >= 1e-7) {
    corner.normal = {corner.normal.x / corner.normalLength, corner.normal.y / corner.normalLength,
                     corner.normal.z / corner.normalLength};
  } else {
    corner.normalLength = 0.0;
  }
}

void FixNormals(SurfSample* a, SurfSample* b, SurfSample* c) {
  SurfSample* samples[3] = {a, b, c};
  for (SurfSample* source : samples) {
    if (!(source->normalLength > 0.0)) continue;
    for (SurfSample* other : samples)
      if (other->normalLength == 0.0) other->normal = source->normal;
    return;
  }
  Point3Struct newell = {};
  for (int i = 0; i < 3; ++i) {
    const Point3Struct& p = samples[i]->point;
    const Point3Struct& q = samples[(i + 1) % 3]->point;
    newell.x += (p.y - q.y) * (p.z + q.z);
    newell.y += (p.z - q.z) * (p.x + q.x);
    newell.z += (p.x - q.x) * (p.y + q.y);
  }
  double length = V3Length(&newell);
  if (length == 0.0) return;
  for (SurfSample* sample : samples) {
    sample->normal = {newell.x / length, newell.y / length, newell.z / length};
    sample->normalLength = length;
  }
}

int32_t SplitKV(const double* knots, double** newKnots, int32_t* splitIndex, int32_t last, int32_t order) {
  const int32_t end = last + order;
  int32_t mid = end / 2;
  double value = knots[mid];
  int32_t same = 1;
  for (int32_t i = mid + 1; i < end && knots[i] == value; ++i) ++same;
  int32_t start = mid, i = mid - 1;
  for (; i > 0 && knots[i] == value; --i) {
    ++same;
    start = i;
  }
  if (i <= 0) {  // no usable middle knot: make one inside the domain
    const double low = knots[order - 1], high = knots[last + 1];
    value = (knots[0] + knots[end]) / 2;
    if (!(low < value && value < high)) value = (low + high) / 2;
    start = end / 2;
    while (start + 1 < end && knots[start + 1] < value) ++start;
    while (start > 0 && knots[start] > value) --start;
    same = 0;
  }
  const int32_t added = std::max(order - same, 0);
  *newKnots = static_cast<double*>(OVCalloc(size_t(end + added + 1), sizeof(double)));
  Check_allocation(*newKnots, __FILE__, __LINE__);
  std::memcpy(*newKnots, knots, sizeof(double) * size_t(start + 1));
  for (int32_t k = 0; k < added; ++k) (*newKnots)[start + 1 + k] = value;
  std::memcpy(*newKnots + start + 1 + added, knots + start + 1, sizeof(double) * size_t(end - start));
  *splitIndex = same > 0 ? start - 1 : start;
  return added;
}

void ProjectToLine(const SurfSample* first, const SurfSample* second, SurfSample* middle) {
  Point3Struct line, offset;
  V3Sub(&second->point, &first->point, &line);
  V3Sub(&middle->point, &first->point, &offset);
  double lengthSquared = V3SquaredLength(&line);
  double t = lengthSquared == 0.0 ? 0.0 : V3Dot(&line, &offset) / lengthSquared;
  middle->point = {first->point.x + t * line.x, first->point.y + t * line.y, first->point.z + t * line.z};
  middle->u = (first->u + second->u) / 2;
  middle->v = (first->v + second->v) / 2;
  if (Same_point(first->point, second->point)) return;
  if (!Finite_point(first->point) || !Finite_point(second->point) || !Finite_point(middle->point)) return;
  if (numSplitEdges == maxSplitEdges) Resize_array(&splitEdges, &maxSplitEdges, Grown_capacity(numSplitEdges));
  SPLIT_EDGE& edge = splitEdges[numSplitEdges++];
  MakeSplitEdge(&edge, first, second);
  edge.middle = *middle;
}

void MakeSplitEdge(SPLIT_EDGE* edge, const SurfSample* a, const SurfSample* b) {
  bool bGreater = Compare_points(b->point, a->point) > 0;
  edge->greater = bGreater ? *b : *a;
  edge->lesser = bGreater ? *a : *b;
}

int compareSplitEdges(const SPLIT_EDGE* e1, const SPLIT_EDGE* e2) {
  int order = Compare_points(e1->greater.point, e2->greater.point);
  return order != 0 ? order : Compare_points(e1->lesser.point, e2->lesser.point);
}

void TriangulateQuads() {
  CheckEvents();
  std::stable_sort(splitEdges, splitEdges + numSplitEdges,
                   [](const SPLIT_EDGE& a, const SPLIT_EDGE& b) { return compareSplitEdges(&a, &b) < 0; });
  for (int32_t q = 0; q < numQuads; ++q) {
    CheckEvents();
    if (!Fan_quad(quads[q])) Cut_quad(quads[q]);
  }
}

void TriangulateQuadSubTriangle(const SurfSample& a, const SurfSample& b, const SurfSample& c) {
  Sub_triangle(a, b, c, 0);
}

void CleanupNURBSGlobals() {
  OVFree(quads);
  OVFree(splitEdges);
  quads = nullptr;
  splitEdges = nullptr;
  numQuads = maxQuads = 0;
  numSplitEdges = maxSplitEdges = 0;
}
