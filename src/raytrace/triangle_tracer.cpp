/*
 * Finds the nearest triangle that a ray hits by walking the octree leaves in ray order and testing
 * the triangles listed in each. Both public searches share Triangle_walk and differ only in the
 * callback that fills the caller's records, which runs again whenever a nearer triangle turns up,
 * so the last call's values stand. The source face and source point must be set before a search,
 * because they decide which triangles are passed over.
 */
#include "raytrace/triangle_tracer.h"

#include <cmath>

#include "foundation/transform.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/ray_outline.h"
#include "raytrace/voxel_tree.h"

namespace {

// Compares the points by identity, not by place: a triangle counts as soon as one of its vertices
// refers to the source point's own record. With no source point, nothing is left out.
bool Around_source_point(const triangle_type* triangle) {
  if (!source_point_ptr) return false;
  for (const vertex_type* vertex : triangle->vertices) {
    if (vertex && vertex->point == source_point_ptr) return true;
  }
  return false;
}

// Whether the ray passes through the triangle by the outline rule, on its corners' own places, which the
// triangles around an edge or a corner share.
bool Ray_through_corners(const ray_type& ray, const triangle_type* triangle) {
  vector_type corners[3];
  for (int n = 0; n < 3; n++) corners[n] = triangle->vertices[n]->point->point_geometry->position;
  return Ray_through_outline(ray, corners, 3);
}

// The distance of a triangle node, and where it was hit, from its mailbox or a new test.
float Node_distance(triangle_node_type* node, const ray_type& ray, float t_min, float t_max) {
  if (Mailbox_answers(node->mailbox, ray)) return node->mailbox.distance;
  // A miss is stored as well, so a triangle listed in several leaves is tested once per ray either
  // way. After a miss hit_x and hit_y may hold values of the rejected test, but they are read only
  // for a triangle that became the nearest.
  float t = kMissDistance, x = 0, y = 0;
  if (!Mesh_triangle_hit(ray, t_min, t_max, node->triangle, &t, &x, &y)) t = kMissDistance;
  Fill_mailbox(&node->mailbox, ray, t);
  node->hit_x = x;
  node->hit_y = y;
  return t;
}

// The walk; fill(node) for each new nearest triangle.
template <class Fill>
float Triangle_walk(const ray_type& ray, float t_min, float t_max, triangle_voxel_type* root, Fill fill) {
  return Walk_leaves(ray, root, [&](const triangle_voxel_type* leaf, float* result) {
    for (const triangle_node_ref_type* ref = leaf->triangles; ref; ref = ref->next) {
      triangle_node_type* node = ref->node;
      // The first check matters: without it, a null source_face_ptr would match every triangle
      // that has no face and skip them all.
      if (node->triangle->face && node->triangle->face == source_face_ptr) continue;
      const float t = Node_distance(node, ray, t_min, t_max);
      // On equal distances the triangle found first stays. Meeting the same triangle again in a
      // later leaf gives the same distance, so it is not filled twice.
      if (t < *result) {
        *result = t;
        target_face_ptr = node->triangle->face;
        fill(node);
      }
    }
  });
}

}  // namespace

bool Mesh_triangle_hit(ray_type ray, float t_min, float t_max, const triangle_type* triangle, float* t, float* x,
                       float* y) {
  if (Around_source_point(triangle)) return false;
  // Transform_ray overwrites ray, while the rounding band and the corner test need the ray as it
  // came.
  const ray_type outer = ray;
  Transform_ray(&ray, &triangle->frame_inverse);
  const vector_type o = ray.origin, d = ray.direction;
  // The ray runs almost parallel to the triangle's plane, so the division below would give no
  // useful distance.
  if (std::fabs(d.z) < 1e-6f) return false;
  *t = -o.z / d.z;
  if (*t < 1e-6f) return false;
  *x = o.x + *t * d.x;
  *y = o.y + *t * d.y;
  // The distance to the nearest edge in unit coordinates, negative outside: (0.2, 0.3) gives 0.2,
  // while (0.7, 0.4) gives -0.1.
  const float margin = std::fmin(std::fmin(*x, *y), 1.0f - *x - *y);
  const float band = Triangle_rounding(triangle->frame_inverse, outer, *t);
  // Only points within the rounding band go to the slower corner test. With a band of 0.001, a
  // margin of 0.002 is a hit and -0.002 a miss at once, while -0.0005 is left to the corners. Both
  // ends of the span count as inside.
  if (margin < -band || (margin <= band && !Ray_through_corners(outer, triangle))) return false;
  return *t >= t_min && *t <= t_max;
}

float Triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_voxel_type* root,
                                 vector_type* normal, interpolation_type* texture, interpolation_type* u_axis,
                                 interpolation_type* v_axis) {
  return Triangle_walk(ray, t_min, t_max, root, [&](const triangle_node_type* node) {
    *normal = node->triangle->face_data->normal;
    Fill_triangle_blends(node->triangle, node->hit_x, node->hit_y, nullptr, texture, u_axis, v_axis);
  });
}

float Smooth_triangle_mesh_intersection(ray_type ray, float t_min, float t_max, triangle_voxel_type* root,
                                        interpolation_type* normal, interpolation_type* texture,
                                        interpolation_type* u_axis, interpolation_type* v_axis) {
  return Triangle_walk(ray, t_min, t_max, root, [&](const triangle_node_type* node) {
    Fill_triangle_blends(node->triangle, node->hit_x, node->hit_y, normal, texture, u_axis, v_axis);
  });
}
