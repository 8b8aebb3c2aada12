// The trimmed-NURBS kit's tessellation: trimming loops as polygons, GLU's NURBS tessellator for the trimmed
// domain, and the cutting of its primitives into triangles.
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "host/check_events.h"
#include "modeller/trimmed_nurbs_kit.h"

namespace {

constexpr int32_t kMaxSurfaceSteps = 256;    // sampling intervals across the domain, per direction
constexpr int32_t kMaxCurveDepth = 12;       // bisections of one knot span of a trimming curve
constexpr int64_t kMaxLoopPoints = 1 << 18;  // loop points of one tessellation past which spans are cut only once
constexpr double kDefaultTolerance = 1e-3;   // a missing tolerance, as a fraction of the size it measures
constexpr double kLeastTolerance = 1e-9;     // the smallest tolerance, as such a fraction

// The parameter domain of a surface.
struct Domain {
  double u0, u1, v0, v1;  // [u0, u1] × [v0, v1]
};

Domain Domain_of(const NurbSurface& n) {
  return {n.knotsU[n.orderU - 1], n.knotsU[n.countU], n.knotsV[n.orderV - 1], n.knotsV[n.countV]};
}

// A tolerance: the given one, or the default fraction of size for 0, below or not finite; never below the
// least fraction.
double Effective_tolerance(double tolerance, double size) {
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) tolerance = kDefaultTolerance * size;
  return std::max(tolerance, kLeastTolerance * size);
}

// The diagonal of the box of the surface's Cartesian control points.
double Net_size(const NurbSurface& n) {
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int32_t j = 0; j < n.countV; ++j) {
    for (int32_t i = 0; i < n.countU; ++i) {
      const Point4Struct& p = n.controlPoints[j][i];
      const double c[3] = {p.x / p.w, p.y / p.w, p.z / p.w};
      for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], c[k]), high[k] = std::max(high[k], c[k]);
    }
  }
  double d[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
  double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return size > 0.0 && std::isfinite(size) ? size : 1.0;
}

// Sampling intervals across the domain so that the chord error stays within tolerance, from the largest second
// difference of the surface on a probe grid, with at least one interval per step limit. Both directions get
// the same count: GLU fills a trimmed region from the grid lines inside it, and a direction left coarse would
// give long triangles across the curved one.
int32_t Surface_steps(const NurbSurface& n, double tolerance, double stepLimit) {
  const Domain d = Domain_of(n);
  const int32_t pu = std::clamp(4 * (n.countU - n.orderU + 1), 16, 128);
  const int32_t pv = std::clamp(4 * (n.countV - n.orderV + 1), 16, 128);
  std::vector<Point3Struct> grid(size_t(pu + 1) * size_t(pv + 1));
  for (int32_t j = 0; j <= pv; ++j)
    for (int32_t i = 0; i <= pu; ++i)
      CalcPoint(d.u0 + (d.u1 - d.u0) * i / pu, d.v0 + (d.v1 - d.v0) * j / pv, &n, &grid[size_t(j) * (pu + 1) + i],
                nullptr, nullptr);
  auto at = [&](int32_t i, int32_t j) { return grid[size_t(j) * (pu + 1) + i]; };
  auto bend = [](const Point3Struct& a, const Point3Struct& p, const Point3Struct& b) {
    Point3Struct second = {a.x - 2 * p.x + b.x, a.y - 2 * p.y + b.y, a.z - 2 * p.z + b.z};
    double length = V3Length(&second);
    return std::isfinite(length) ? length : 0.0;
  };
  double bendU = 0.0, bendV = 0.0;
  for (int32_t j = 0; j <= pv; ++j) {
    for (int32_t i = 0; i <= pu; ++i) {
      if (i > 0 && i < pu) bendU = std::max(bendU, bend(at(i - 1, j), at(i, j), at(i + 1, j)));
      if (j > 0 && j < pv) bendV = std::max(bendV, bend(at(i, j - 1), at(i, j), at(i, j + 1)));
    }
  }
  // A second difference s over probe spacing h means a chord error of s·(H/h)²/8 over spacing H.
  double wantU = pu * std::sqrt(bendU / (8 * tolerance)), wantV = pv * std::sqrt(bendV / (8 * tolerance));
  if (stepLimit > 0.0) {
    wantU = std::max(wantU, (d.u1 - d.u0) / stepLimit);
    wantV = std::max(wantV, (d.v1 - d.v0) / stepLimit);
  }
  return int32_t(std::clamp(std::ceil(std::max(wantU, wantV)), 1.0, double(kMaxSurfaceSteps)));
}

