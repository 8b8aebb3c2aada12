#include "raytrace/mesh_tracer.h"

#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"

namespace {

const point_type* Start_point(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_point : directed->edge->second_point;
}

const point_type* End_point(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->second_point : directed->edge->first_point;
}

bool Has_point(const cycle_type* cycle, const point_type* point) {
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    if (Start_point(d) == point) return true;
  }
  return false;
}

// A coordinate plane of the inside test: the coordinate the edges are cut at (a) and the one compared (b).
struct crossing_plane {
  float vector_type::*a;
  float vector_type::*b;
};

// Whether a ray from h along +b crosses the cycle's edges an odd number of times (a cut exactly at an end
// counts for that edge).
bool Odd_crossings(const cycle_type* cycle, vector_type h, crossing_plane plane) {
  int count = 0;
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    const vector_type p1 = Start_point(d)->point_geometry->position;
    const vector_type p2 = End_point(d)->point_geometry->position;
    if (p1.*plane.a == p2.*plane.a) continue;
    const float s = (h.*plane.a - p1.*plane.a) / (p2.*plane.a - p1.*plane.a);
    if (s >= 0.0f && s <= 1.0f && p1.*plane.b + s * (p2.*plane.b - p1.*plane.b) > h.*plane.b) ++count;
  }
  return count % 2 == 1;
}

// Whether h, in the face's plane, lies inside its outer cycle: the xy plane when the normal has a z
// component, the yz plane when it has an x component, then the xz plane when it has a y component and
// fewer than two planes were tried. Every plane tried must agree.
bool Inside_cycle(const cycle_type* cycle, vector_type n, vector_type h) {
  int passed = 0;
  if (n.z != 0.0f) {
    if (!Odd_crossings(cycle, h, {&vector_type::y, &vector_type::x})) return false;
    ++passed;
  }
  if (n.x != 0.0f) {
    if (!Odd_crossings(cycle, h, {&vector_type::z, &vector_type::y})) return false;
    ++passed;
  }
  if (n.y != 0.0f && passed < 2) {
    if (!Odd_crossings(cycle, h, {&vector_type::z, &vector_type::x})) return false;
  }
  return true;
}

float Face_distance(const ray_type& ray, float t_min, float t_max, const face_type* face) {
  const cycle_type* cycle = face->first_cycle;
  if (!cycle || !cycle->first_directed_edge) return kMissDistance;
  if (source_point_ptr && Has_point(cycle, source_point_ptr)) return kMissDistance;
  const vector_type n = face->face_geometry->normal;
  const vector_type p = Start_point(cycle->first_directed_edge)->point_geometry->position;
  const float den = Dot_product(ray.direction, n);
  if (den == 0.0f) return kMissDistance;
  const float w = Dot_product(p - ray.origin, n) / den;
  if (!(w >= 1e-6f)) return kMissDistance;
  if (!Inside_cycle(cycle, n, ray.origin + ray.direction * w)) return kMissDistance;
  return w >= t_min && w <= t_max ? w : kMissDistance;
}

}  // namespace

float Fast_mesh_intersection(ray_type ray, float t_min, float t_max, surface_type* surface) {
  float result = kMissDistance;
  if (!surface || !surface->topology) return result;
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    if (face == source_face_ptr) continue;
    const float w = Face_distance(ray, t_min, t_max, face);
    if (w < result) {
      result = w;
      target_face_ptr = face;
    }
  }
  return result;
}
