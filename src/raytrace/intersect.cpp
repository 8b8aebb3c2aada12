#include "raytrace/intersect.h"

#include <cmath>

#include "foundation/coord_axes.h"
#include "foundation/errors.h"
#include "foundation/transform.h"
#include "raytrace/last_hit.h"
#include "raytrace/mesh_tracer.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/quadric_tracer.h"
#include "raytrace/quartic_tracer.h"
#include "raytrace/triangle_tracer.h"

namespace {

constexpr const char* kSource = "renderer/intersect";

ray_type To_local(ray_type ray, const ray_object_inst_type* inst) {
  Transform_vector_to_axes(&ray.direction, &inst->object_axes);
  Transform_point_to_axes(&ray.origin, &inst->object_axes);
  return ray;
}

// The solid kinds, which take the crossing wanted.
float Solid_intersection(const ray_type& ray, float t_min, float t_max, const ray_object_inst_type* inst,
                         intersection_type which) {
  const float* sweep = inst->sweep;
  switch (inst->kind) {
    case complex_object:
    case block_object:
      return Unit_cube_intersection(ray, t_min, t_max, which);
    case sphere_object:
      return Sphere_intersection(ray, t_min, t_max, which, sweep[0], sweep[1], sweep[2], sweep[3]);
    case cylinder_object:
      return Cylinder_intersection(ray, t_min, t_max, which, sweep[0], sweep[1]);
    case cone_object:
      return Cone_intersection(ray, t_min, t_max, which, inst->ratio, sweep[0], sweep[1]);
    case paraboloid_object:
      return Paraboloid_intersection(ray, t_min, t_max, which, sweep[0], sweep[1]);
    case hyperboloid1_object:
      return Hyperboloid1_intersection(ray, t_min, t_max, which, inst->ratio, sweep[0], sweep[1]);
    case hyperboloid2_object:
      return Hyperboloid2_intersection(ray, t_min, t_max, which, inst->ratio, sweep[0], sweep[1]);
    case torus_object:
      return Torus_intersection(ray, t_min, t_max, which, inst->ratio, sweep[0], sweep[1], sweep[2], sweep[3]);
    case blob_object:
      return Blob_intersection(ray, t_min, t_max, which, inst->metaballs, inst->threshold, inst->blob_scale);
    default:
      return kMissDistance;
  }
}

// The flat kinds without edges to share, which have no far side.
float Flat_intersection(const ray_type& ray, float t_min, float t_max, const ray_object_inst_type* inst) {
  const float* sweep = inst->sweep;
  switch (inst->kind) {
    case plane_object:
      return Plane_intersection(ray, t_min, t_max);
    case disk_object:
      return Disk_intersection(ray, t_min, t_max, sweep[0], sweep[1]);
    case ring_object:
      return Ring_intersection(ray, t_min, t_max, inst->ratio, sweep[0], sweep[1]);
    default:
      return kMissDistance;
  }
}

// The flat kinds with edges, which decide rays near them by the outline rule (with the ray in the frame around
// the instance, and in its own).
[[gnu::noinline]] float Ruled_flat_intersection(const ray_type& outer, const ray_type& ray, float t_min, float t_max,
                                                const ray_object_inst_type* inst) {
  const flat_rule_type rule = Flat_rule(outer, inst->object_axes, inst->corner_grid);
  triangle_type* triangles = inst->mesh_data ? inst->mesh_data->triangles : nullptr;
  switch (inst->kind) {
    case triangle_object:
      return Triangle_intersection(ray, t_min, t_max, &rule);
    case parallelogram_object:
      return Parallelogram_intersection(ray, t_min, t_max, &rule);
    case flat_polygon_object:
      return Polygon_triangle_intersection(ray, t_min, t_max, triangles, &rule);
    case shaded_triangle_object:
      return Shaded_triangle_intersection(ray, t_min, t_max, inst->normals, &rule);
    case shaded_polygon_object:
      return Shaded_polygon_triangle_intersection(ray, t_min, t_max, triangles, &rule);
    default:
      return kMissDistance;
  }
}

// Meshes and volumes, smooth or flat, through their triangle octrees; the same hit whichever crossing is
// wanted.
float Triangle_list_intersection(const ray_type& ray, float t_min, float t_max, const ray_object_inst_type* inst) {
  triangle_voxel_type* triangles = inst->mesh_data ? inst->mesh_data->triangle_voxels : nullptr;
  const bool smooth = inst->kind == mesh_object ? inst->mesh_flags[0] : inst->volume->smoothing;
  if (smooth) {
    return Smooth_triangle_mesh_intersection(ray, t_min, t_max, triangles, &last_ray_normal_interpolation,
                                             &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                             &last_ray_v_axis_interpolation);
  }
  return Triangle_mesh_intersection(ray, t_min, t_max, triangles, &last_ray_normal, &last_ray_texture_interpolation,
                                    &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation);
}

bool Is_solid(object_kind_type kind) {
  return (kind >= complex_object && kind <= hyperboloid2_object) || kind == torus_object || kind == block_object ||
         kind == blob_object;
}

// The curved kinds, which may be traced from their facets.
bool Is_curved(object_kind_type kind) {
  return (kind >= sphere_object && kind <= hyperboloid2_object) || kind == torus_object || kind == blob_object;
}

// The kinds a ray crosses once: the flat ones, unless traced from facets.
bool Crossed_once(const ray_object_inst_type* inst) {
  if (inst->kind > volume_object || inst->kind < complex_object) return false;  // for Dispatch to report
  if (inst->mesh_data && Is_curved(inst->kind)) return false;
  return !Is_solid(inst->kind) && inst->kind != mesh_object && inst->kind != volume_object;
}

// The hit of the ray (in the frame around the instance, and in the instance's own).
float Dispatch(const ray_type& outer, const ray_type& ray, float t_min, float t_max, const ray_object_inst_type* inst,
               intersection_type which) {
  if (inst->mesh_data && Is_curved(inst->kind)) {
    ray_type faces_ray = ray;  // distances along it are those along the ray
    if (inst->mesh_data->framed) Transform_ray(&faces_ray, &inst->mesh_data->to_faces);
    return Fast_mesh_intersection(faces_ray, t_min, t_max, inst->mesh_data->mesh_voxels);
  }
  if (inst->kind > volume_object || inst->kind < complex_object) {
    OVError(kErrBadCase, 0, kSource, 0, nullptr);
    return 0.0f;
  }
  if (Is_solid(inst->kind)) return Solid_intersection(ray, t_min, t_max, inst, which);
  if (inst->kind == mesh_object || inst->kind == volume_object) return Triangle_list_intersection(ray, t_min, t_max, inst);
  if (Ruled_flat_kind(inst->kind)) return Ruled_flat_intersection(outer, ray, t_min, t_max, inst);
  return Flat_intersection(ray, t_min, t_max, inst);
}

float Record(const ray_type& local, float t) {
  if (t < closest_t) {
    closest_t = t;
    closest_local_ray = local;
  }
  return t;
}

}  // namespace

