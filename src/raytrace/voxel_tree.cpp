/*
 * Finds where a ray begins its walk through the cube -1..1: at its own origin if that lies inside,
 * else at the nearest side crossed ahead.
 */
#include "raytrace/voxel_tree.h"

#include <cmath>

namespace {

void Set_component(vector_type* v, int axis, float value) { (axis == 0 ? v->x : axis == 1 ? v->y : v->z) = value; }

}  // namespace

float Voxel_intersection(ray_type ray, vector_type* entry) {
  float best = kMissDistance;
  for (int axis = 0; axis < 3; axis++) {
    const float d = Component(ray.direction, axis);
    if (d == 0) continue;
    // Only the side facing the ray can be its entry: from x = 3 with direction -1 that is x = 1,
    // at t = (1 - 3) / -1 = 2.
    const float side = d < 0 ? 1.0f : -1.0f;
    const float t = (side - Component(ray.origin, axis)) / d;
    if (!(t >= 0 && t < best)) continue;
    vector_type p = ray.origin + ray.direction * t;
    bool inside = true;
    for (int other = 0; other < 3; other++)
      if (other != axis && !(std::fabs(Component(p, other)) <= 1)) inside = false;
    if (!inside) continue;
    // Removes the rounding of p, so the entry lies exactly on the side.
    Set_component(&p, axis, side);
    best = t;
    *entry = p;
  }
  return best;
}

bool Walk_start(const ray_type& ray, vector_type* start) {
  const vector_type o = ray.origin;
  *start = o;
  if (std::fabs(o.x) <= 1 && std::fabs(o.y) <= 1 && std::fabs(o.z) <= 1) return true;
  return Voxel_intersection(ray, start) != kMissDistance;
}
