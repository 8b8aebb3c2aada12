// Nurbs: a NURBS surface from an applet tessellated (adaptively or on a uniform grid) into a welded CMesh.
#include "modeller/nurbs_mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "host/check_events.h"

CMesh* mesh = nullptr;
bool boundsInitialized = false;
double min_x = 0.0;
double max_x = 0.0;
double min_y = 0.0;
double max_y = 0.0;
double min_z = 0.0;
double max_z = 0.0;

namespace {

// The most grid steps per direction: 2 × 512² triangles are finer than any picture shows, and each step more
// costs a row and a column of samples and triangles (2000 steps took 40 s and 1.9 GB).
constexpr int32_t kMaxGridSteps = 512;

// Why a net of homogeneous points cannot be evaluated (a weight not above 0, a coordinate or a
// dehomogenised coordinate not finite), or null.
const char* Net_fault(int32_t countU, int32_t countV, const double* controlPoints) {
  for (int64_t k = 0; k < int64_t(countU) * countV; ++k) {
    const double* p = controlPoints + 4 * k;
    if (!std::isfinite(p[3]) || !(p[3] > 0.0)) return "NURBS weights must be positive and finite.";
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(p[c]) || !std::isfinite(p[c] / p[3])) return "NURBS control points must be finite.";
  }
  return nullptr;
}

// Reports a surface the evaluator cannot take as error type 9.
void Check_surface(int32_t orderU, int32_t orderV, int32_t countU, int32_t countV, const double* knotsU,
                   const double* knotsV, const double* controlPoints, bool subdivide, int32_t steps) {
  const char* fault = Knot_vector_fault(orderU, countU, knotsU);
  if (!fault) fault = Knot_vector_fault(orderV, countV, knotsV);
  if (!fault) fault = Net_fault(countU, countV, controlPoints);
  if (!fault && !subdivide && steps < 1) fault = "NURBS require granularity be at least 1.";
  if (fault) OVError(kErrApplication, 0, __FILE__, __LINE__, "%s", fault);
}

// The surface record with copies of the applet's knots and control points.
void Build_surface(NurbSurface* surface, const double* knotsU, const double* knotsV, const double* controlPoints) {
  AllocNurb(surface, nullptr, nullptr);
  std::memcpy(surface->knotsU, knotsU, sizeof(double) * size_t(surface->countU + surface->orderU));
  std::memcpy(surface->knotsV, knotsV, sizeof(double) * size_t(surface->countV + surface->orderV));
  for (int32_t row = 0; row < surface->countV; ++row)
    std::memcpy(surface->controlPoints[row], controlPoints + int64_t(row) * surface->countU * 4,
                sizeof(Point4Struct) * size_t(surface->countU));
}

// The grid sample at (u, v): point, unit normal ∂u × ∂v (zero when degenerate), its length and parameters.
SurfSample Grid_sample(const NurbSurface* surface, double u, double v) {
  SurfSample sample = {};
  Point3Struct tangentU, tangentV;
  CalcPoint(u, v, surface, &sample.point, &tangentU, &tangentV);
  V3Cross(&tangentU, &tangentV, &sample.normal);
  sample.normalLength = V3Length(&sample.normal);
  if (sample.normalLength != 0.0) V3Normalize(&sample.normal);
  sample.u = u;
  sample.v = v;
  Widen_parameter_range(u, v);
  return sample;
}

// Fills grid[i][j] (row i in V, column j in U) with the samples of a uniform grid of steps intervals.
void Sample_grid(const NurbSurface* surface, int32_t steps, SurfSample** grid) {
  const double uStart = surface->knotsU[surface->orderU - 1], uEnd = surface->knotsU[surface->countU];
  const double vStart = surface->knotsV[surface->orderV - 1], vEnd = surface->knotsV[surface->countV];
  for (int32_t i = 0; i <= steps; ++i) {
    double v = vStart + (vEnd - vStart) * i / steps;
    for (int32_t j = 0; j <= steps; ++j) {
      CheckEvents();
      grid[i][j] = Grid_sample(surface, uStart + (double(j) / steps) * (uEnd - uStart), v);
    }
  }
}

// Gives the four samples of a grid cell the unit parameter square (texture mode 2).
void Give_cell_unit_square(SurfSample* s00, SurfSample* s10, SurfSample* s01, SurfSample* s11) {
  s00->u = 0.0, s00->v = 0.0;
  s10->u = 0.0, s10->v = 1.0;
  s01->u = 1.0, s01->v = 0.0;
  s11->u = 1.0, s11->v = 1.0;
}

