// CMesh: a triangle soup rounded to significant digits and welded into numbered vertices, edges and triangles.
#include "modeller/cmesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/check_events.h"
#include "modeller/grow_array.h"

namespace {

// Sorting calls CheckEvents once per this many comparisons.
constexpr int32_t kComparisonsPerEventCheck = 1024;

// |p − q| < t·(1 + max(|p|, |q|)).
bool Scalar_equal(double p, double q, double tolerance) {
  return std::fabs(p - q) < tolerance * (1.0 + std::max(std::fabs(p), std::fabs(q)));
}

bool Triple_equal(const double* a, const double* b, double tolerance) {
  return Scalar_equal(a[0], b[0], tolerance) && Scalar_equal(a[1], b[1], tolerance) &&
         Scalar_equal(a[2], b[2], tolerance);
}

// −1, 0 or 1 over count doubles; a NaN compares as neither less nor greater.
int Compare_doubles(const double* a, const double* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

// The unit vector from a to b (zero when they coincide).
void Unit_direction(const double* a, const double* b, double* out) {
  double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) out[k] = length > 0.0 ? d[k] / length : 0.0;
}

// A copy of p with all nine doubles rounded to step and index 0.
_POINT Rounded(const CMesh& mesh, const _POINT& p, double step) {
  _POINT out = p;
  for (int k = 0; k < 3; ++k) {
    out.position[k] = mesh.RestrictPrecision(p.position[k], step);
    out.texture[k] = mesh.RestrictPrecision(p.texture[k], step);
    out.normal[k] = mesh.RestrictPrecision(p.normal[k], step);
  }
  out.index = 0;
  return out;
}

const double kOrigin[3] = {0.0, 0.0, 0.0};

// The three corners rounded to the mesh's digits, rotated so that the greatest position comes first (keeping the
// cyclic order); false when two of them are equal within half the precision.
bool Rounded_corners(const CMesh& mesh, const _POINT& a, const _POINT& b, const _POINT& c, _POINT* corners) {
  const double step = mesh.precision;
  const _POINT rounded[3] = {Rounded(mesh, a, step), Rounded(mesh, b, step), Rounded(mesh, c, step)};
  for (int k = 0; k < 3; ++k)
    if (mesh.PointEqual(rounded[k], rounded[(k + 1) % 3], step / 2)) return false;
  int greatest = 0;
  for (int k = 1; k < 3; ++k)
    if (Compare_doubles(rounded[k].position, rounded[greatest].position, 3) > 0) greatest = k;
  for (int k = 0; k < 3; ++k) corners[k] = rounded[(greatest + k) % 3];
  return true;
}

// The unit directions from the first corner to the second (e1) and to the third (e2).
struct CornerDirections {
  double e1[3];
  double e2[3];
};

CornerDirections Directions(const _POINT* corners) {
  CornerDirections d;
  Unit_direction(corners[0].position, corners[1].position, d.e1);
  Unit_direction(corners[0].position, corners[2].position, d.e2);
  return d;
}

// Whether the corners are (nearly) collinear: their directions from the first are (anti)parallel.
bool Collinear(const CornerDirections& d) {
  double dot = d.e1[0] * d.e2[0] + d.e1[1] * d.e2[1] + d.e1[2] * d.e2[2];
  return dot > 0.999999 || dot < -0.999999;
}

// Whether the winding (second − first) × (third − first) points against n: n · (e2 × e1) > 0.
bool Winds_against(const CornerDirections& d, const double* n) {
  const double *e1 = d.e1, *e2 = d.e2;
  double cross[3] = {e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2], e2[0] * e1[1] - e2[1] * e1[0]};
  return n[0] * cross[0] + n[1] * cross[1] + n[2] * cross[2] > 0.0;
}

// Whether two sorted neighbours are the same triangle at half the mesh's precision.
bool Duplicate_raw_triangles(const CMesh& mesh, const _RAWTRIANGLE& a, const _RAWTRIANGLE& b) {
  for (int k = 0; k < 3; ++k) {
    _POINT p = a.corners[k], q = b.corners[k];
    for (int c = 0; c < 3; ++c) {
      p.position[c] = mesh.RestrictPrecision(p.position[c], mesh.precision / 2);
      q.position[c] = mesh.RestrictPrecision(q.position[c], mesh.precision / 2);
    }
    if (!mesh.PointEqual(p, q, mesh.precision / 4)) return false;
  }
  return true;
}

// Removes every sorted raw triangle that equals its successor.
void Remove_duplicate_raw_triangles(CMesh* mesh) {
  int32_t kept = 0;
  for (int32_t i = 0; i < mesh->rawCount; ++i) {
    CheckEvents();
    if (i + 1 < mesh->rawCount && Duplicate_raw_triangles(*mesh, mesh->rawTriangles[i], mesh->rawTriangles[i + 1]))
      continue;
    mesh->rawTriangles[kept++] = mesh->rawTriangles[i];
  }
  mesh->rawCount = kept;
}

