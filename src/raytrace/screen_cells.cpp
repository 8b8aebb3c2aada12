// The screen cells of a perspective frame: placing objects, their distances, and the trace of a pixel.
#include "raytrace/screen_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/errors.h"
#include "foundation/transform_stack.h"
#include "modeller/b_rep_prims.h"
#include "modeller/extents.h"
#include "raytrace/cell_scan.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/octree.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/records.h"
#include "raytrace/traverse.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/projections.h"
#include "render/show_lines.h"
#include "render/viewports.h"

// Sorts the scene's objects into a grid of screen cells once per frame, then answers each primary
// ray from a single cell. Make_boxel_space walks the instances with a pair of frame stacks;
// Boxelize_sub_objects drops each one, opens it into its members or places an eye-space copy,
// whose bounds are scan-converted into List_in_boxel with global_primary_ptr naming the object. A
// trace searches the cell's list and the unbounded objects in eye space, then reports scene
// instances and a world ray. The grid holds for the window size and eye it was built with.
int32_t h_boxels = 0;
int32_t v_boxels = 0;
boxel_entry_type** boxel_array_ptr = nullptr;
primary_object_type* primary_object_list = nullptr;
primary_object_type* infinite_primary_list = nullptr;
bool boxels_made = false;
coord_axes_type scene_axes = unit_axes;
primary_object_type* global_primary_ptr = nullptr;

namespace {

// Must not be resized while the cells live, since boxel_array_ptr points at its storage. It owns
// the array of list heads but not the entries, which Free_boxel_space releases one by one.
std::vector<boxel_entry_type*> boxel_grid;  // what boxel_array_ptr points to
coord_stack_type* static_coord_stack_ptr = nullptr;
coord_stack_type* static_normal_stack_ptr = nullptr;
surface_type* unit_square_ptr = nullptr;
surface_type* unit_cube_ptr = nullptr;

// Objects whose apparent size is at least this fraction of the view are opened up.
constexpr float kOpenedSize = 0.5f;

void Clear_in_black() {
  Set_line_color(black_color);
  Clear_window();
  Set_line_color(white_color);
}

bool Unbounded(bounding_kind_type kind) { return kind == unbounded_plane || kind == unbounded_solid; }

// Takes the nearest corner, or the perpendicular distance when the eye projects inside the square.
// Corners at (±1, ±1, 5) lie about 5.2 away, but the inside gives 5. When the nearest point is on
// an edge the result is somewhat larger than the true distance; it only orders the cell lists,
// while skipping relies on nearest_hit.
float Distance_to_square(const vector_type corners[2][2]) {
  float best = kMissDistance;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) best = std::min(best, Vector_length(corners[i][j]));
  const vector_type corner = corners[0][0];
  return std::min(best, Perpendicular_parallelogram_distance(corner, corners[1][0] - corner, corners[0][1] - corner,
                                                             zero_vector));
}

float Distance_to_box(const vector_type box[2][2][2]) {
  float best = kMissDistance;
  // The three bits of n are the corner's indices: n = 6 is box[1][1][0].
  for (int n = 0; n < 8; n++) best = std::min(best, Vector_length(box[n >> 2][(n >> 1) & 1][n & 1]));
  for (int s = 0; s < 2; s++) {
    // Each face is given by a corner and its two neighbours; s chooses between the opposite faces
    // of each of the three pairs.
    const vector_type faces[3][3] = {{box[s][0][0], box[s][1][0], box[s][0][1]},
                                     {box[0][s][0], box[1][s][0], box[0][s][1]},
                                     {box[0][0][s], box[1][0][s], box[0][1][s]}};
    for (const auto& face : faces)
      best = std::min(best, Perpendicular_parallelogram_distance(face[0], face[1] - face[0], face[2] - face[0],
                                                                 zero_vector));
  }
  return best;
}

// The distance from the eye (the origin) to the object's bounds.
float Primary_distance(const ray_object_inst_type* object) {
  switch (object->bounds.kind) {
    case box_bounds: {
      vector_type eye = zero_vector;
      Transform_point_to_axes(&eye, &object->object_axes);
      // Carried into the object's frame, the box is the unit box, which makes the inside test
      // simple. Without this case an eye inside would get the distance to a wall instead of 0.
      if (Point_in_extent_box(eye, unit_extent_box)) return 0;
      return Distance_to_box(object->bounds.box);
    }
    case square_bounds:
      return Distance_to_square(object->bounds.square);
    case unbounded_plane:
    case unbounded_solid:
      return 0;
    default:
      OVError(kErrBadCase, object->bounds.kind, __FILE__, __LINE__, nullptr);
      return kMissDistance;
  }
}

