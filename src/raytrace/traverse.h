// The nearest hit of a ray in the ray tracer's copy of the scene: nested instances are entered through their
// unit cubes, a declaration's octree is walked leaf by leaf, clipping planes narrow the span, and the hit is
// recorded as its path of enclosing instances. Turns such a path back into the frames and attributes that
// shading needs.
//
// A search keeps no state between rays but the mailboxes, which answer only within one search (a mailbox
// names the search it was filled in), and the records shared with the intersectors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "foundation/transform_stack.h"
#include "raytrace/ray_scene.h"

// Whether an instance tested again with the same ray in one search answers from its mailbox (true).
extern bool g_use_mailboxes;

// The path a secondary ray leaves from, and whether the current search is one.
extern hierarchical_object_type originating_object;
extern bool ray_originates_from_object;

// The record that Convert_hierarchical_object and Transform_hierarchical_object overwrite while no shader
// state is saved.
extern ray_object_inst_type* global_object_ptr;

// Clears the origin, the mailbox switch and the search count; makes the shared records.
void Init_walk_voxels();

// Frees the converted objects and the coordinate stacks of the walk.
void Free_walk_voxels();

// Starts a new search for a ray from the eye: new mailbox key, no nearest hit, no source face or point.
void Begin_primary_search();

// Nearest hit in (tmin, tmax) of a ray from the eye, in world coordinates; 1e38 when none.
float Primary_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit);

// The number of the current ray search: one more for every search begun since Init_walk_voxels.
uint32_t Ray_search_number();

// The same for a ray leaving the surface point of origin, which it does not hit again there.
float Secondary_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                                 const hierarchical_object_type* origin);

// As Secondary_ray_intersection, skipping planes placed directly in the scene.
float Shadow_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                              const hierarchical_object_type* origin);

// A primitive with the instances that place it in the scene, outermost first (no more than a path's slots).
struct placed_primitive_type {
  ray_object_inst_type* primitive;
  ray_object_inst_type* const* levels;
  int32_t depth;
};

// The only primitives a shadow ray can meet: the scene's planes, and the others near its way.
struct shadow_blockers_type {
  std::span<const placed_primitive_type> planes;
  std::span<placed_primitive_type> listed;
};

// The primitive that blocked the last shadow ray searched toward a light, with its levels; depth -1 for none.
struct last_blocker_type {
  ray_object_inst_type* primitive = nullptr;
  ray_object_inst_type* levels[kHierarchyDepth];
  int32_t depth = -1;
};

// Whether anything lies in (tmin, tmax) on a ray leaving the surface point of origin: a secondary search
// that ends at the first hit it finds, or given the only primitives the ray can meet, a test of each of them
// as a search tests it through its levels (none of them may keep hit records). A listed primitive found in the
// way moves to the front of its list, where the next ray from nearby likely meets it first. Before a search,
// *last is tested likewise, and a search's blocker that keeps no hit records becomes *last.
bool Shadow_ray_blocked(ray_type ray, float tmin, float tmax, const hierarchical_object_type& origin,
                        const std::optional<shadow_blockers_type>& blockers, last_blocker_type* last);

// Whether a hit with the primitive leaves records of it for shading.
bool Keeps_hit_records(const ray_object_inst_type* prim);

// Nearest hit with hit->primitive, which lies inside hit's path; a hit replaces *hit by the path to the
// primitive hit. A result equal to tmax is a miss (1e38).
float Object_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit);

// Whether a search may pass obj by without testing it: a traced (not faceted) sphere whose ball (ball_reach
// about its frame's origin) the ray's line passes outside by more than 3e-4 of its distance, far beyond the
// rounding of this test and of the exact one, which cannot hit what this rules out. Inline: a search asks it of
// every object it meets.
inline bool Out_of_reach(const ray_type& ray, const ray_object_inst_type* obj) {
  if (obj->kind != sphere_object || obj->mesh_data) return false;
  const vector_type o = obj->object_axes.trans.origin - ray.origin, d = ray.direction;
  const float oo = Dot_product(o, o), dd = Dot_product(d, d), od = Dot_product(o, d);
  // (a + b)² <= 1.01 a² + 101 b² with a the widened radius and b the distance's share.
  return oo * dd - od * od > (obj->ball_reach + 1e-5f * oo) * dd;
}

// One primitive, avoiding the surface point a secondary ray leaves from.
float Primitive_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit);

// The leaf the ray enters after leaving voxel, or null at the unit cube's boundary.
voxel_type* Next_voxel(voxel_type* voxel, ray_type ray);

// The same primitive reached through the same path.
bool Same_hierarchical_object(const hierarchical_object_type& a, const hierarchical_object_type& b);

// The frames from the scene down to the hit primitive (outermost first), and the frame of the innermost
// shader with its depth (0 with no shader).
void Create_coord_stack(const hierarchical_object_type& hit, coord_stack_type** frames, coord_stack_type** normals,
                        int* shader_depth, const coord_axes_type** shader_axes,
                        const coord_axes_type** shader_normal_axes);

// The hit primitive with the attributes of its path merged in, innermost first; its frames stay its own. Each
// count of saved shader states has its own record, so a hit shaded inside another's shading (its shadow,
// reflected and refracted rays) leaves the outer record as it was.
void Convert_hierarchical_object(const hierarchical_object_type& hit, ray_object_inst_type** object);

// The attributes of the record Convert_hierarchical_object would make for hit, merged in that record without
// copying the rest of the primitive.
const object_attributes_type& Converted_attributes(const hierarchical_object_type& hit);

// The shader of the record Convert_hierarchical_object would make for hit, found without making it.
stmt_type* Converted_shader(const hierarchical_object_type& hit);

// As Convert_hierarchical_object, with the object frames carried out to world coordinates.
void Transform_hierarchical_object(const hierarchical_object_type& hit, ray_object_inst_type** object);

// For its life, a scan of a scene without shaders, whose copy nothing changes while it is traced, keeps the
// frames and merged attributes made for a path until a hit on another path needs them made anew.
class Scan_path_keeping {
 public:
  Scan_path_keeping();
  ~Scan_path_keeping();
  Scan_path_keeping(const Scan_path_keeping&) = delete;
  Scan_path_keeping& operator=(const Scan_path_keeping&) = delete;
};
