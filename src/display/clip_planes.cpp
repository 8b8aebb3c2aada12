// User clipping planes on the OpenGL path.
#include "display/clip_planes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "modeller/clipping.h"

namespace {

// Hands a list of clipping planes to OpenGL as far as its slots reach, and draws the polygon that
// closes the cut made by the first plane. For the cap, Current_frustum recovers a near and a far
// corner from the GL matrices, Frustum_corners mirrors them into eight, Crossings meets the twelve
// edges with the plane, and Order_around sorts the hits for GL_POLYGON. Nothing is kept here
// between calls, so the matrices and viewport must be set beforehand.
vector_type Unit(vector_type v) { return v * (1.0f / Vector_length(v)); }

int Gl_clip_planes() {
  GLint count = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &count);
  return count;
}

// The frustum's corners: near A, B, C, D, then far A, B, C, D (sign patterns of x and z: ++, -+, --, +-).
std::array<vector_type, 8> Frustum_corners(const vector_type& near, const vector_type& far) {
  std::array<vector_type, 8> corners;
  const float xs[4] = {1, -1, -1, 1}, zs[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; i++) {
    corners[i] = {xs[i] * near.x, near.y, zs[i] * near.z};
    corners[4 + i] = {xs[i] * far.x, far.y, zs[i] * far.z};
  }
  return corners;
}

// The twelve edges as corner pairs: near rectangle, far rectangle, corner rays.
constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void Add_distinct(std::vector<vector_type>* points, const vector_type& p) {
  // A corner on the plane is found once for each of the three edges meeting there, so repeats are
  // dropped. The tolerance grows with distance: 0.00001 up to length 1, 0.01 at length 1000.
  for (const vector_type& q : *points)
    if (Vector_length(p - q) <= 1e-5f * std::max(1.0f, Vector_length(p))) return;
  points->push_back(p);
}

// The crossings of the plane with the frustum's edges (corners on the plane included).
std::vector<vector_type> Crossings(const clipping_plane_type& plane, const std::array<vector_type, 8>& corners) {
  std::vector<vector_type> points;
  auto side = [&](const vector_type& p) { return Dot_product(plane.plane.normal, p - plane.plane.point); };
  for (const auto& edge : kEdges) {
    const vector_type &a = corners[edge[0]], &b = corners[edge[1]];
    float sa = side(a), sb = side(b);
    if (sa == 0) Add_distinct(&points, a);
    if (sb == 0) Add_distinct(&points, b);
    // Only strictly opposite signs count as a crossing: an end on the plane was added above, and
    // an edge lying in the plane has no single crossing.
    if (!((sa < 0 && sb > 0) || (sa > 0 && sb < 0))) continue;
    const double from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    float out[3];
    if (std::isfinite(IntersectionRayPlane(&plane, from, to, out))) Add_distinct(&points, {out[0], out[1], out[2]});
  }
  return points;
}

// Orders the points of a convex polygon counter-clockwise about the axis.
void Order_around(std::vector<vector_type>* points, const vector_type& axis) {
  vector_type centre{0, 0, 0};
  for (const vector_type& p : *points) centre = centre + p;
  centre = centre * (1.0f / float(points->size()));
  // Needs a first point away from the mean; Cap_polygon rejects fewer than three points before
  // calling.
  vector_type u = Unit((*points)[0] - centre);
  vector_type v = Cross_product(axis, u);
  // The length of axis scales v alone, which changes the angles but not their order, so the
  // plane's normal need not be a unit vector.
  auto angle = [&](const vector_type& p) { return std::atan2(Dot_product(p - centre, v), Dot_product(p - centre, u)); };
  std::sort(points->begin(), points->end(),
            [&](const vector_type& a, const vector_type& b) { return angle(a) < angle(b); });
}

// The frustum of the current matrices and viewport, from its lower-left near and far corners.
bool Current_frustum(vector_type* near, vector_type* far) {
  GLdouble projection[16], model_view[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, model_view);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble n[3], f[3];
  // Window depth 0 is the near plane and 1 the far plane. The call fails when the combined matrix
  // has no inverse, and then no cap is drawn.
  if (!gluUnProject(viewport[0], viewport[1], 0, model_view, projection, viewport, &n[0], &n[1], &n[2]) ||
      !gluUnProject(viewport[0], viewport[1], 1, model_view, projection, viewport, &f[0], &f[1], &f[2]))
    return false;
  *near = {float(n[0]), float(n[1]), float(n[2])};
  *far = {float(f[0]), float(f[1]), float(f[2])};
  return true;
}

}  // namespace

const clipping_plane_type* addClipPlane(const clipping_plane_type* list) {
  if (!list) return nullptr;
  int count = Gl_clip_planes();
  glMatrixMode(GL_MODELVIEW);
  int k = 0;
  for (; list && k < count; list = list->next, k++) {
    const vector_type& p = list->plane.point;
    const vector_type& n = list->plane.normal;
    glPushMatrix();
    // glClipPlane transforms the equation by the model-view matrix current at the call. With the
    // origin moved to p the constant term is 0, which gives n · (x - p) >= 0, and the matrix can
    // be popped at once.
    glTranslatef(p.x, p.y, p.z);
    glEnable(GL_CLIP_PLANE0 + GLenum(k));
    const GLdouble equation[4] = {n.x, n.y, n.z, 0};
    glClipPlane(GL_CLIP_PLANE0 + GLenum(k), equation);
    glPopMatrix();
  }
  // With 6 slots and 8 planes the loop stops at k = 6 and this is the seventh plane.
  return list;
}

void disableClipPlanes() {
  int count = Gl_clip_planes();
  for (int k = 0; k < count; k++) glDisable(GL_CLIP_PLANE0 + GLenum(k));
}

float IntersectionRayPlane(const clipping_plane_type* plane, const double* from, const double* to, float* out) {
  const vector_type& n = plane->plane.normal;
  vector_type start{float(from[0]), float(from[1]), float(from[2])};
  vector_type d = Unit(vector_type{float(to[0] - from[0]), float(to[1] - from[1]), float(to[2] - from[2])});
  // The length of n cancels out. For n = (0, 1, 0), plane point (0, 5, 0) and a line from the
  // origin towards (0, 10, 0), t is 5. A parallel line divides by zero, and Crossings drops the
  // non-finite result.
  float t = (Dot_product(n, plane->plane.point) - Dot_product(n, start)) / Dot_product(n, d);
  vector_type p = start + d * t;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return t;
}

std::vector<vector_type> Cap_polygon(const plane_type& plane, const vector_type& near, const vector_type& far) {
  clipping_plane_type first{plane, nullptr};
  std::vector<vector_type> points = Crossings(first, Frustum_corners(near, far));
  if (points.size() < 3) return {};
  // The negated normal points into the removed side, which makes the order counter-clockwise from
  // there.
  Order_around(&points, -plane.normal);
  return points;
}

void DrawClipPlane(const clipping_plane_type* list) {
  const vector_type& n = list->plane.normal;
  if (Dot_product(n, list->plane.point) < 0) return;  // the eye is on the kept side
  vector_type near, far;
  if (!Current_frustum(&near, &far)) return;
  std::vector<vector_type> cap = Cap_polygon(list->plane, near, far);
  if (cap.empty()) return;
  glBegin(GL_POLYGON);
  glNormal3f(-n.x, -n.y, -n.z);
  for (const vector_type& p : cap) glVertex3f(p.x, p.y, p.z);
  glEnd();
}