// Edge slots of a welded triangle with corner indices A (c1), B (c2) and C (c0).
enum WeldEdge { kEdgeCA = 0, kEdgeAB = 1, kEdgeBC = 2 };

// The order in which the three edges are added, which fixes their numbering, by the order of A, B and C.
const WeldEdge* Edge_insertion_order(int32_t a, int32_t b, int32_t c) {
  static const WeldEdge kOrders[6][3] = {
      {kEdgeAB, kEdgeCA, kEdgeBC},  // A < B < C
      {kEdgeAB, kEdgeBC, kEdgeCA},  // B < A < C
      {kEdgeCA, kEdgeAB, kEdgeBC},  // A < C < B
      {kEdgeBC, kEdgeAB, kEdgeCA},  // B < C < A
      {kEdgeBC, kEdgeCA, kEdgeAB},  // C < B < A
      {kEdgeBC, kEdgeCA, kEdgeAB},  // C < A < B
  };
  if (a < b && b < c) return kOrders[0];
  if (b < a && a < c) return kOrders[1];
  if (a < c && c < b) return kOrders[2];
  if (b < c && c < a) return kOrders[3];
  if (c < b && b < a) return kOrders[4];
  return kOrders[5];
}

// Adds the vertices, edges and triangle of one raw triangle.
void Weld_raw_triangle(CMesh* mesh, const _RAWTRIANGLE& raw) {
  const _POINT &c0 = raw.corners[0], &c1 = raw.corners[1], &c2 = raw.corners[2];
  int32_t a, b;
  if (mesh->PointCompare(c2, c1) < 0) {
    b = mesh->AddPointToMesh(c2);
    a = mesh->AddPointToMesh(c1);
  } else {
    a = mesh->AddPointToMesh(c1);
    b = mesh->AddPointToMesh(c2);
  }
  int32_t c = mesh->AddPointToMesh(c0);
  if (a == b || b == c || a == c) return;
  const int32_t ends[3][2] = {{c, a}, {a, b}, {b, c}};  // CA, AB, BC
  int32_t numbers[3];
  const WeldEdge* order = Edge_insertion_order(a, b, c);
  for (int k = 0; k < 3; ++k) numbers[order[k]] = mesh->AddEdgeToMesh(ends[order[k]][0], ends[order[k]][1]);
  if (numbers[0] == numbers[1] || numbers[1] == numbers[2] || numbers[0] == numbers[2]) return;
  int first = c > a && c > b ? kEdgeCA : (a > b ? kEdgeAB : kEdgeBC);
  mesh->AddTriangleToMesh(numbers[first], numbers[(first + 1) % 3], numbers[(first + 2) % 3]);
}

void Print_bool_line(FILE* file, const char* prefix, const char* name, bool value) {
  std::fprintf(file, "%s%s is %s;\n", prefix, name, value ? "true" : "false");
}

// The "textures = [" or "normals = [" block: one triple per vertex.
void Dump_vertex_triples(const CMesh& mesh, FILE* file, const char* prefix, const char* name, bool textures) {
  std::fprintf(file, "%s%s = [\n", prefix, name);
  for (int32_t k = 0; k < mesh.pointCount; ++k) {
    const double* v = textures ? mesh.points[k].texture : mesh.points[k].normal;
    std::fprintf(file, "%s< %g %g %g > // %d\n", prefix, v[0], v[1], v[2], k + 1);
  }
  std::fprintf(file, "%s];\n", prefix);
}

// The index of a point among points[begin, end), which agree exactly in the coordinates before `axis` and are
// sorted by it, that equals p within tolerance; 0 when there is none. Walks the runs of equal values of the
// coordinate whose values lie within tolerance of p's, and each run by the next coordinate.
int32_t Tolerant_match(const CMesh& mesh, const _POINT& p, double tolerance, int32_t begin, int32_t end, int axis) {
  if (axis == 3) {
    for (int32_t i = begin; i < end; ++i)
      if (mesh.PointEqualAttributes(p, mesh.points[i], tolerance)) return mesh.points[i].index;
    return 0;
  }
  const double v = p.position[axis];
  // |v − q| < t·(1 + max(|v|, |q|)) implies |v − q| < t·(1 + |v|) / (1 − t).
  const double reach = tolerance * (1.0 + std::fabs(v)) / (1.0 - tolerance) * (1.0 + 1e-9);
  if (!(reach < 1e300)) return 0;
  const _POINT* first = mesh.points + begin;
  const _POINT* last = mesh.points + end;
  const _POINT* run = std::partition_point(first, last, [&](const _POINT& q) { return q.position[axis] <= v - reach; });
  while (run < last && run->position[axis] < v + reach) {
    const double value = run->position[axis];
    const _POINT* run_end = std::partition_point(run, last, [&](const _POINT& q) { return q.position[axis] <= value; });
    if (run_end <= run) run_end = run + 1;  // a NaN coordinate: a run of its own
    int32_t found = Tolerant_match(mesh, p, tolerance, int32_t(run - mesh.points), int32_t(run_end - mesh.points),
                                   axis + 1);
    if (found) return found;
    run = run_end;
  }
  return 0;
}

}  // namespace

