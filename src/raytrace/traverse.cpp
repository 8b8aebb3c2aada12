// The hierarchical ray search and the frames of a hit path.
#include "raytrace/traverse.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "modeller/extents.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/octree.h"
#include "raytrace/shader_state.h"
#include "raytrace/voxel_tree.h"

bool g_use_mailboxes = true;
hierarchical_object_type originating_object;
bool ray_originates_from_object = false;
ray_object_inst_type* global_object_ptr = nullptr;

namespace {

// The path whose frames or merged attributes a record holds, while a scan keeps paths.
struct kept_path_type {
  bool valid = false;
  hierarchical_object_type path;
};

// A converted record and the path whose attributes it holds.
struct converted_type {
  ray_object_inst_type record;
  kept_path_type merged;
};

// The converted records, one for each shader state saved: a hit shaded inside another's shading (a shadow,
// reflected or refracted ray, after Save_shader_state) keeps the outer hit's record intact. Entry 0 is what
// global_object_ptr points to.
std::vector<std::unique_ptr<converted_type>> converted_objects;
coord_stack_type* global_coord_stack_ptr = nullptr;
coord_stack_type* global_normal_stack_ptr = nullptr;
bool keeping_paths = false;  // a Scan_path_keeping is alive
kept_path_type kept_frames;  // the path whose frames the two stacks above hold
uint32_t ray_search_number = 0;        // the current search; mailboxes of other searches are stale
bool first_hit_search = false;         // the search ends at its first hit, whichever that is

// Object_intersection for an object within the ray's reach.
float Reached_object_intersection(const ray_type& ray, float tmin, float tmax, hierarchical_object_type* hit);

void Begin_search() {
  if (++ray_search_number == 0) ray_search_number = 1;
  closest_t = kMissDistance;
}

// Tests one member of a declaration with the path to it; a nearer hit replaces *hit and *best.
void Test_member(const ray_type& ray, float tmin, float* best, ray_object_inst_type* member,
                 const hierarchical_object_type& inside, hierarchical_object_type* hit) {
  if (Out_of_reach(ray, member)) return;  // before the path is copied
  hierarchical_object_type candidate;
  Copy_hierarchical_obj(&candidate, inside);
  candidate.primitive = member;
  const float t = Reached_object_intersection(ray, tmin, *best, &candidate);
  if (t < *best) {
    Copy_hierarchical_obj(hit, candidate);
    *best = t;
  }
}

// Whether a hit at best comes before the leaf's exit at exit by more than rounding: every nearer hit lies in
// the leaves walked so far.
bool Before_exit(float best, float exit) {
  constexpr float kSlack = 1e-3f;
  return best < exit - kSlack * std::fabs(exit);
}

// Walks the leaves from entry, testing their members, until a leaf that holds the nearest hit.
void Walk_octree(const ray_type& ray, float tmin, float* best, vector_type entry, voxel_type* root,
                 const hierarchical_object_type& inside, hierarchical_object_type* hit) {
  voxel_type* leaf = Leaf_containing(root, entry);
  for (int steps = 0; leaf && steps < kMaxWalkSteps; steps++) {
    const float before = *best;
    for (object_ref_type* ref = leaf->objects; ref; ref = ref->next) {
      Test_member(ray, tmin, best, ref->object, inside, hit);
      if (first_hit_search && *best < before) return;
    }
    if (*best < before && Point_in_extent_box(ray.origin + ray.direction * *best, leaf->extent)) return;
    float exit;
    const int side = Exit_side(leaf, ray, &exit);
    if (Before_exit(*best, exit)) return;
    leaf = Leaf_across(leaf, side, ray, exit);
  }
}

float Complex_intersection(const ray_type& ray, float tmin, float tmax, ray_object_inst_type* obj,
                           hierarchical_object_type* hit) {
  ray_object_decl_type* decl = obj->decl;
  if (!decl->first) return kMissDistance;  // nothing to hit, as for a lamp's object
  ray_type local = ray;
  Transform_ray_to_axes(&local, &obj->object_axes);
  vector_type entry;
  const bool entered = Walk_start(local, &entry);
  if (decl->first_clipping_plane) Find_clipping_span(&local, &tmin, &tmax, decl->first_clipping_plane);
  hierarchical_object_type inside;
  Copy_hierarchical_obj(&inside, *hit);
  inside.face = nullptr;
  inside.point = nullptr;
  Enter_level(&inside, obj);
  float best = tmax;
  if (tmin < tmax && (entered || decl->contains_plane)) {
    if (decl->voxels) {
      Walk_octree(local, tmin, &best, entry, decl->voxels, inside, hit);
    } else {
      for (ray_object_inst_type* member = decl->first; member && !(first_hit_search && best < tmax);
           member = member->next)
        Test_member(local, tmin, &best, member, inside, hit);
    }
  }
  if (first_hit_search && best < tmax) return best;
  // Without an octree every member, planes included, was tested above.
  if (tmin < tmax && decl->contains_plane && decl->voxels) {
    for (ray_object_inst_type* member = decl->first; member; member = member->next) {
      if (member->kind != plane_object) continue;
      hierarchical_object_type candidate;
      Copy_hierarchical_obj(&candidate, inside);
      candidate.primitive = member;
      const float t = Primitive_intersection(local, tmin, best, &candidate);
      if (t < best) {
        Copy_hierarchical_obj(hit, candidate);
        best = t;
      }
    }
  }
  return best == tmax ? kMissDistance : best;
}

// Keeps the intersector's records of a hit with the primitive, for shading after later tests; see
// Keeps_hit_records.
void Keep_hit_records(ray_object_inst_type* prim) {
  ray_mesh_data_type* data = prim->mesh_data;
  switch (prim->kind) {
    case shaded_triangle_object:
      if (prim->interpolation) *prim->interpolation = last_ray_normal_interpolation;
      return;
    case shaded_polygon_object:
      if (data) data->normal_interpolation = last_ray_normal_interpolation;
      break;
    case mesh_object:
    case volume_object: {
      const bool smooth = prim->kind == mesh_object ? prim->mesh_flags[0] : prim->volume->smoothing;
      if (data && smooth) data->normal_interpolation = last_ray_normal_interpolation;
      if (data && !smooth) data->face_normal = last_ray_normal;
      break;
    }
    case flat_polygon_object:
      break;
    default:
      return;
  }
  if (!data) return;
  data->texture_interpolation = last_ray_texture_interpolation;
  data->u_axis_interpolation = last_ray_u_axis_interpolation;
  data->v_axis_interpolation = last_ray_v_axis_interpolation;
}

float Scene_search(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit, bool skip_planes) {
  float best = tmax;
  for (ray_object_inst_type* inst = raytracing_scene_ptr; inst && !(first_hit_search && best < tmax);
       inst = inst->next) {
    if (skip_planes && inst->kind == plane_object) continue;
    hierarchical_object_type candidate;
    Init_hierarchical_obj(&candidate);
    candidate.primitive = inst;
    const float t = Object_intersection(ray, tmin, best, &candidate);
    if (t < best) {
      Copy_hierarchical_obj(hit, candidate);
      best = t;
    }
  }
  return best;
}

void Begin_secondary_search(const hierarchical_object_type& origin) {
  Begin_search();
  ray_originates_from_object = true;
  Copy_hierarchical_obj(&originating_object, origin);
}

float Secondary_search(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                       const hierarchical_object_type* origin, bool skip_planes) {
  Begin_secondary_search(*origin);
  const float best = Scene_search(ray, tmin, tmax, hit, skip_planes);
  return best == tmax ? kMissDistance : best;
}

}  // namespace