// A lower bound of the distance from the eye (the origin) to the bounds' corners' enclosing sphere about
// their centre; 0 without bounds.
float Nearest_hit_distance(const bounding_type& bounds) {
  const bool box = bounds.kind == box_bounds;
  if (!box && bounds.kind != square_bounds) return 0;
  const vector_type* corners = box ? &bounds.box[0][0][0] : &bounds.square[0][0];
  const int count = box ? 8 : 4;
  vector_type centre = zero_vector;
  for (int i = 0; i < count; i++) centre += corners[i];
  centre *= 1.0f / count;
  float radius = 0;
  for (int i = 0; i < count; i++) radius = std::max(radius, Vector_length(corners[i] - centre));
  // The sphere holds all corners and therefore the whole bounds, so nothing inside can be nearer
  // than this. A cube of side 2 centred 10 away has radius 1.73 and gives 8.27; with the eye
  // inside the sphere the difference is negative and becomes 0.
  return std::max(0.0f, Vector_length(centre) - radius);
}

// A copy of inst placed by the tops of the static stacks, with the merged attributes and shader frames.
primary_object_type* Make_primary(ray_object_inst_type* inst, const transform_stack_type& path,
                                  const object_attributes_type& attributes, const coord_axes_type& shader_axes,
                                  const coord_axes_type& shader_normal_axes) {
  primary_object_type* primary = Make_record<primary_object_type>();
  ray_object_inst_type* copy = New_ray_object_inst();
  *copy = *inst;
  copy->attributes = attributes;
  copy->shader_axes = shader_axes;
  copy->shader_normal_axes = shader_normal_axes;
  copy->next = nullptr;
  Get_coord_stack(static_coord_stack_ptr, &copy->object_axes);
  Get_coord_stack(static_normal_stack_ptr, &copy->normal_axes);
  copy->ball_reach = Unit_ball_reach(copy->object_axes.trans);
  const trans_type t = Axes_to_trans(copy->object_axes);
  // The bounds copied from inst are replaced, because the copy's must be in eye coordinates for
  // the distances below and for the projection into cells.
  Make_bounds(&copy->bounds, inst->bounds.kind, &t);
  primary->object = copy;
  primary->source = inst;
  primary->path = path;
  primary->framed = Ruled_flat_kind(inst->kind);
  // The level saved by the latest push is the frame before inst's own axes were applied, so the
  // stacks must have been pushed for inst just before this call.
  primary->outer = static_coord_stack_ptr->levels[static_coord_stack_ptr->height - 1];
  primary->distance = Primary_distance(copy);
  primary->nearest_hit = Nearest_hit_distance(copy->bounds);
  return primary;
}

// The two lists own the placed objects, and the cells merely refer to them. An object whose bounds
// reach no cell is thus still freed with its list.
void Place_primary(primary_object_type* primary, visibility_type visibility) {
  if (Unbounded(primary->object->bounds.kind)) {
    primary->next = infinite_primary_list;
    infinite_primary_list = primary;
    return;
  }
  primary->next = primary_object_list;
  primary_object_list = primary;
  Boxelize_primary(primary, visibility == completely_visible);
}

// Both stacks move together, and each push needs one Pop_static_stacks on every way out, or later
// siblings would be placed in the wrong frame.
void Push_static_stacks(const coord_axes_type& axes, const coord_axes_type& normal_axes) {
  Push_coord_stack(static_coord_stack_ptr);
  Transform_coord_stack(static_coord_stack_ptr, &axes);
  Push_coord_stack(static_normal_stack_ptr);
  Transform_coord_stack(static_normal_stack_ptr, &normal_axes);
}

void Pop_static_stacks() {
  Pop_coord_stack(static_coord_stack_ptr);
  Pop_coord_stack(static_normal_stack_ptr);
}

void Free_primary_list(primary_object_type** list) {
  while (primary_object_type* primary = *list) {
    *list = primary->next;
    Free_primary_object(&primary);
  }
}