// Distance of p from the segment a–b in the parameter plane.
double Distance_to_chord(const Point3Struct& p, const Point3Struct& a, const Point3Struct& b) {
  double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How finely a trimming loop is sampled.
struct LoopSampling {
  double tolerance;  // largest distance of a curve from its polygon
  double stepU;      // largest extent of a polygon side in u: the surface grid's spacing
  double stepV;      // the same in v
  int64_t* left;     // points the loops may still take before bisection stops (every span is still cut once)
};

// Appends the polygon of the curve between t0 and t1 (points after p0, up to p1), bisecting while the middle
// lies farther than the tolerance from the chord or the side is longer than a grid step, while the loops have
// points left; every span is cut at least once.
void Sample_piece(const KitCurve* curve, double t0, double t1, const Point3Struct& p0, const Point3Struct& p1,
                  const LoopSampling& sampling, int32_t depth, std::vector<Point3Struct>* polygon) {
  const double tm = (t0 + t1) / 2;
  Point3Struct pm;
  N_curevn(curve, tm, &pm);
  bool coarse = depth == 0 || Distance_to_chord(pm, p0, p1) > sampling.tolerance ||
                std::fabs(p1.x - p0.x) > sampling.stepU || std::fabs(p1.y - p0.y) > sampling.stepV;
  if (depth < kMaxCurveDepth && coarse && (depth == 0 || *sampling.left > 0)) {
    Sample_piece(curve, t0, tm, p0, pm, sampling, depth + 1, polygon);
    Sample_piece(curve, tm, t1, pm, p1, sampling, depth + 1, polygon);
  } else {
    polygon->push_back(p1);
    --*sampling.left;
  }
}

// Appends the polygon of one curve, span by span.
void Sample_curve(const KitCurve* curve, const LoopSampling& sampling, std::vector<Point3Struct>* polygon) {
  Point3Struct start;
  N_curevn(curve, curve->knots[curve->order - 1], &start);
  polygon->push_back(start);
  for (int32_t i = curve->order - 1; i < curve->count; ++i) {
    const double t0 = curve->knots[i], t1 = curve->knots[i + 1];
    if (!(t1 > t0)) continue;
    Point3Struct p0 = polygon->back(), p1;
    N_curevn(curve, t1, &p1);
    Sample_piece(curve, t0, t1, p0, p1, sampling, 0, polygon);
  }
}

// The closed polygon of a loop as GLU takes it, (u, v) pairs without repeated points; empty when fewer than
// three distinct points remain.
std::vector<GLfloat> Loop_polygon(const KitCurve* curves, int32_t last, const LoopSampling& sampling) {
  std::vector<Point3Struct> points;
  for (int32_t k = 0; k <= last; ++k) Sample_curve(&curves[k], sampling, &points);
  std::vector<GLfloat> uv;
  for (const Point3Struct& p : points) {
    GLfloat u = GLfloat(p.x), v = GLfloat(p.y);
    if (uv.size() >= 2 && uv[uv.size() - 2] == u && uv.back() == v) continue;
    uv.push_back(u), uv.push_back(v);
  }
  while (uv.size() >= 4 && uv[uv.size() - 2] == uv[0] && uv.back() == uv[1]) uv.resize(uv.size() - 2);
  if (uv.size() < 6) return {};
  uv.push_back(uv[0]), uv.push_back(uv[1]);
  return uv;
}

// The border of the domain as a closed counter-clockwise polygon with a point at every grid line: the outer
// loop of a surface given none, without which GLU would not take its holes.
std::vector<GLfloat> Domain_polygon(const Domain& d, int32_t steps) {
  std::vector<GLfloat> uv;
  auto add = [&](double u, double v) { uv.push_back(GLfloat(u)), uv.push_back(GLfloat(v)); };
  for (int32_t k = 0; k < steps; ++k) add(d.u0 + (d.u1 - d.u0) * k / steps, d.v0);
  for (int32_t k = 0; k < steps; ++k) add(d.u1, d.v0 + (d.v1 - d.v0) * k / steps);
  for (int32_t k = 0; k < steps; ++k) add(d.u1 - (d.u1 - d.u0) * k / steps, d.v1);
  for (int32_t k = 0; k < steps; ++k) add(d.u0, d.v1 - (d.v1 - d.v0) * k / steps);
  add(d.u0, d.v0);
  return uv;
}

// What GLU hands back: the parameters of every vertex and the primitives they form.
struct GluCapture {
  std::vector<double> us, vs;      // vertex parameters
  std::vector<int32_t> kinds;      // primitive kinds (GL_TRIANGLES ...)
  std::vector<int32_t> starts;     // first vertex of each primitive
  GLfloat texture[2];              // the parameters announced for the next vertex
  bool failed;                     // GLU reported an error
};

// GLU's error callback carries no data pointer: it reaches the capture under way through this.
thread_local GluCapture* t_ActiveCapture = nullptr;

// Runs an append that may run out of memory inside a GLU callback, where no exception may pass.
template <typename Append>
void Guarded(GluCapture* capture, Append append) {
  try {
    append();
  } catch (const std::bad_alloc&) {
    capture->failed = true;
  }
}

void GLAPIENTRY On_begin(GLenum kind, void* data) {
  auto* capture = static_cast<GluCapture*>(data);
  Guarded(capture, [&] {
    capture->kinds.push_back(int32_t(kind));
    capture->starts.push_back(int32_t(capture->us.size()));
  });
}

void GLAPIENTRY On_texture(GLfloat* texture, void* data) {
  auto* capture = static_cast<GluCapture*>(data);
  capture->texture[0] = texture[0], capture->texture[1] = texture[1];
}

void GLAPIENTRY On_vertex(GLfloat*, void* data) {
  auto* capture = static_cast<GluCapture*>(data);
  CheckEvents();
  Guarded(capture, [&] {
    capture->us.push_back(capture->texture[0]);
    capture->vs.push_back(capture->texture[1]);
  });
}

void GLAPIENTRY On_end(void*) {}

void GLAPIENTRY On_error(GLenum) {
  if (t_ActiveCapture) t_ActiveCapture->failed = true;
}

// The surface in GLU's single precision: its own map, which GLU splits at the knots, and the bilinear map of
// its domain as texture coordinates, which give each vertex its parameters.
struct GluSurface {
  std::vector<GLfloat> knotsU, knotsV;  // the knot vectors
  std::vector<GLfloat> net;             // homogeneous control points, U fastest
  GLfloat boxU[4], boxV[4];             // knots of the domain's bilinear map
  GLfloat corners[8];                   // its control points: the domain's corners
};

GluSurface Glu_surface_of(const NurbSurface& n) {
  GluSurface g = {};
  g.knotsU.assign(n.knotsU, n.knotsU + n.countU + n.orderU);
  g.knotsV.assign(n.knotsV, n.knotsV + n.countV + n.orderV);
  for (int32_t j = 0; j < n.countV; ++j) {
    for (int32_t i = 0; i < n.countU; ++i) {
      const Point4Struct& p = n.controlPoints[j][i];
      g.net.insert(g.net.end(), {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), GLfloat(p.w)});
    }
  }
  const Domain d = Domain_of(n);
  const GLfloat u0 = GLfloat(d.u0), u1 = GLfloat(d.u1), v0 = GLfloat(d.v0), v1 = GLfloat(d.v1);
  const GLfloat boxU[4] = {u0, u0, u1, u1}, boxV[4] = {v0, v0, v1, v1}, corners[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
  std::copy(boxU, boxU + 4, g.boxU);
  std::copy(boxV, boxV + 4, g.boxV);
  std::copy(corners, corners + 8, g.corners);
  return g;
}

void Give_surface(GLUnurbs* nurbs, GluSurface& g, const NurbSurface& n) {
  gluNurbsSurface(nurbs, GLint(g.knotsU.size()), g.knotsU.data(), GLint(g.knotsV.size()), g.knotsV.data(), 4,
                  4 * n.countU, g.net.data(), n.orderU, n.orderV, GL_MAP2_VERTEX_4);
  gluNurbsSurface(nurbs, 4, g.boxU, 4, g.boxV, 2, 4, g.corners, 2, 2, GL_MAP2_TEXTURE_COORD_2);
}

void Give_loop(GLUnurbs* nurbs, std::vector<GLfloat>& polygon) {
  gluBeginTrim(nurbs);
  gluPwlCurve(nurbs, GLint(polygon.size() / 2), polygon.data(), 2, GLU_MAP1_TRIM_2);
  gluEndTrim(nurbs);
}

// Makes a capture the one GLU's error callback reaches while it lives.
class ActiveCapture {
 public:
  explicit ActiveCapture(GluCapture* capture) { t_ActiveCapture = capture; }
  ~ActiveCapture() { t_ActiveCapture = nullptr; }
  ActiveCapture(const ActiveCapture&) = delete;
  ActiveCapture& operator=(const ActiveCapture&) = delete;
};

// One GLU tessellation of the surface with its loop polygons into capture; false when GLU is not available.
bool Run_glu(const NurbSurface& n, int32_t steps, std::vector<std::vector<GLfloat>>& loops, GluCapture* capture) {
  GluSurface surface = Glu_surface_of(n);
  std::unique_ptr<GLUnurbs, void (*)(GLUnurbs*)> renderer(gluNewNurbsRenderer(), gluDeleteNurbsRenderer);
  GLUnurbs* nurbs = renderer.get();
  if (!nurbs) return false;
  const Domain d = Domain_of(n);
  gluNurbsProperty(nurbs, GLU_NURBS_MODE, GLU_NURBS_TESSELLATOR);
  gluNurbsProperty(nurbs, GLU_AUTO_LOAD_MATRIX, GL_FALSE);
  gluNurbsProperty(nurbs, GLU_CULLING, GL_FALSE);
  gluNurbsProperty(nurbs, GLU_DISPLAY_MODE, GLU_FILL);
  gluNurbsProperty(nurbs, GLU_SAMPLING_METHOD, GLU_DOMAIN_DISTANCE);
  gluNurbsProperty(nurbs, GLU_U_STEP, GLfloat(steps / (d.u1 - d.u0)));
  gluNurbsProperty(nurbs, GLU_V_STEP, GLfloat(steps / (d.v1 - d.v0)));
  gluNurbsCallback(nurbs, GLU_NURBS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(On_begin));
  gluNurbsCallback(nurbs, GLU_NURBS_TEXTURE_COORD_DATA, reinterpret_cast<_GLUfuncptr>(On_texture));
  gluNurbsCallback(nurbs, GLU_NURBS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(On_vertex));
  gluNurbsCallback(nurbs, GLU_NURBS_END_DATA, reinterpret_cast<_GLUfuncptr>(On_end));
  gluNurbsCallback(nurbs, GLU_NURBS_ERROR, reinterpret_cast<_GLUfuncptr>(On_error));
  gluNurbsCallbackData(nurbs, capture);
  ActiveCapture active(capture);
  gluBeginSurface(nurbs);
  Give_surface(nurbs, surface, n);
  for (auto& loop : loops) Give_loop(nurbs, loop);
  gluEndSurface(nurbs);
  return true;
}

// Copies a vector into a working-memory array; false when memory runs out.
template <typename T, typename A>
bool To_stack(const std::vector<T>& values, A* (*allocate)(int32_t, NurbsStacks*), int32_t size, A** out,
              NurbsStacks* stacks) {
  *out = allocate(size, stacks);
  if (!*out) return false;
  std::copy(values.begin(), values.end(), *out);
  return true;
}

// The triangles of one primitive as vertex index triples (relative to its first vertex); false for a kind or a
// vertex count that cannot be cut.
bool Cut_primitive(int32_t kind, int32_t count, std::vector<int32_t>* corners) {
  auto add = [&](int32_t a, int32_t b, int32_t c) { corners->insert(corners->end(), {a, b, c}); };
  switch (kind) {
    case GL_TRIANGLES:
      for (int32_t i = 0; i + 2 < count; i += 3) add(i, i + 1, i + 2);
      return count % 3 == 0;
    case GL_TRIANGLE_STRIP:
      for (int32_t i = 0; i + 2 < count; ++i) i % 2 == 0 ? add(i, i + 1, i + 2) : add(i + 1, i, i + 2);
      return true;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
      for (int32_t i = 1; i + 1 < count; ++i) add(0, i, i + 1);
      return true;
    case GL_QUAD_STRIP:
      for (int32_t i = 0; i + 3 < count; i += 2) add(i, i + 1, i + 3), add(i, i + 3, i + 2);
      return count % 2 == 0;
    case GL_QUADS:
      for (int32_t i = 0; i + 3 < count; i += 4) add(i, i + 1, i + 2), add(i, i + 2, i + 3);
      return count % 4 == 0;
    default:
      return false;
  }
}

// The signed area of a closed polygon of (u, v) pairs (positive counter-clockwise).
double Polygon_area(const std::vector<GLfloat>& uv) {
  double twice = 0.0;
  for (size_t k = 0; k + 3 < uv.size(); k += 2) twice += double(uv[k]) * uv[k + 3] - double(uv[k + 2]) * uv[k + 1];
  return twice / 2;
}

// The parameter area covered by the captured primitives (their starts closed by the vertex count).
double Captured_area(const GluCapture& capture) {
  double twice = 0.0;
  std::vector<int32_t> corners;
  for (size_t p = 0; p < capture.kinds.size(); ++p) {
    corners.clear();
    const int32_t start = capture.starts[p];
    Cut_primitive(capture.kinds[p], capture.starts[p + 1] - start, &corners);
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
      const double* u = capture.us.data() + start;
      const double* v = capture.vs.data() + start;
      int32_t a = corners[k], b = corners[k + 1], c = corners[k + 2];
      twice += std::fabs((u[b] - u[a]) * (v[c] - v[a]) - (u[c] - u[a]) * (v[b] - v[a]));
    }
  }
  return twice / 2;
}

