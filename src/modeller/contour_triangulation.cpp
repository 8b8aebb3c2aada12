// Triangles of a region bounded by contours, through GLU's polygon tessellator (no GL context needed).
#include "modeller/contour_triangulation.h"

#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace {

// What one tessellation gathers.
struct Tessellation {
  std::vector<int32_t> indices;  // the points of the triangles, three by three
  bool failed;                   // the tessellator reported an error, or gave something other than triangles
};

// Appends without letting an exception pass through the tessellator.
void Add_index(Tessellation* t, int32_t index) {
  try {
    t->indices.push_back(index);
  } catch (const std::bad_alloc&) {
    t->failed = true;
  }
}

void GLAPIENTRY On_begin(GLenum kind, void* data) {
  if (kind != GL_TRIANGLES) static_cast<Tessellation*>(data)->failed = true;
}

void GLAPIENTRY On_vertex(void* vertex, void* data) {
  Add_index(static_cast<Tessellation*>(data), *static_cast<const int32_t*>(vertex));
}

// With an edge-flag callback the tessellator gives separate triangles only.
void GLAPIENTRY On_edge_flag(GLboolean, void*) {}

// A meeting point of contours: the given point of the largest weight stands in for it.
void GLAPIENTRY On_combine(GLdouble[3], void* vertices[4], GLfloat weights[4], void** out, void*) {
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (vertices[k] && weights[k] > weights[best]) best = k;
  *out = vertices[best];
}

void GLAPIENTRY On_error(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

// Twice the signed area of the points first..end-1 (x, y, z each) as a closed contour.
double Twice_area(const std::vector<GLdouble>& xyz, int32_t first, int32_t end) {
  double twice = 0.0;
  for (int32_t k = first; k < end; ++k) {
    const size_t a = 3 * size_t(k), b = 3 * size_t(k + 1 < end ? k + 1 : first);
    twice += xyz[a] * xyz[b + 1] - xyz[b] * xyz[a + 1];
  }
  return twice;
}

// Runs the tessellator over the contours; coordinates and indices must outlive the run.
void Tessellate(const std::vector<GLdouble>& coordinates, const std::vector<int32_t>& indices,
                const int32_t* contour_ends, int32_t contour_count, Tessellation* t) {
  std::unique_ptr<GLUtesselator, void (*)(GLUtesselator*)> owner(gluNewTess(), gluDeleteTess);
  GLUtesselator* tess = owner.get();
  if (!tess) {
    t->failed = true;
    return;
  }
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
  gluTessNormal(tess, 0.0, 0.0, 1.0);  // triangles come counter-clockwise in x, y
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(On_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(On_vertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(On_edge_flag));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(On_combine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(On_error));
  gluTessBeginPolygon(tess, t);
  int32_t first = 0;
  for (int32_t c = 0; c < contour_count; first = contour_ends[c++]) {
    // The outer contour goes in counter-clockwise, the holes clockwise.
    const double area = Twice_area(coordinates, first, contour_ends[c]);
    const bool reverse = c == 0 ? area < 0.0 : area > 0.0;
    gluTessBeginContour(tess);
    for (int32_t n = first; n < contour_ends[c]; ++n) {
      const int32_t k = reverse ? contour_ends[c] - 1 - (n - first) : n;
      gluTessVertex(tess, const_cast<GLdouble*>(&coordinates[3 * size_t(k)]),
                    const_cast<int32_t*>(&indices[size_t(k)]));
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
}

}  // namespace

bool Triangulate_contours(const double* xy, const int32_t* contour_ends, int32_t contour_count,
                          std::vector<int32_t>* triangles) {
  const int32_t count = contour_count > 0 ? contour_ends[contour_count - 1] : 0;
  // The tessellator's sweep cannot order a point that is not finite: it reads outside its queues.
  for (int32_t k = 0; k < 2 * count; ++k)
    if (!std::isfinite(xy[k])) return false;
  std::vector<GLdouble> coordinates(3 * static_cast<size_t>(count));
  std::vector<int32_t> indices(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    coordinates[3 * size_t(k)] = xy[2 * k];
    coordinates[3 * size_t(k) + 1] = xy[2 * k + 1];
    indices[size_t(k)] = k;
  }
  Tessellation t = {};
  Tessellate(coordinates, indices, contour_ends, contour_count, &t);
  if (t.failed || t.indices.size() % 3 != 0) return false;
  const bool clockwise = contour_count > 0 && Twice_area(coordinates, 0, contour_ends[0]) < 0.0;
  for (size_t k = 0; k < t.indices.size(); k += 3) {
    if (clockwise) std::swap(t.indices[k + 1], t.indices[k + 2]);
    triangles->insert(triangles->end(), {t.indices[k], t.indices[k + 1], t.indices[k + 2]});
  }
  return true;
}