void Init_intersect() {
  closest_t = kMissDistance;
  closest_local_ray = {zero_vector, zero_vector};
  source_face_ptr = nullptr;
  source_point_ptr = nullptr;
  target_face_ptr = nullptr;
  Init_quadric_tracer();
  Init_quartic_tracer();
}

float Closest_intersection(ray_type ray, float t_min, float t_max, ray_object_inst_type* inst) {
  const ray_type local = To_local(ray, inst);
  return Record(local, Dispatch(ray, local, t_min, t_max, inst, closest_hit));
}

float Second_closest_intersection(ray_type ray, float t_min, float t_max, ray_object_inst_type* inst) {
  if (Crossed_once(inst)) return kMissDistance;
  const ray_type local = To_local(ray, inst);
  return Record(local, Dispatch(ray, local, t_min, t_max, inst, second_closest_hit));
}

void Find_clipping_span(ray_type* ray, float* t_min, float* t_max, ray_object_inst_type* planes) {
  const float a = *t_min, b = *t_max;
  float near = a, far = b;
  for (ray_object_inst_type* plane = planes; plane; plane = plane->next) {
    if (!(far > near)) {
      *t_min = kMissDistance;
      return;
    }
    // The plane's normal in the group's unit cube, whose scales differ by axis and may shear: the gradient of
    // the plane's local z, the last row of its inverse frame (its frame's z axis tilts with the scales).
    const trans_type& inverse = plane->object_axes.inverse;
    const vector_type point = plane->object_axes.trans.origin;
    const vector_type normal{inverse.x_axis.z, inverse.y_axis.z, inverse.z_axis.z};
    const float den = Dot_product(normal, ray->direction);
    const float num = Dot_product(point - ray->origin, normal);
    if (num < 0.0f) {
      // From the removed side: kept from the crossing on, or nowhere when the ray heads away or runs along.
      near = den < 0.0f ? std::fmax(near, num / den) : kMissDistance;
    } else if (den > 0.0f) {
      far = std::fmin(far, num / den);
    }
  }
  if (far > near) {
    if (near > a) *t_min = near;
    if (far < b) *t_max = far;
  } else {
    *t_min = kMissDistance;
  }
}