// The loop polygons of a tessellation and the area they leave.
struct TrimPolygons {
  std::vector<std::vector<GLfloat>> loops;  // the outer loop (or the border), then the holes of some area
  double expectedArea;                      // the outer loop's area (or the domain's) less the holes'
  double loopAreas;                         // all loops' areas, for the slack of the area check
};

// The polygons of the loops (the domain's border for a missing outer loop); false when the outer loop has no
// area or runs clockwise, or a hole runs counter-clockwise.
bool Make_trim_polygons(const Domain& d, int32_t steps, const KitCurve* outerLoop, int32_t outerLast,
                        KitCurve** innerLoops, int32_t innerLast, const int32_t* innerLasts,
                        const LoopSampling& sampling, TrimPolygons* trims) {
  trims->expectedArea = (d.u1 - d.u0) * (d.v1 - d.v0);
  trims->loopAreas = 0.0;
  if (outerLast < 0) {
    trims->loops.push_back(Domain_polygon(d, steps));
  } else {
    trims->loops.push_back(Loop_polygon(outerLoop, outerLast, sampling));
    trims->expectedArea = trims->loopAreas = Polygon_area(trims->loops.back());
    if (trims->loops.back().empty() || !(trims->expectedArea > 0.0)) return false;
  }
  for (int32_t k = 0; k <= innerLast; ++k) {
    std::vector<GLfloat> hole = Loop_polygon(innerLoops[k], innerLasts[k], sampling);
    if (hole.empty()) continue;  // a hole of no area
    const double area = Polygon_area(hole);
    if (!(area < 0.0)) return false;
    trims->expectedArea += area;
    trims->loopAreas -= area;
    trims->loops.push_back(std::move(hole));
  }
  return true;
}

}  // namespace