// The cell list of a pixel's cell, or null outside the grid.
boxel_entry_type* Cell_list(int32_t h, int32_t v) {
  if (h < 0 || v < 0 || !boxel_array_ptr) return nullptr;
  const int32_t i = h / kBoxelWidth, j = v / kBoxelHeight;
  if (i > h_boxels || j > v_boxels) return nullptr;
  return *Index_boxel_array(i, j);
}

// Whether no hit with the object can come before one at best; the slack exceeds the rounding of a hit's
// distance, also of a grazing one.
bool Beyond(float nearest_hit, float best) {
  constexpr float kSlack = 1e-3f;
  // An object with nearest_hit 10 is skipped only once best is below 9.99.
  return nearest_hit * (1 - kSlack) > best;
}

void Test_primary(const ray_type& ray, float tmin, float tmax, primary_object_type* object, float* best,
                  hierarchical_object_type* hit) {
  // Hits go to a separate candidate so that a farther one cannot overwrite the best so far; on
  // equal distances the object tested first stays.
  if (Out_of_reach(ray, object->object)) return;  // before the path is copied
  hierarchical_object_type candidate;
  const float t = Primary_object_intersection(ray, tmin, tmax, object, &candidate);
  if (t < *best) {
    *best = t;
    Copy_hierarchical_obj(hit, candidate);
  }
}

// The nearest hit of the eye-space ray with the cell's objects and the unbounded ones.
float Trace_cell(boxel_entry_type* cell, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit) {
  // With a unit direction t is a true distance from the eye, which Beyond needs to compare it with
  // nearest_hit.
  NormalizeInPlace(&ray->direction);
  Begin_primary_search();
  float best = kMissDistance;
  // Entries are skipped rather than ending the loop: the list is ordered by distance, and
  // nearest_hit need not rise in the same order.
  for (boxel_entry_type* entry = cell; entry; entry = entry->next)
    if (!Beyond(entry->nearest_hit, best)) Test_primary(*ray, tmin, tmax, entry->object, &best, hit);
  for (primary_object_type* object = infinite_primary_list; object; object = object->next)
    Test_primary(*ray, tmin, tmax, object, &best, hit);
  if (best != kMissDistance) Transform_ray_to_axes(ray, &scene_axes);
  return best;
}

// A flat shape's hit, met by the eye-space ray carried into the frame around it (its distances are the eye ray's).
[[gnu::noinline]] float Framed_intersection(ray_type ray, float tmin, float tmax, const primary_object_type* object,
                                            hierarchical_object_type* hit) {
  Transform_point_to_axes(&ray.origin, &object->outer);
  Transform_vector_to_axes(&ray.direction, &object->outer);
  // The source's axes start from the enclosing frame, where the ray now is; the copy's start from
  // eye coordinates and would apply the outer frames twice.
  hit->primitive = object->source;
  return Object_intersection(ray, tmin, tmax, hit);
}

}  // namespace

// Cells are stored row by row without a range check here: with h_boxels 81, cell (3, 2) is element
// 3 + 2 × 82 = 167.
boxel_entry_type** Index_boxel_array(int32_t i, int32_t j) { return &boxel_array_ptr[i + j * (h_boxels + 1)]; }

void Init_make_boxels() {
  Free_boxel_space();  // the cells of a frame that an error ended
  boxels_made = false;
  boxel_array_ptr = nullptr;
  boxel_grid = {};
  primary_object_list = nullptr;
  infinite_primary_list = nullptr;
  global_primary_ptr = nullptr;
  h_boxels = 0;
  v_boxels = 0;
  End_boxel_edges();
}

