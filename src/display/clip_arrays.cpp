// Clipping the vertex arrays by the planes past OpenGL's own.
#include "display/clip_arrays.h"

#include <cmath>
#include <utility>

#include "modeller/clipping.h"

namespace {

// A corner with everything that is interpolated along a cut.
struct corner {
  vector_type point;   // in the source's space
  vector_type eye;     // the point in eye space, where the planes are
  vector_type normal;  // zero without source normals
  float u, v;          // zero without source coordinates
};

corner Corner(const array_source& s, uint32_t id) {
  corner c{};
  const float* p = s.vertices + 3 * size_t(id);
  c.point = {p[0], p[1], p[2]};
  c.eye = c.point;
  Transform_point(&c.eye, &s.to_eye);
  if (s.normals) c.normal = {s.normals[3 * size_t(id)], s.normals[3 * size_t(id) + 1], s.normals[3 * size_t(id) + 2]};
  if (s.textures) {
    c.u = s.textures[2 * size_t(id)];
    c.v = s.textures[2 * size_t(id) + 1];
  }
  return c;
}

corner Between(const corner& a, const corner& b, float t) {
  return {a.point + (b.point - a.point) * t, a.eye + (b.eye - a.eye) * t, a.normal + (b.normal - a.normal) * t,
          a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// The signed distance from the plane, positive on its kept side; not a number counts as removed.
float Side(const plane_type& plane, const corner& c) { return Dot_product(plane.normal, c.eye - plane.point); }

void Append(const corner& c, clipped_arrays* out) {
  out->ids.push_back(uint32_t(out->ids.size()));
  out->vertices.insert(out->vertices.end(), {c.point.x, c.point.y, c.point.z});
  out->normals.insert(out->normals.end(), {c.normal.x, c.normal.y, c.normal.z});
  out->textures.insert(out->textures.end(), {c.u, c.v});
}

uint32_t Id(const uint32_t* ids, int32_t i) { return ids ? ids[i] : uint32_t(i); }

// The part of the convex polygon on the plane's kept side, into kept (which may end up with fewer than
// three corners), without a corner twice.
void Cut_polygon(const std::vector<corner>& polygon, const plane_type& plane, std::vector<corner>* kept) {
  kept->clear();
  for (size_t i = 0; i < polygon.size(); i++) {
    const corner &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
    float da = Side(plane, a), db = Side(plane, b);
    if (da >= 0) kept->push_back(a);
    // A corner on the plane is kept as it is: only an edge from one side strictly to the other is cut.
    if (((da > 0 && db < 0) || (da < 0 && db > 0)) && std::isfinite(da) && std::isfinite(db))
      kept->push_back(Between(a, b, da / (da - db)));
  }
}

// Cuts the segment to the plane's kept side; false when nothing of it is left.
bool Cut_segment(corner* a, corner* b, const plane_type& plane) {
  float da = Side(plane, *a), db = Side(plane, *b);
  if (!std::isfinite(da) || !std::isfinite(db) || (da < 0 && db < 0)) return false;
  if (da < 0) *a = Between(*a, *b, da / (da - db));
  if (db < 0) *b = Between(*b, *a, db / (db - da));
  return true;
}

bool Kept(const corner& c, const clipping_plane_type* planes) {
  for (; planes; planes = planes->next)
    if (!(Side(planes->plane, c) >= 0)) return false;
  return true;
}

}  // namespace

void Clip_triangle_arrays(const array_source& source, const uint32_t* ids, int32_t id_count,
                          const clipping_plane_type* planes, clipped_arrays* out) {
  std::vector<corner> polygon, kept;
  for (int32_t i = 0; i + 2 < id_count; i += 3) {
    polygon = {Corner(source, Id(ids, i)), Corner(source, Id(ids, i + 1)), Corner(source, Id(ids, i + 2))};
    for (const clipping_plane_type* p = planes; p && polygon.size() >= 3; p = p->next) {
      Cut_polygon(polygon, p->plane, &kept);
      std::swap(polygon, kept);
    }
    for (size_t k = 1; k + 1 < polygon.size(); k++) {
      Append(polygon[0], out);
      Append(polygon[k], out);
      Append(polygon[k + 1], out);
    }
  }
}

void Clip_segment_arrays(const array_source& source, const uint32_t* ids, int32_t id_count,
                         const clipping_plane_type* planes, clipped_arrays* out) {
  for (int32_t i = 0; i + 1 < id_count; i += 2) {
    corner a = Corner(source, Id(ids, i)), b = Corner(source, Id(ids, i + 1));
    bool left = true;
    for (const clipping_plane_type* p = planes; p && left; p = p->next) left = Cut_segment(&a, &b, p->plane);
    if (!left) continue;
    Append(a, out);
    Append(b, out);
  }
}

std::vector<uint32_t> Kept_points(const array_source& source, const uint32_t* ids, int32_t id_count,
                                  const clipping_plane_type* planes) {
  std::vector<uint32_t> kept;
  for (int32_t i = 0; i < id_count; i++)
    if (Kept(Corner(source, Id(ids, i)), planes)) kept.push_back(Id(ids, i));
  return kept;
}