void Init_walk_voxels() {
  converted_objects.clear();
  converted_objects.push_back(std::make_unique<converted_type>());
  global_object_ptr = &converted_objects[0]->record;
  keeping_paths = false;
  kept_frames.valid = false;
  if (!global_coord_stack_ptr) global_coord_stack_ptr = New_coord_stack();
  if (!global_normal_stack_ptr) global_normal_stack_ptr = New_coord_stack();
  Init_hierarchical_obj(&originating_object);
  ray_originates_from_object = false;
  g_use_mailboxes = true;
  ray_search_number = 0;
}

void Free_walk_voxels() {
  converted_objects.clear();
  global_object_ptr = nullptr;
  Free_coord_stack(&global_coord_stack_ptr);
  Free_coord_stack(&global_normal_stack_ptr);
}

void Begin_primary_search() {
  Begin_search();
  ray_originates_from_object = false;
  source_face_ptr = nullptr;
  source_point_ptr = nullptr;
}

float Primary_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit) {
  Begin_primary_search();
  const float best = Scene_search(ray, tmin, tmax, hit, false);
  if (best == tmax || !hit->primitive || hit->primitive->kind == complex_object) return kMissDistance;
  return best;
}

uint32_t Ray_search_number() { return ray_search_number; }

float Secondary_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                                 const hierarchical_object_type* origin) {
  return Secondary_search(ray, tmin, tmax, hit, origin, false);
}