void Make_boxel_space(ray_object_inst_type* scene, trans_type eye_trans) {
  Free_boxel_space();
  if (draw_voxels) Clear_in_black();
  static_coord_stack_ptr = New_coord_stack();
  static_normal_stack_ptr = New_coord_stack();
  // The walk composes each member's axes onto those of its parent; the mode is set back to
  // premultiply_coords once the walk ends.
  Set_coord_mode(postmultiply_coords);
  unit_square_ptr = Parallelogram_b_rep();
  unit_cube_ptr = Block_b_rep();
  // A window 640 pixels wide gives h_boxels 81 and columns 0 to 81; pixel 639 falls in column 79,
  // so the extra pixel column beyond the window still has a cell.
  h_boxels = window_size.h / kBoxelWidth + 1;
  v_boxels = window_size.v / kBoxelHeight + 1;
  boxel_grid.assign(static_cast<size_t>(h_boxels + 1) * (v_boxels + 1), nullptr);
  boxel_array_ptr = boxel_grid.data();
  Begin_boxel_edges(v_boxels + 1);
  infinite_primary_list = nullptr;
  Trans_to_axes(&scene_axes, &eye_trans);
  Push_static_stacks(scene_axes, scene_axes);
  const transform_stack_type top{};
  for (ray_object_inst_type* inst = scene; inst; inst = inst->next)
    Boxelize_sub_objects(inst, partially_visible, top, null_attributes, unit_axes, unit_axes);
  Pop_static_stacks();
  Set_coord_mode(premultiply_coords);
  Free_coord_stack(&static_coord_stack_ptr);
  Free_coord_stack(&static_normal_stack_ptr);
  // Set only after the walk, since Trace_pixel and Trace_subpixel turn to the cells as soon as it
  // is true.
  boxels_made = true;
  End_boxel_edges();
  if (draw_voxels) Clear_in_black();
}

void Free_boxel_space() {
  if (!boxels_made) return;
  Free_primary_list(&primary_object_list);
  Free_primary_list(&infinite_primary_list);
  // An object can have entries in many cells, so entries are released apart from the objects;
  // entry->object is already dangling here and must not be read.
  for (boxel_entry_type*& cell : boxel_grid) {
    while (boxel_entry_type* entry = cell) {
      cell = entry->next;
      Release_record(entry);
    }
  }
  boxel_grid = {};
  boxel_array_ptr = nullptr;
  boxels_made = false;
}

float Trace_boxel_pixel(pixel_type pixel, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit) {
  return Trace_boxel_subpixel({float(pixel.h) + 0.5f, float(pixel.v) + 0.5f}, ray, tmin, tmax, hit);
}

float Trace_boxel_subpixel(vector2_type point, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit) {
  boxel_entry_type* cell = Cell_list(static_cast<int32_t>(std::trunc(point.x)), static_cast<int32_t>(std::trunc(point.y)));
  // An empty cell still needs the search when unbounded objects exist. Otherwise ray stays
  // unwritten, so callers may read it only after a hit.
  if (!cell && !infinite_primary_list) return kMissDistance;
  *ray = Project_window_point_to_ray(point);
  return Trace_cell(cell, ray, tmin, tmax, hit);
}

float Primary_object_intersection(ray_type ray, float tmin, float tmax, primary_object_type* object,
                                  hierarchical_object_type* hit) {
  Init_hierarchical_obj(hit);
  // The search meets the copy, whose frames start at the eye; on a hit the copy is replaced by
  // source, so that results name instances that outlive the cells.
  hit->primitive = object->object;
  hit->depth = object->path.depth;
  std::copy_n(object->path.path, object->path.depth, hit->path);
  if (object->framed) return Framed_intersection(ray, tmin, tmax, object, hit);
  const float t = Object_intersection(ray, tmin, tmax, hit);
  if (t == kMissDistance) return t;
  if (object->object->kind != complex_object)
    hit->primitive = object->source;
  else
    hit->path[object->path.depth] = object->source;  // a slot is left for it (Boxelize_sub_objects)
  return t;
}