CMesh::CMesh(int32_t significantDigits, bool ignoreTextures, bool ignoreNormals, bool smoothing, bool mending)
    : precision(std::pow(10.0, 1.0 - significantDigits)),
      ignoreTextures(ignoreTextures),
      ignoreNormals(ignoreNormals),
      smoothing(smoothing),
      mending(mending) {}

CMesh::~CMesh() {
  OVFree(points);
  OVFree(edges);
  OVFree(triangles);
  OVFree(rawTriangles);
}

void CMesh::AddTriangle(const _POINT& a, const _POINT& b, const _POINT& c, const _POINT& reference) {
  CheckEvents();
  _POINT corners[3];
  if (!Rounded_corners(*this, a, b, c, corners)) return;
  if (rawCount == rawCapacity) Resize_array(&rawTriangles, &rawCapacity, Grown_capacity(rawCount));
  const CornerDirections directions = Directions(corners);
  if (Collinear(directions)) return;
  double n[3];
  Unit_direction(kOrigin, reference.position, n);
  if (Winds_against(directions, n)) std::swap(corners[1], corners[2]);
  _RAWTRIANGLE& raw = rawTriangles[rawCount];
  std::copy(corners, corners + 3, raw.corners);
  raw.index = rawCount++;
}

void CMesh::CookMesh() {
  SortRawTriangles();
  Remove_duplicate_raw_triangles(this);
  for (int32_t i = 0; i < rawCount; ++i) {
    CheckEvents();
    Weld_raw_triangle(this, rawTriangles[i]);
  }
  SortPointsByIndex();
  SortEdgesByIndex();
}

double CMesh::RestrictPrecision(double value, double step) const {
  if (value == 0.0 || !std::isfinite(value)) return value;
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value)))) * step;  // the last kept place
  // A unit of 10^−k is held as its integer inverse, so that the digits come out as exact as a double allows.
  double inverse = 1.0 / unit;
  const bool decimal = unit < 1.0 && std::fabs(inverse - std::round(inverse)) <= 1e-12 * inverse;
  if (decimal) inverse = std::round(inverse);
  double quotient = decimal ? value * inverse : value / unit;
  // Past 2^53 a double holds no fraction to cut: the value already has fewer digits than asked for.
  if (!(std::fabs(quotient) < 9007199254740992.0)) return value;
  // A quotient a rounding error short of a whole number is that number, not the one below.
  if (std::fabs(quotient - std::round(quotient)) <= 4 * DBL_EPSILON * std::fabs(quotient))
    quotient = std::round(quotient);
  return decimal ? std::trunc(quotient) / inverse : std::trunc(quotient) * unit;
}

bool CMesh::PointEqual(const _POINT& a, const _POINT& b, double tolerance) const {
  return Triple_equal(a.position, b.position, tolerance);
}

bool CMesh::PointEqualAttributes(const _POINT& a, const _POINT& b, double tolerance) const {
  if (!Triple_equal(a.position, b.position, tolerance)) return false;
  if (!ignoreTextures && !Triple_equal(a.texture, b.texture, tolerance)) return false;
  return ignoreNormals || Triple_equal(a.normal, b.normal, tolerance);
}

int CMesh::PointCompare(const _POINT& a, const _POINT& b) const {
  int order = Compare_doubles(a.position, b.position, 3);
  if (order == 0) order = Compare_doubles(a.texture, b.texture, 3);
  return order != 0 ? order : Compare_doubles(a.normal, b.normal, 3);
}

int CMesh::CompareRawTriangles(const _RAWTRIANGLE& a, const _RAWTRIANGLE& b) const {
  for (int k = 0; k < 3; ++k) {
    int order = PointCompare(a.corners[k], b.corners[k]);
    if (order != 0) return order;
  }
  return 0;
}