float Shadow_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                              const hierarchical_object_type* origin) {
  return Secondary_search(ray, tmin, tmax, hit, origin, true);
}

namespace {

// The ray carried into the frame of the levels' innermost instance, its span narrowed by their clipping
// planes on the way, as a search carries it there; false when the span closes.
bool Carry_through_levels(const placed_primitive_type& placed, ray_type* ray, float* tmin, float* tmax) {
  for (int32_t i = 0; i < placed.depth; i++) {
    const ray_object_inst_type* inst = placed.levels[i];
    Transform_ray_to_axes(ray, &inst->object_axes);
    if (inst->decl->first_clipping_plane) Find_clipping_span(ray, tmin, tmax, inst->decl->first_clipping_plane);
    if (!(*tmin < *tmax)) return false;
  }
  return true;
}

// Whether the placed primitive lies in (tmin, tmax) on the ray in its levels' frame.
bool Placed_hit(const ray_type& local, float tmin, float tmax, const placed_primitive_type& placed) {
  if (Out_of_reach(local, placed.primitive)) return false;
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  hit.primitive = placed.primitive;
  for (int32_t i = 0; i < placed.depth; i++) Enter_level(&hit, placed.levels[i]);
  return Primitive_intersection(local, tmin, tmax, &hit) < tmax;
}

// The ray carried into the frame of some levels, with its span there.
struct carried_ray_type {
  ray_object_inst_type* const* levels = nullptr;
  int32_t depth = -1;  // none yet
  ray_type local;
  float low, high;
  bool open;
};

// The index of the first of the listed primitives lying in (tmin, tmax) on the ray, -1 for none; primitives
// placed by the levels it was last carried into share it.
ptrdiff_t First_blocker(const ray_type& ray, float tmin, float tmax, std::span<const placed_primitive_type> listed,
                        carried_ray_type* carried) {
  for (size_t n = 0; n < listed.size(); n++) {
    const placed_primitive_type& placed = listed[n];
    if (placed.levels != carried->levels || placed.depth != carried->depth) {
      *carried = {placed.levels, placed.depth, ray, tmin, tmax, false};
      carried->open = Carry_through_levels(placed, &carried->local, &carried->low, &carried->high);
    }
    if (carried->open && Placed_hit(carried->local, carried->low, carried->high, placed))
      return static_cast<ptrdiff_t>(n);
  }
  return -1;
}

// The search's blocker as the last one, or none when it keeps hit records or lies below a path's slots.
void Keep_last_blocker(const hierarchical_object_type& hit, last_blocker_type* last) {
  last->depth = -1;
  if (hit.deep || !hit.primitive || hit.primitive->kind == complex_object || Keeps_hit_records(hit.primitive)) return;
  last->primitive = hit.primitive;
  std::copy_n(hit.path, hit.depth, last->levels);
  last->depth = hit.depth;
}

}  // namespace

bool Shadow_ray_blocked(ray_type ray, float tmin, float tmax, const hierarchical_object_type& origin,
                        const std::optional<shadow_blockers_type>& blockers, last_blocker_type* last) {
  if (blockers) {
    Begin_secondary_search(origin);
    carried_ray_type carried;
    if (First_blocker(ray, tmin, tmax, blockers->planes, &carried) >= 0) return true;
    const std::span<placed_primitive_type> listed = blockers->listed;
    const ptrdiff_t found = First_blocker(ray, tmin, tmax, listed, &carried);
    if (found > 0) std::rotate(listed.begin(), listed.begin() + found, listed.begin() + found + 1);
    return found >= 0;
  }
  if (last->depth >= 0) {
    Begin_secondary_search(origin);
    carried_ray_type carried;
    const placed_primitive_type placed{last->primitive, last->levels, last->depth};
    if (First_blocker(ray, tmin, tmax, {&placed, 1}, &carried) >= 0) return true;
  }
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  first_hit_search = true;
  const float t = Secondary_search(ray, tmin, tmax, &hit, &origin, false);
  first_hit_search = false;
  if (t == kMissDistance) return false;
  Keep_last_blocker(hit, last);
  return true;
}

bool Keeps_hit_records(const ray_object_inst_type* prim) {
  switch (prim->kind) {
    case shaded_triangle_object:
    case shaded_polygon_object:
    case mesh_object:
    case volume_object:
    case flat_polygon_object:
      return true;
    default:
      return false;
  }
}