KitStatus N_tessur(const KitSurface* surface, KitCurve* outerLoop, KitCurve** innerLoops, int32_t,
                   int32_t outerLast, int32_t innerLast, const int32_t* innerLasts, double curveTolerance,
                   double surfaceTolerance, double stepLimit, double** us, double** vs, int32_t* primitiveCount,
                   int32_t** primitiveKinds, int32_t** primitiveStarts, NurbsStacks* stacks) {
  if (!surface->valid) return kKitFailed;
  const NurbSurface& n = surface->nurb;
  const Domain d = Domain_of(n);
  const int32_t steps = Surface_steps(n, Effective_tolerance(surfaceTolerance, Net_size(n)), stepLimit);
  int64_t pointsLeft = kMaxLoopPoints;
  const LoopSampling sampling = {Effective_tolerance(curveTolerance, std::max(d.u1 - d.u0, d.v1 - d.v0)),
                                 (d.u1 - d.u0) / steps, (d.v1 - d.v0) / steps, &pointsLeft};
  TrimPolygons trims;
  if (!Make_trim_polygons(d, steps, outerLoop, outerLast, innerLoops, innerLast, innerLasts, sampling, &trims))
    return kKitFailed;
  GluCapture capture = {};
  if (!Run_glu(n, steps, trims.loops, &capture) || capture.failed || capture.us.empty()) return kKitFailed;
  capture.starts.push_back(int32_t(capture.us.size()));
  // Crossing loops leave the tessellator another region: the area tells.
  const double slack = 1e-5 * (d.u1 - d.u0) * (d.v1 - d.v0) + 1e-5 * trims.loopAreas;
  if (!(std::fabs(Captured_area(capture) - trims.expectedArea) <= slack)) return kKitFailed;
  const int32_t vertices = int32_t(capture.us.size()), primitives = int32_t(capture.kinds.size());
  if (!To_stack(capture.us, S_getr1d, vertices, us, stacks) || !To_stack(capture.vs, S_getr1d, vertices, vs, stacks) ||
      !To_stack(capture.kinds, S_geti1d, primitives - 1, primitiveKinds, stacks) ||
      !To_stack(capture.starts, S_geti1d, primitives, primitiveStarts, stacks))
    return kKitOutOfMemory;
  *primitiveCount = primitives;
  return 0;
}

