#include "raytrace/shaded_polygon_tracer.h"

#include "foundation/coord_axes.h"
#include "foundation/transform.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"

namespace {

// Where an edge of the loop crosses the frame's x axis: at x, a fraction f of the way from a to b, at the
// ray distance depth.
struct edge_crossing {
  bool found = false;
  float x = 0, f = 0, depth = 0;
  const shaded_polygon_vertex_type* a = nullptr;
  const shaded_polygon_vertex_type* b = nullptr;
};

// The frame at the ray's origin whose z axis is the ray's direction.
coord_axes_type Ray_frame(const ray_type& ray) {
  const binormal_type across = Normal_to_binormal(ray.direction);
  const trans_type frame{ray.origin, across.u, across.v, ray.direction};
  coord_axes_type axes;
  Trans_to_axes(&axes, &frame);
  return axes;
}

// The crossing of the edge a-b when its ends lie strictly on opposite sides of the x axis.
bool Cross_x_axis(const coord_axes_type& axes, const shaded_polygon_vertex_type* a,
                  const shaded_polygon_vertex_type* b, edge_crossing* crossing) {
  vector_type pa = a->position, pb = b->position;
  Transform_point_to_axes(&pa, &axes);
  Transform_point_to_axes(&pb, &axes);
  if (!((pa.y > 0.0f && pb.y < 0.0f) || (pa.y < 0.0f && pb.y > 0.0f))) return false;
  const float f = pa.y / (pa.y - pb.y);
  *crossing = {true, pa.x + (pb.x - pa.x) * f, f, pa.z + (pb.z - pa.z) * f, a, b};
  return true;
}

void Fill_blends(const edge_crossing& near_side, const edge_crossing& far_side, float w) {
  for (interpolation_type* blend : {&last_ray_normal_interpolation, &last_ray_texture_interpolation,
                                    &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation}) {
    blend->t = w;
  }
  interpolation_type& normal = last_ray_normal_interpolation;
  interpolation_type& texture = last_ray_texture_interpolation;
  normal.u = texture.u = near_side.f;
  normal.v = texture.v = far_side.f;
  normal.A = near_side.a->normal;
  normal.B = near_side.b->normal;
  normal.C = far_side.a->normal;
  normal.D = far_side.b->normal;
  texture.A = near_side.a->texture;
  texture.B = near_side.b->texture;
  texture.C = far_side.a->texture;
  texture.D = far_side.b->texture;
}

}  // namespace

float Shaded_polygon_intersection(ray_type ray, float t_min, float t_max, shaded_polygon_vertex_type* vertices) {
  if (ray.direction == zero_vector) return kMissDistance;
  const coord_axes_type axes = Ray_frame(ray);
  // Crossings beyond the ray (x > 0) are counted; the nearest on each side frames the hit.
  edge_crossing beyond, behind;
  int count = 0;
  for (const shaded_polygon_vertex_type* a = vertices; a; a = a->next) {
    const shaded_polygon_vertex_type* b = a->next ? a->next : vertices;
    edge_crossing crossing;
    if (!Cross_x_axis(axes, a, b, &crossing)) continue;
    if (crossing.x > 0.0f) {
      ++count;
      if (!beyond.found || crossing.x < beyond.x) beyond = crossing;
    } else if (!behind.found || crossing.x > behind.x) {
      behind = crossing;
    }
  }
  if (count % 2 == 0 || !behind.found) return kMissDistance;
  const float w = behind.x / (behind.x - beyond.x);
  const float t = behind.depth + (beyond.depth - behind.depth) * w;
  if (!(t >= t_min && t <= t_max)) return kMissDistance;
  Fill_blends(behind, beyond, w);
  return t;
}