float Object_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit) {
  if (Out_of_reach(ray, hit->primitive)) return kMissDistance;
  return Reached_object_intersection(ray, tmin, tmax, hit);
}

namespace {

float Reached_object_intersection(const ray_type& ray, float tmin, float tmax, hierarchical_object_type* hit) {
  ray_object_inst_type* obj = hit->primitive;
  float result;
  if (g_use_mailboxes && obj->last_search == ray_search_number && Same_ray(obj->last_ray, ray)) {
    result = obj->last_distance;
    if (result != kMissDistance) Copy_hierarchical_obj(hit, obj->last_hit);  // a miss's path is never read
  } else {
    if (obj->kind == complex_object) {
      result = Complex_intersection(ray, tmin, tmax, obj, hit);
    } else {
      result = Primitive_intersection(ray, tmin, tmax, hit);
      if (result != kMissDistance) Keep_hit_records(obj);
    }
    obj->last_search = ray_search_number;
    obj->last_ray = ray;
    obj->last_distance = result;
    if (result != kMissDistance) Copy_hierarchical_obj(&obj->last_hit, *hit);
  }
  return result == tmax ? kMissDistance : result;
}

}  // namespace

float Primitive_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit) {
  float t;
  target_face_ptr = nullptr;
  if (ray_originates_from_object && Same_hierarchical_object(*hit, originating_object)) {
    source_face_ptr = originating_object.face;
    source_point_ptr = originating_object.point;
    t = Second_closest_intersection(ray, tmin, tmax, hit->primitive);
  } else {
    source_face_ptr = nullptr;
    source_point_ptr = nullptr;
    t = Closest_intersection(ray, tmin, tmax, hit->primitive);
  }
  hit->face = target_face_ptr;
  hit->point = nullptr;
  return t;
}

voxel_type* Next_voxel(voxel_type* voxel, ray_type ray) { return Next_leaf(voxel, ray); }

bool Same_hierarchical_object(const hierarchical_object_type& a, const hierarchical_object_type& b) {
  if (a.primitive != b.primitive || a.depth != b.depth || a.deep != b.deep) return false;
  for (int i = a.depth - 1; i >= 0; i--)
    if (a.path[i] != b.path[i]) return false;
  return true;
}

namespace {

using path_levels_type = std::span<ray_object_inst_type* const>;

// The instances enclosing the hit's primitive, outermost first: its slots, or for a hit nested below them, the
// slots and the levels below them gathered in one list, reused (engine thread only).
path_levels_type Path_levels(const hierarchical_object_type& hit) {
  if (!hit.deep) return {hit.path, static_cast<size_t>(hit.depth)};
  static std::vector<ray_object_inst_type*> levels;
  levels.assign(hit.path, hit.path + hit.depth);
  for (const deep_level_type* level = hit.deep; level; level = level->outer) levels.push_back(level->inst);
  std::reverse(levels.begin() + hit.depth, levels.end());
  return levels;
}

// The frame of levels from to to - 1 together, outermost first; level(i) is the instance of level i.
template <class Level>
coord_axes_type Joined_frame(Level level, size_t from, size_t to) {
  coord_axes_type joined = level(to - 1)->object_axes;
  for (size_t i = to - 1; i-- > from;) Transform_axes_from_axes(&joined, &level(i)->object_axes);
  return joined;
}

// The frames of count levels in the stacks, one a level; more levels than a stack holds become two frames, those
// down to the shader's object (its depth split) and the rest.
template <class Level>
void Fill_coord_stacks(Level level, size_t count, size_t split, coord_stack_type* frames, coord_stack_type* normals) {
  Reset_coord_stack(frames);
  Reset_coord_stack(normals);
  int32_t height = 0;
  if (count <= static_cast<size_t>(kMaxStackHeight)) {
    for (; height < static_cast<int32_t>(count); height++) {
      frames->levels[height + 1] = level(static_cast<size_t>(height))->object_axes;
      normals->levels[height + 1] = level(static_cast<size_t>(height))->normal_axes;
    }
  } else {
    for (auto [from, to] : {std::pair{size_t{0}, split}, std::pair{split, count}}) {
      if (from == to) continue;
      height++;
      frames->levels[height] = Joined_frame(level, from, to);
      normals->levels[height] = Normal_axes(frames->levels[height]);
    }
  }
  frames->height = normals->height = height;
}

bool Kept(const kept_path_type& kept, const hierarchical_object_type& hit) {
  return keeping_paths && kept.valid && Same_hierarchical_object(kept.path, hit);
}

void Keep(kept_path_type* kept, const hierarchical_object_type& hit) {
  kept->valid = keeping_paths;
  if (keeping_paths) Copy_hierarchical_obj(&kept->path, hit);
}

}  // namespace