KitStatus N_tesbat(const int32_t* primitiveKinds, const int32_t* primitiveStarts, int32_t primitiveCount,
                   const double* us, const double* vs, int32_t** first, int32_t** second, int32_t** third,
                   int32_t* triangleLast, NurbsStacks* stacks) {
  std::vector<int32_t> corners, local;
  for (int32_t p = 0; p < primitiveCount; ++p) {
    const int32_t start = primitiveStarts[p], count = primitiveStarts[p + 1] - start;
    local.clear();
    if (!Cut_primitive(primitiveKinds[p], count, &local)) return kKitFailed;
    for (size_t k = 0; k < local.size(); k += 3) {
      int32_t a = start + local[k], b = start + local[k + 1], c = start + local[k + 2];
      double area = (us[b] - us[a]) * (vs[c] - vs[a]) - (us[c] - us[a]) * (vs[b] - vs[a]);
      if (area == 0.0) continue;
      if (area < 0.0) std::swap(b, c);
      corners.insert(corners.end(), {a, b, c});
    }
  }
  const int32_t triangles = int32_t(corners.size() / 3);
  *first = S_geti1d(triangles - 1, stacks), *second = S_geti1d(triangles - 1, stacks);
  *third = S_geti1d(triangles - 1, stacks);
  if (!*first || !*second || !*third) return kKitOutOfMemory;
  for (int32_t k = 0; k < triangles; ++k)
    (*first)[k] = corners[3 * k], (*second)[k] = corners[3 * k + 1], (*third)[k] = corners[3 * k + 2];
  *triangleLast = triangles - 1;
  return 0;
}