void Boxelize_sub_objects(ray_object_inst_type* inst, visibility_type visibility, const transform_stack_type& path,
                          const object_attributes_type& attributes, const coord_axes_type& shader_axes,
                          const coord_axes_type& shader_normal_axes) {
  Push_static_stacks(inst->object_axes, inst->normal_axes);
  coord_axes_type top;
  Get_coord_stack(static_coord_stack_ptr, &top);
  const trans_type t = Axes_to_trans(top);
  if (Unbounded(inst->bounds.kind)) {
    // An unbounded instance has no corners to test, so it is neither culled nor given its parent's
    // complete visibility.
    visibility = partially_visible;
  } else if (visibility != completely_visible) {
    // Skipped below a completely visible parent, whose members are taken to lie within its bounds.
    bounding_type bounds;
    Make_bounds(&bounds, inst->bounds.kind, &t);
    visibility = Bounds_visibility(bounds, &t, current_viewport_ptr);
  }
  if (visibility == completely_invisible) {
    Pop_static_stacks();
    return;
  }
  const float size = Visual_size(inst->bounds.kind, t, current_projection_ptr);
  object_attributes_type merged = inst->attributes;
  Apply_object_attributes(&merged, &attributes);
  const bool shaded = inst->attributes.shader != nullptr;
  // The nearest instance with a shader supplies the shader frames, for itself and for its members
  // until one of them has its own.
  const coord_axes_type& axes = shaded ? inst->shader_axes : shader_axes;
  const coord_axes_type& normal_axes = shaded ? inst->shader_normal_axes : shader_normal_axes;
  // Opened only while the path has a slot for it and one for a member placed whole (whose slot then names the
  // scene's instance, not the cells' copy); deeper, it is placed whole and its search records the levels inside.
  const bool room = path.depth + 1 < kHierarchyDepth;
  // Opening lets members be culled and listed singly, which pays off only for a large object. One
  // with clipping planes stays whole, so that its members are searched together with its planes.
  // The last depth opened is kHierarchyDepth - 2, whose members then use the final slot.
  if (inst->kind != complex_object || inst->decl->first_clipping_plane || size < kOpenedSize || !room) {
    Place_primary(Make_primary(inst, path, merged, axes, normal_axes), visibility);
  } else {
    // A copy, so that siblings of inst still start from the path they were given.
    transform_stack_type inside = path;
    inside.path[inside.depth++] = inst;
    for (ray_object_inst_type* member = inst->decl->first; member; member = member->next)
      Boxelize_sub_objects(member, visibility, inside, merged, axes, normal_axes);
  }
  Update_window();
  Pop_static_stacks();
}

void Boxelize_primary(primary_object_type* object, bool visible) {
  Set_line_color(object->object->attributes.color);
  // Must be set before the scan conversion, because List_in_boxel receives only a cell and takes
  // the object from here.
  global_primary_ptr = object;
  switch (object->object->bounds.kind) {
    case square_bounds:
      Boxelize_surface(unit_square_ptr, visible);
      break;
    case box_bounds:
      Boxelize_surface(unit_cube_ptr, visible);
      break;
    default:
      break;
  }
}

// Expresses the point in a frame of the two edges and the unit normal, so x and y are fractions
// along the edges and z is a true distance. With corner (0, 0, 5), edges (4, 0, 0) and (0, 2, 0)
// and point (1, 1, 0), x is 0.25, y is 0.5 and the result is 5. Points over the border count as
// outside, and parallel or zero edges, which have no normal, give kMissDistance.
float Perpendicular_parallelogram_distance(vector_type corner, vector_type edge1, vector_type edge2,
                                           vector_type point) {
  vector_type normal = Cross_product(edge1, edge2);
  const float length = Vector_length(normal);
  if (!(length > 0)) return kMissDistance;
  normal *= 1 / length;
  const trans_type frame{corner, edge1, edge2, normal};
  coord_axes_type axes;
  Trans_to_axes(&axes, &frame);
  Transform_point_to_axes(&point, &axes);
  if (point.x > 0 && point.x < 1 && point.y > 0 && point.y < 1) return std::fabs(point.z);
  return kMissDistance;
}

void Free_primary_object(primary_object_type** object) {
  // Only the copy is given back; source belongs to the scene and stays.
  Free_ray_object_copy(&(*object)->object);
  Release_record(*object);
  *object = nullptr;
}

void List_in_boxel(int32_t i, int32_t j) {
  if (i < 0 || j < 0 || i > h_boxels || j > v_boxels) return;
  boxel_entry_type** link = Index_boxel_array(i, j);
  while (*link && (*link)->object->distance < global_primary_ptr->distance) link = &(*link)->next;
  // Scan conversion may reach a cell repeatedly for one object. A new object goes ahead of others
  // at its distance, and objects are converted one at a time, so an existing entry for it is found
  // exactly here: adding 5 to 2, 5, 9 puts it second, and a repeat stops at it.
  if (*link && (*link)->object == global_primary_ptr) return;
  boxel_entry_type* entry = Make_record<boxel_entry_type>();
  entry->object = global_primary_ptr;
  entry->nearest_hit = global_primary_ptr->nearest_hit;
  entry->next = *link;
  *link = entry;
}