void Create_coord_stack(const hierarchical_object_type& hit, coord_stack_type** frames, coord_stack_type** normals,
                        int* shader_depth, const coord_axes_type** shader_axes,
                        const coord_axes_type** shader_normal_axes) {
  *shader_depth = 0;
  *shader_axes = &unit_axes;
  *shader_normal_axes = &unit_axes;
  *frames = global_coord_stack_ptr;
  *normals = global_normal_stack_ptr;
  // The enclosing instances, then the primitive.
  const path_levels_type enclosing = Path_levels(hit);
  const size_t count = enclosing.size() + 1;
  auto level = [&](size_t i) { return i < enclosing.size() ? enclosing[i] : hit.primitive; };
  for (size_t i = 0; i < count; i++) {
    const ray_object_inst_type* q = level(i);
    if (q->attributes.shader) {
      *shader_depth = static_cast<int>(i) + 1;
      *shader_axes = &q->shader_axes;
      *shader_normal_axes = &q->shader_normal_axes;
    }
  }
  if (!Kept(kept_frames, hit)) {
    Fill_coord_stacks(level, count, static_cast<size_t>(*shader_depth), *frames, *normals);
    Keep(&kept_frames, hit);
  }
  // Joined levels hold the shader's object in their first frame.
  if (count > static_cast<size_t>(kMaxStackHeight) && *shader_depth > 0) *shader_depth = 1;
}

namespace {

// The converted record of the current count of saved shader states.
converted_type& Converted_record() {
  const size_t level = static_cast<size_t>(Shader_states_saved());
  while (converted_objects.size() <= level) converted_objects.push_back(std::make_unique<converted_type>());
  return *converted_objects[level];
}

// Merges the attributes of the hit's path into attributes, innermost first.
void Merge_path_attributes(const hierarchical_object_type& hit, object_attributes_type* attributes) {
  const path_levels_type levels = Path_levels(hit);
  for (size_t i = levels.size(); i-- > 0;) {
    const object_attributes_type& outer = levels[i]->attributes;
    if (std::any_of(std::begin(outer.is_set), std::end(outer.is_set), [](bool set) { return set; }))
      Apply_object_attributes(attributes, &outer);
  }
}

}  // namespace

void Convert_hierarchical_object(const hierarchical_object_type& hit, ray_object_inst_type** object) {
  converted_type& converted = Converted_record();
  converted.record = *hit.primitive;
  Merge_path_attributes(hit, &converted.record.attributes);
  Keep(&converted.merged, hit);
  *object = &converted.record;
}

const object_attributes_type& Converted_attributes(const hierarchical_object_type& hit) {
  converted_type& converted = Converted_record();
  object_attributes_type& attributes = converted.record.attributes;
  if (Kept(converted.merged, hit)) return attributes;
  attributes = hit.primitive->attributes;
  Merge_path_attributes(hit, &attributes);
  Keep(&converted.merged, hit);
  return attributes;
}

stmt_type* Converted_shader(const hierarchical_object_type& hit) {
  stmt_type* shader = hit.primitive->attributes.shader;
  bool set = hit.primitive->attributes.is_set[shader_attribute];
  const path_levels_type levels = Path_levels(hit);
  for (size_t i = levels.size(); i-- > 0 && !set;) {
    const object_attributes_type& outer = levels[i]->attributes;
    if (outer.is_set[shader_attribute] && outer.shader) {
      shader = outer.shader;
      set = true;
    }
  }
  return shader;
}

void Transform_hierarchical_object(const hierarchical_object_type& hit, ray_object_inst_type** object) {
  Convert_hierarchical_object(hit, object);
  ray_object_inst_type& converted = **object;
  const path_levels_type levels = Path_levels(hit);
  for (size_t i = levels.size(); i-- > 0;) Transform_axes_from_axes(&converted.object_axes, &levels[i]->object_axes);
  converted.normal_axes = Normal_axes(converted.object_axes);
  converted.ball_reach = Unit_ball_reach(converted.object_axes.trans);
}

Scan_path_keeping::Scan_path_keeping() {
  keeping_paths = !ray_scene_shaded;
  kept_frames.valid = false;
  for (const auto& converted : converted_objects) converted->merged.valid = false;
}

Scan_path_keeping::~Scan_path_keeping() { keeping_paths = false; }