// A mesh corner from a sample, with its texture coordinate by the texture mode.
_POINT Mesh_point(const SurfSample& sample) {
  _POINT p = {};
  p.position[0] = sample.point.x, p.position[1] = sample.point.y, p.position[2] = sample.point.z;
  p.normal[0] = sample.normal.x, p.normal[1] = sample.normal.y, p.normal[2] = sample.normal.z;
  if (uv_mapping == kMappingPerPatch) {
    p.texture[0] = sample.v, p.texture[1] = sample.u;
  } else if (uv_mapping == kMappingObject) {
    std::copy(p.position, p.position + 3, p.texture);
  } else {
    p.texture[0] = (sample.v - min_v) / (max_v - min_v);
    p.texture[1] = (sample.u - min_u) / (max_u - min_u);
  }
  return p;
}

void Widen_box(const Point3Struct& p) {
  if (!boundsInitialized) {
    min_x = max_x = p.x, min_y = max_y = p.y, min_z = max_z = p.z;
    boundsInitialized = true;
  }
  min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
  min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  min_z = std::min(min_z, p.z), max_z = std::max(max_z, p.z);
}

}  // namespace

Nurbs::Nurbs(int32_t orderU, int32_t orderV, int32_t countU, int32_t countV, const double* knotsU,
             const double* knotsV, const double* controlPoints, int32_t significantDigits, bool subdivide,
             int32_t steps, double tolerance, bool smoothing, bool mending, bool ignoreTextures, bool ignoreNormals,
             int32_t mapping) {
  Check_surface(orderU, orderV, countU, countV, knotsU, knotsV, controlPoints, subdivide, steps);
  cmesh = new CMesh(significantDigits, ignoreTextures, ignoreNormals, smoothing, mending);
  Init_nurbs_mesh();
  DrawTriangle = LineTriangle;
  uv_mapping = mapping;
  mesh = cmesh;
  NurbSurface surface = {};
  surface.countU = countU, surface.countV = countV, surface.orderU = orderU, surface.orderV = orderV;
  Build_surface(&surface, knotsU, knotsV, controlPoints);
  if (subdivide) {
    SubdivTolerance = tolerance;
    DrawSubdivision(&surface);
  } else {
    DrawEvaluation(&surface, steps);
  }
  FreeNurb(&surface);
  cmesh->ApplyMapping(mapping, float(min_x), float(min_y), float(min_z), float(max_x), float(max_y), float(max_z));
  cmesh->CookMesh();
}

Nurbs::~Nurbs() {
  if (mesh == cmesh) mesh = nullptr;
  delete cmesh;
}

void Init_nurbs_mesh() {
  Init_nurbs_subdivision();
  mesh = nullptr;
  boundsInitialized = false;
  min_x = max_x = min_y = max_y = min_z = max_z = 0.0;
}

void DrawEvaluation(NurbSurface* surface, int32_t steps) {
  assert(steps >= 1 && DrawTriangle);
  steps = std::min(steps, kMaxGridSteps);
  const int64_t side = int64_t(steps) + 1;
  auto** grid = static_cast<SurfSample**>(OVCalloc(size_t(side), sizeof(SurfSample*)));
  Check_allocation(grid, __FILE__, __LINE__);
  grid[0] = static_cast<SurfSample*>(OVCalloc(size_t(side * side), sizeof(SurfSample)));
  Check_allocation(grid[0], __FILE__, __LINE__);
  for (int64_t i = 1; i < side; ++i) grid[i] = grid[0] + i * side;
  Sample_grid(surface, steps, grid);
  for (int32_t i = 0; i < steps; ++i) {
    for (int32_t j = 0; j < steps; ++j) {
      CheckEvents();
      if (uv_mapping == kMappingPerPatch)
        Give_cell_unit_square(&grid[i][j], &grid[i + 1][j], &grid[i][j + 1], &grid[i + 1][j + 1]);
      DrawTriangle(grid[i][j], grid[i + 1][j + 1], grid[i + 1][j]);
      DrawTriangle(grid[i][j], grid[i][j + 1], grid[i + 1][j + 1]);
    }
  }
  OVFree(grid[0]);
  OVFree(grid);
  CleanupNURBSGlobals();
}

void LineTriangle(const SurfSample& a, const SurfSample& b, const SurfSample& c) {
  assert(mesh);
  _POINT corners[3] = {Mesh_point(a), Mesh_point(b), Mesh_point(c)};
  Widen_box(a.point);
  Widen_box(b.point);
  Widen_box(c.point);
  _POINT reference = {};
  reference.position[0] = (a.normal.x + b.normal.x + c.normal.x) / 3;
  reference.position[1] = (a.normal.y + b.normal.y + c.normal.y) / 3;
  reference.position[2] = (a.normal.z + b.normal.z + c.normal.z) / 3;
  mesh->AddTriangle(corners[0], corners[1], corners[2], reference);
}
