// The brute-force tracers, oracles of the octree walks: every face of a surface, or every triangle of a
// list, tested in list order; the first of equally near hits wins.
#pragma once

#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/mesh_tracer.h"
#include "raytrace/triangle_tracer.h"

inline float Brute_force_mesh_intersection(const ray_type& ray, float t_min, float t_max, surface_type* surface,
                                           face_type** nearest) {
  float result = kMissDistance;
  *nearest = nullptr;
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    if (face == source_face_ptr) continue;
    const float w = Face_intersection(ray, t_min, t_max, face);
    if (w < result) {
      result = w;
      *nearest = face;
    }
  }
  return result;
}

inline float Brute_force_triangle_intersection(const ray_type& ray, float t_min, float t_max,
                                               const triangle_type* triangles, const triangle_type** nearest) {
  float result = kMissDistance;
  *nearest = nullptr;
  for (const triangle_type* triangle = triangles; triangle; triangle = triangle->next) {
    if (triangle->face && triangle->face == source_face_ptr) continue;
    float t, x, y;
    if (Mesh_triangle_hit(ray, t_min, t_max, triangle, &t, &x, &y) && t < result) {
      result = t;
      *nearest = triangle;
    }
  }
  return result;
}
