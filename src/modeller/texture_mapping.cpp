// CMesh::ApplyMapping: texture coordinates of the triangle soup from positions in a box, with seam repair.
//
// Planar kinds project along an axis, cylindrical and spherical kinds wrap about one of the box's axes and the
// box kind projects each face along its dominant axis. After a wrap, triangles that straddle the seam (u
// jumping by half the range or more) are split where they cross it, so that none interpolates across the
// whole texture.
#include <algorithm>
#include <cmath>

#include "modeller/cmesh.h"

#include "foundation/errors.h"

namespace {

constexpr double kTwoPi = 6.283185308;
constexpr double kPi = 3.141592654;

// The box, in double precision.
struct MappingBox {
  double low[3];     // minimum corner
  double extent[3];  // maximum − minimum per axis
};

// How a wrapping kind reads a corner: about which axis, from which two cross-section axes.
struct WrapAxes {
  int axis;       // the wrap's axis (0 x, 1 y, 2 z)
  int first;      // first cross-section axis, the angle's cosine side
  int second;     // second cross-section axis, the angle's sine side
  bool mirrored;  // u = 1 − angle
};

// Wrap axes of kinds 7 to 9 (and 10 to 12, which share them).
constexpr WrapAxes kWrapAxes[3] = {{0, 1, 2, false}, {1, 0, 2, true}, {2, 0, 1, false}};

// Position in the box along an axis, 0 .. 1; a box of no extent along it, or one whose corners are not finite
// numbers there, puts every point in the middle.
double Unit(const MappingBox& box, const double* position, int axis) {
  if (box.extent[axis] == 0.0) return 0.5;
  const double unit = (position[axis] - box.low[axis]) / box.extent[axis];
  return std::isfinite(unit) ? unit : 0.5;
}

double Centred(const MappingBox& box, const double* position, int axis) { return 2.0 * Unit(box, position, axis) - 1.0; }

double Clamped_acos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// The angle of (a, b) as a fraction of a turn, 0 .. 1; b = 0 with a > 0 gives 1. The origin gives 0.
double Angle(double a, double b) {
  double r = std::sqrt(a * a + b * b);
  if (r == 0.0) return 0.0;
  double theta = Clamped_acos(a / r);
  if (b / r <= 0.0) theta = kTwoPi - theta;
  return theta / kTwoPi;
}

// Whether a corner lies on the wrap's axis: nearer than 0.25% of the cross-section's diagonal.
bool On_axis(const MappingBox& box, const double* position, const WrapAxes& axes) {
  double d1 = position[axes.first] - (box.low[axes.first] + box.extent[axes.first] / 2);
  double d2 = position[axes.second] - (box.low[axes.second] + box.extent[axes.second] / 2);
  double diagonal = std::sqrt(box.extent[axes.first] * box.extent[axes.first] +
                              box.extent[axes.second] * box.extent[axes.second]);
  return std::sqrt(d1 * d1 + d2 * d2) < 0.0025 * diagonal;
}

// u of corner k of a wrapped triangle; a corner on the axis takes the direction of the other two.
double Wrap_u(const MappingBox& box, const _RAWTRIANGLE& triangle, int k, const WrapAxes& axes) {
  const double* p = triangle.corners[k].position;
  double a = Centred(box, p, axes.first), b = Centred(box, p, axes.second);
  if (On_axis(box, p, axes)) {
    const double* p1 = triangle.corners[(k + 1) % 3].position;
    const double* p2 = triangle.corners[(k + 2) % 3].position;
    a = (Centred(box, p1, axes.first) + Centred(box, p2, axes.first)) / 2;
    b = (Centred(box, p1, axes.second) + Centred(box, p2, axes.second)) / 2;
  }
  double angle = Angle(a, b);
  return axes.mirrored ? 1.0 - angle : angle;
}

// The dominant axis of a triangle's face normal: x, y when |Fy| ≥ |Fx|, z when |Fz| ≥ both.
int Dominant_axis(const _RAWTRIANGLE& triangle) {
  const double *p0 = triangle.corners[0].position, *p1 = triangle.corners[1].position,
               *p2 = triangle.corners[2].position;
  double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  double b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  double f[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  int axis = std::fabs(f[1]) >= std::fabs(f[0]) ? 1 : 0;
  if (std::fabs(f[2]) >= std::max(std::fabs(f[0]), std::fabs(f[1]))) axis = 2;
  return axis;
}

// (u, v) of corner k by the box projection along the triangle's dominant axis, mirrored by its normal.
void Box_projection(const MappingBox& box, const _POINT& corner, int axis, double* u, double* v) {
  const double* p = corner.position;
  switch (axis) {
    case 2:
      *u = 1.0 - Unit(box, p, 0), *v = Unit(box, p, 1);
      if (corner.normal[2] < 0.0) *u = 1.0 - *u;
      return;
    case 1:
      *u = Unit(box, p, 0), *v = Unit(box, p, 2);
      if (corner.normal[1] < 0.0) *u = 1.0 - *u;
      return;
    default:
      *u = Unit(box, p, 1), *v = Unit(box, p, 2);
      if (corner.normal[0] >= 0.0) *u = 1.0 - *u;
      return;
  }
}

// New texture coordinates of one triangle for a kind from 4 to 13.
void Map_triangle(const MappingBox& box, int32_t kind, _RAWTRIANGLE* triangle) {
  int axis = kind == kMappingBox ? Dominant_axis(*triangle) : 0;
  for (int k = 0; k < 3; ++k) {
    _POINT& corner = triangle->corners[k];
    const double* p = corner.position;
    double u = 0.0, v = 0.0;
    switch (kind) {
      case kMappingPlanarX: u = Unit(box, p, 1), v = Unit(box, p, 2); break;
      case kMappingPlanarY: u = Unit(box, p, 0), v = Unit(box, p, 2); break;
      case kMappingPlanarZ: u = Unit(box, p, 0), v = Unit(box, p, 1); break;
      case kMappingCylindricalX:
      case kMappingCylindricalY:
      case kMappingCylindricalZ: {
        const WrapAxes& axes = kWrapAxes[kind - kMappingCylindricalX];
        u = Wrap_u(box, *triangle, k, axes), v = Unit(box, p, axes.axis);
        break;
      }
      case kMappingSphericalX:
      case kMappingSphericalY:
      case kMappingSphericalZ: {
        const WrapAxes& axes = kWrapAxes[kind - kMappingSphericalX];
        u = Wrap_u(box, *triangle, k, axes), v = 1.0 - Clamped_acos(Centred(box, p, axes.axis)) / kPi;
        break;
      }
      case kMappingBox: Box_projection(box, corner, axis, &u, &v); break;
      default: OVError(kErrBadCase, kind, __FILE__, __LINE__, "impossible mapping kind");
    }
    corner.texture[0] = u, corner.texture[1] = v, corner.texture[2] = 0.0;
  }
}

// Snaps u near the seam to 0, then turns a 0 into 1 when the other corners lie on the upper side.
void Snap_and_close(_RAWTRIANGLE* triangle) {
  for (_POINT& corner : triangle->corners)
    if (corner.texture[0] > 0.99 || corner.texture[0] < 0.01) corner.texture[0] = 0.0;
  for (int k = 0; k < 3; ++k) {
    double& u = triangle->corners[k].texture[0];
    double o1 = triangle->corners[(k + 1) % 3].texture[0], o2 = triangle->corners[(k + 2) % 3].texture[0];
    bool othersHighOrZero = (o1 >= 0.5 || o1 == 0.0) && (o2 >= 0.5 || o2 == 0.0);
    if (u == 0.0 && othersHighOrZero && (o1 >= 0.5 || o2 >= 0.5)) u = 1.0;
  }
}

// The corners (from, to) of the three edges A–B, B–C and A–C.
constexpr int kSeamEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};

// Fraction along the edge from P (uP) to Q (uQ) where it crosses the seam.
double Seam_fraction(double uP, double uQ) {
  double w = uQ > uP ? std::fabs(uP + 1.0 - uQ) : std::fabs(uQ + 1.0 - uP);
  return uP > w ? (1.0 - uP) / w : uP / w;
}

// The straddling edge whose crossing lies nearest its middle, or −1; its fraction goes to *t.
int Choose_seam_edge(const _RAWTRIANGLE& triangle, double* t) {
  int chosen = -1;
  double best = 1e6;
  for (int e = 0; e < 3; ++e) {
    double uP = triangle.corners[kSeamEdges[e][0]].texture[0], uQ = triangle.corners[kSeamEdges[e][1]].texture[0];
    if (!(std::fabs(uP - uQ) >= 0.5)) continue;
    double fraction = Seam_fraction(uP, uQ);
    if (std::fabs(fraction - 0.5) < best) {
      best = std::fabs(fraction - 0.5);
      chosen = e;
      *t = fraction;
    }
  }
  return chosen;
}

bool Straddles(const _RAWTRIANGLE& triangle) {
  for (const auto& edge : kSeamEdges)
    if (!(std::fabs(triangle.corners[edge[0]].texture[0] - triangle.corners[edge[1]].texture[0]) < 0.5)) return true;
  return false;
}

_POINT Interpolated(const _POINT& p, const _POINT& q, double t) {
  _POINT m = {};
  for (int k = 0; k < 3; ++k) {
    m.position[k] = p.position[k] + (q.position[k] - p.position[k]) * t;
    m.texture[k] = p.texture[k] + (q.texture[k] - p.texture[k]) * t;
    m.normal[k] = p.normal[k] + (q.normal[k] - p.normal[k]) * t;
  }
  return m;
}

// Splits triangle i where edge e crosses the seam: triangle i keeps one side, the other is appended.
void Split_at_seam(CMesh* mesh, int32_t i, int e, double t) {
  const _POINT a = mesh->rawTriangles[i].corners[0], b = mesh->rawTriangles[i].corners[1],
               c = mesh->rawTriangles[i].corners[2];
  const _POINT& p = e == 1 ? b : a;
  const _POINT& q = e == 0 ? b : c;
  _POINT m = Interpolated(p, q, t), mPrime;
  bool rising = p.texture[0] <= q.texture[0];
  m.texture[0] = rising ? 1.0 : 0.0;
  mPrime = m;
  mPrime.texture[0] = rising ? 0.0 : 1.0;
  _POINT reference = {};
  for (int k = 0; k < 3; ++k) reference.position[k] = (a.normal[k] + b.normal[k] + c.normal[k]) / 3;
  const double tolerance = mesh->precision;
  _POINT kept[3] = {b, b, b}, added[3];
  bool append = false;
  switch (e) {
    case 0:  // A–B
      if (!mesh->PointEqual(m, a, tolerance)) kept[0] = a, kept[1] = m, kept[2] = c;
      append = !mesh->PointEqual(mPrime, b, tolerance), added[0] = mPrime, added[1] = b, added[2] = c;
      break;
    case 1:  // B–C
      if (!mesh->PointEqual(m, b, tolerance)) kept[0] = b, kept[1] = m, kept[2] = a;
      append = !mesh->PointEqual(mPrime, c, tolerance), added[0] = mPrime, added[1] = c, added[2] = a;
      break;
    default:  // A–C
      if (!mesh->PointEqual(mPrime, c, tolerance)) kept[0] = c, kept[1] = mPrime, kept[2] = b;
      append = !mesh->PointEqual(m, a, tolerance), added[0] = m, added[1] = a, added[2] = b;
      break;
  }
  std::copy(kept, kept + 3, mesh->rawTriangles[i].corners);
  if (append) mesh->AddTriangle(added[0], added[1], added[2], reference);
}

// The seam pass over the raw triangles, including those it appends (up to four extensions).
void Repair_seams(CMesh* mesh) {
  int32_t n = mesh->rawCount, i = 0, attempts = 0, extensions = 0;
  while (i < n) {
    ++attempts;
    _RAWTRIANGLE& triangle = mesh->rawTriangles[i];
    Snap_and_close(&triangle);
    double t = 0.0;
    int edge = Straddles(triangle) ? Choose_seam_edge(triangle, &t) : -1;
    if (!Straddles(triangle) || attempts >= 4 || edge < 0) {
      ++i;
      attempts = 0;
    } else {
      Split_at_seam(mesh, i, edge, t);
    }
    if (i == n && extensions < 4) {
      n = mesh->rawCount;
      ++extensions;
    }
  }
}

}  // namespace

void CMesh::ApplyMapping(int32_t kind, float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  const MappingBox box = {{minX, minY, minZ}, {double(maxX) - minX, double(maxY) - minY, double(maxZ) - minZ}};
  if (kind < kMappingPlanarX || kind > kMappingBox) return;
  for (int32_t i = 0; i < rawCount; ++i) Map_triangle(box, kind, &rawTriangles[i]);
  if (kind >= kMappingCylindricalX && kind <= kMappingSphericalZ) Repair_seams(this);
}
