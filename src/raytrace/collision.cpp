#include "raytrace/collision.h"

#include "foundation/errors.h"
#include "foundation/transform.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/normals.h"
#include "raytrace/traverse.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"

namespace {

constexpr const char* kSource = "renderer/collision";

// The state of the query under way.
vector_type closest_point;
float closest_distance = kMissDistance;
bool collision_found = false;
vector_type collision_point;
vector_type collision_normal;

// Walks the view object in world coordinates (outer places its enclosing instance): visit(surface) sees each
// surface with its points transformed into the point data, and returns true to end the walk. Returns whether
// it ended. Frames are composed on the way down, so nesting is not limited to a stack's depth.
template <class Visit>
bool Walk_view_object(view_object_inst_type* object, const trans_type& outer, Visit& visit) {
  trans_type placed = object->trans;
  Transform_trans(&placed, &outer);
  bool ended = false;
  switch (object->kind) {
    case complex_view_inst:
      for (view_object_inst_type* inst = object->decl ? object->decl->first : nullptr; inst && !ended;
           inst = inst->next)
        ended = Walk_view_object(inst, placed, visit);
      break;
    case surface_view_inst:
      for (surface_type* surface = object->surface; surface && !ended; surface = surface->next) {
        Set_geometry(surface->geometry);
        Bind_point_geometry(surface, surface->geometry);
        Init_point_data(surface);
        Transform_point_geometry(&placed);
        ended = visit(surface);
      }
      break;
    default:
      OVError(kErrBadCase, 0, kSource, 0, nullptr);
  }
  return ended;
}

// Runs a walk from world coordinates.
template <class Visit>
void Query(view_object_inst_type* object, Visit visit) {
  Walk_view_object(object, unit_trans, visit);
}

vector_type World_position(const point_type* point) { return Get_point_data(point->id)->position; }

// Each edge of the surface, in topology order, as a ray from its first to its second point through b: a
// crossing strictly between the two is the collision.
bool Find_collision(surface_type* surface, ray_object_inst_type* b) {
  for (const edge_type* edge = surface->topology->first_edge; edge; edge = edge->next) {
    const vector_type p1 = World_position(edge->first_point), p2 = World_position(edge->second_point);
    ray_type ray{p1, p2 - p1};
    Begin_primary_search();
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    hit.primitive = b;
    const float t = Object_intersection(ray, 1e-6f, kMissDistance, &hit);
    if (t > 0 && t < 1) {
      collision_found = true;
      Find_ray_object_intersection(&ray, &hit, t);
      collision_point = ray.origin;
      collision_normal = ray.direction;
      return true;
    }
  }
  return false;
}

bool Find_object_collision(view_object_inst_type* a, ray_object_inst_type* b) {
  collision_found = false;
  collision_point = zero_vector;
  collision_normal = zero_vector;
  if (!b) return false;
  Query(a, [b](surface_type* surface) { return Find_collision(surface, b); });
  return collision_found;
}

// The nearest vertex by a distance measure; a strictly smaller distance replaces the best.
template <class Distance>
vector_type Find_closest_point(view_object_inst_type* object, Distance distance) {
  closest_point = zero_vector;
  closest_distance = kMissDistance;
  Query(object, [&](surface_type* surface) {
    for (const point_type* point = surface->topology->first_point; point; point = point->next) {
      const vector_type p = World_position(point);
      const float d = distance(p);
      if (d < closest_distance) {
        closest_distance = d;
        closest_point = p;
      }
    }
    return false;
  });
  return closest_point;
}

}  // namespace

bool Object_hits_object(view_object_inst_type* a, view_object_inst_type* b, vector_type* point, vector_type* normal) {
  if (!Find_object_collision(a, b->ray_object)) Find_object_collision(b, a->ray_object);
  if (!collision_found) return false;
  *point = collision_point;
  *normal = collision_normal;
  return true;
}

void Find_ray_object_intersection(ray_type* ray, const hierarchical_object_type* hit, float t) {
  const vector_type local = closest_local_ray.origin + closest_local_ray.direction * t;
  vector_type normal = Find_surface_normal(hit->primitive, local);
  ray_object_inst_type* object = nullptr;
  Convert_hierarchical_object(*hit, &object);
  coord_stack_type* frames = nullptr;
  coord_stack_type* normals = nullptr;
  int shader_depth = 0;
  const coord_axes_type *shader_axes = nullptr, *shader_normal_axes = nullptr;
  Create_coord_stack(*hit, &frames, &normals, &shader_depth, &shader_axes, &shader_normal_axes);
  Set_coord_stack_data(frames, normals, shader_depth);
  Set_ray_object(object);
  Inval_coords();
  Set_normal(&normal, primitive_coords);
  const vector_type world = Get_normal(world_coords);
  ray->origin = ray->origin + ray->direction * t;
  ray->direction = Vector_away(world, ray->direction);
}

vector_type Closest_to_plane_on_object(view_object_inst_type* object, const vector_type* plane_point,
                                       const vector_type* plane_normal) {
  const vector_type p0 = *plane_point, n = *plane_normal;
  return Find_closest_point(object, [p0, n](vector_type p) { return std::fabs(Dot_product(p - p0, n)); });
}

vector_type Closest_to_point_on_object(view_object_inst_type* object, const vector_type* point) {
  const vector_type p0 = *point;
  return Find_closest_point(object, [p0](vector_type p) {
    const vector_type d = p - p0;
    return Dot_product(d, d);
  });
}