int32_t CMesh::AddPointToMesh(const _POINT& p) {
  CheckEvents();
  if (pointCount == pointCapacity) Resize_array(&points, &pointCapacity, Grown_capacity(pointCount));
  int32_t lo = 0, hi = pointCount - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (PointEqualAttributes(p, points[mid], precision / 2)) return points[mid].index;
    int order = PointCompare(p, points[mid]);
    if (order == 0) return points[mid].index;
    if (order > 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // The search visits only some of the points within tolerance: sorted order can put points that differ
  // exactly, but not beyond the tolerance, between them (coordinates truncated on either side of a digit,
  // or near zero).
  if (int32_t index = Tolerant_match(*this, p, precision / 2, 0, pointCount, 0)) return index;
  std::memmove(static_cast<void*>(points + lo + 1), points + lo, sizeof(_POINT) * size_t(pointCount - lo));
  points[lo] = p;
  points[lo].index = ++pointCount;
  return pointCount;
}

int32_t CMesh::AddEdgeToMesh(int32_t from, int32_t to) {
  CheckEvents();
  if (edgeCount == edgeCapacity) Resize_array(&edges, &edgeCapacity, int64_t(edgeCapacity) + 64);
  const int32_t high = std::max(from, to), low = std::min(from, to), sign = from < to ? -1 : 1;
  int32_t lo = 0, hi = edgeCount - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    const _EDGE& edge = edges[mid];
    if (edge.high == high && edge.low == low) return sign * edge.number;
    if (edge.high < high || (edge.high == high && edge.low < low))
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  std::memmove(static_cast<void*>(edges + lo + 1), edges + lo, sizeof(_EDGE) * size_t(edgeCount - lo));
  edges[lo] = {high, low, ++edgeCount};
  return sign * edgeCount;
}

void CMesh::AddTriangleToMesh(int32_t e0, int32_t e1, int32_t e2) {
  CheckEvents();
  if (triangleCount == triangleCapacity) Resize_array(&triangles, &triangleCapacity, Grown_capacity(triangleCount));
  triangles[triangleCount++] = {{e0, e1, e2}};
}

void CMesh::SortRawTriangles() {
  int32_t comparisons = 0;
  std::stable_sort(rawTriangles, rawTriangles + rawCount, [&](const _RAWTRIANGLE& a, const _RAWTRIANGLE& b) {
    if (++comparisons % kComparisonsPerEventCheck == 0) CheckEvents();
    return CompareRawTriangles(a, b) < 0;
  });
}

void CMesh::SortPointsByIndex() {
  for (int32_t i = 0; i < pointCount; ++i) {
    CheckEvents();
    while (points[i].index != i + 1) std::swap(points[i], points[points[i].index - 1]);
  }
}

void CMesh::SortEdgesByIndex() {
  for (int32_t i = 0; i < edgeCount; ++i) {
    CheckEvents();
    while (edges[i].number != i + 1) std::swap(edges[i], edges[edges[i].number - 1]);
  }
}

int32_t CMesh::GetPoint(int32_t signedEdge) const {
  return signedEdge > 0 ? edges[signedEdge - 1].high : edges[-signedEdge - 1].low;
}

bool CMesh::DumpMesh(FILE* file, const char* prefix, bool reverseWinding, bool closed) const {
  if (triangleCount == 0) return false;
  std::fprintf(file, "%stranslated_triangle_mesh\n", prefix);
  std::fprintf(file, "%s%d // vertices\n", prefix, pointCount);
  std::fprintf(file, "%s%d // edges\n", prefix, edgeCount);
  std::fprintf(file, "%s%d // triangles\n", prefix, triangleCount);
  std::fprintf(file, "%s[\n", prefix);
  double previous[3] = {0.0, 0.0, 0.0};
  for (int32_t k = 0; k < pointCount; ++k) {
    const double* p = points[k].position;
    std::fprintf(file, "%s< %g %g %g > // %d\n", prefix, p[0] - previous[0], p[1] - previous[1], p[2] - previous[2],
                 k + 1);
    std::copy(p, p + 3, previous);
  }
  std::fprintf(file, "%s]\n", prefix);
  std::fprintf(file, "%s[\n", prefix);
  int32_t last[3] = {0, 0, 0};
  for (int32_t k = 0; k < triangleCount; ++k) {
    int32_t v[3];
    for (int e = 0; e < 3; ++e) v[e] = GetPoint(triangles[k].edgeNumbers[e]);
    std::fprintf(file, "%s< %d %d %d > // %d\n", prefix, v[0] - last[0], v[1] - last[1], v[2] - last[2], k + 1);
    std::copy(v, v + 3, last);
  }
  std::fprintf(file, "%s] with\n", prefix);
  if (!ignoreTextures) Dump_vertex_triples(*this, file, prefix, "textures", true);
  if (!ignoreNormals) Dump_vertex_triples(*this, file, prefix, "normals", false);
  Print_bool_line(file, prefix, "reverse_winding", reverseWinding);
  Print_bool_line(file, prefix, "closed", closed);
  Print_bool_line(file, prefix, "smoothing", smoothing);
  Print_bool_line(file, prefix, "mending", mending);
  return true;
}
