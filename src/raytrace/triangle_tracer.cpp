#include "raytrace/triangle_tracer.h"

#include <cmath>

#include "foundation/transform.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/planar_tracer.h"

namespace {

bool Around_source_point(const triangle_type* triangle) {
  if (!source_point_ptr) return false;
  for (const vertex_type* vertex : triangle->vertices) {
    if (vertex && vertex->point == source_point_ptr) return true;
  }
  return false;
}

// Where the ray hits the triangle (edges count) at a distance of at least 1e-6 inside the span.
bool Triangle_hit(ray_type ray, float t_min, float t_max, const triangle_type* triangle, float* t, float* x,
                  float* y) {
  if (Around_source_point(triangle)) return false;
  Transform_ray(&ray, &triangle->frame_inverse);
  const vector_type o = ray.origin, d = ray.direction;
  if (std::fabs(d.z) < 1e-6f) return false;
  *t = -o.z / d.z;
  if (*t < 1e-6f) return false;
  *x = o.x + *t * d.x;
  *y = o.y + *t * d.y;
  if (!(*x >= 0.0f && *y >= 0.0f && *x + *y <= 1.0f)) return false;
  return *t >= t_min && *t <= t_max;
}

// The nearest triangle hit (the first of equally near ones), its distance and point; the triangles of
// source_face_ptr are skipped, and the nearest one's face goes to target_face_ptr.
const triangle_type* Nearest_triangle(const ray_type& ray, float t_min, float t_max, triangle_type* triangles,
                                      float* t, float* x, float* y) {
  const triangle_type* nearest = nullptr;
  *t = kMissDistance;
  for (const triangle_type* triangle = triangles; triangle; triangle = triangle->next) {
    if (triangle->face && triangle->face == source_face_ptr) continue;
    float u, hx, hy;
    if (Triangle_hit(ray, t_min, t_max, triangle, &u, &hx, &hy) && u < *t) {
      nearest = triangle;
      *t = u;
      *x = hx;
      *y = hy;
    }
  }
  if (nearest) target_face_ptr = nearest->face;
  return nearest;
}

void Fill_surface_blends(const triangle_type* triangle, float w, float y, interpolation_type* texture,
                         interpolation_type* u_axis, interpolation_type* v_axis) {
  vertex_geometry_type* const* g = triangle->vertex_data;
  Fill_triangle_blend(texture, w, y, g[0]->texture, g[1]->texture, g[2]->texture);
  Fill_triangle_blend(u_axis, w, y, g[0]->u_tangent, g[1]->u_tangent, g[2]->u_tangent);
  Fill_triangle_blend(v_axis, w, y, g[0]->v_tangent, g[1]->v_tangent, g[2]->v_tangent);
}

}  // namespace

float Triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                 vector_type* normal, interpolation_type* texture, interpolation_type* u_axis,
                                 interpolation_type* v_axis) {
  float t, x, y;
  const triangle_type* hit = Nearest_triangle(ray, t_min, t_max, triangles, &t, &x, &y);
  if (!hit) return kMissDistance;
  *normal = hit->face_data->normal;
  Fill_surface_blends(hit, Triangle_weight(x, y), y, texture, u_axis, v_axis);
  return t;
}

float Smooth_triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                        interpolation_type* normal, interpolation_type* texture,
                                        interpolation_type* u_axis, interpolation_type* v_axis) {
  float t, x, y;
  const triangle_type* hit = Nearest_triangle(ray, t_min, t_max, triangles, &t, &x, &y);
  if (!hit) return kMissDistance;
  const float w = Triangle_weight(x, y);
  vertex_geometry_type* const* g = hit->vertex_data;
  Fill_triangle_blend(normal, w, y, g[0]->normal, g[1]->normal, g[2]->normal);
  Fill_surface_blends(hit, w, y, texture, u_axis, v_axis);
  return t;
}
