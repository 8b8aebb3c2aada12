#include "raytrace/shadow_buffers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/coord_axes.h"
#include "raytrace/ray_scene.h"
#include "render/object_paths.h"

namespace {

constexpr int kCells = 128;                 // along each side of a buffer
constexpr size_t kMostBounds = 1 << 16;     // objects a buffer bounds at most
constexpr uint32_t kMostListed = 32;        // primitives a cell lists at most; a ray from a fuller cell searches
constexpr float kWidening = 1e-3f;          // of the buffer's extent, far beyond the rounding of hits
constexpr float kPlaceWidening = 1e-5f;     // of the largest coordinate, for a scene far from the origin
constexpr uint32_t kSearched = UINT32_MAX;  // a cell's count: its rays search the scene

// An object's bounds seen along the light: low and high along the two axes across it.
struct projected_bounds_type {
  float low[2], high[2];
};

// A primitive: where its levels start in the buffer's list of levels, and whether it may be listed.
struct bounded_primitive_type {
  ray_object_inst_type* primitive;
  size_t levels_at;
  int32_t depth;
  bool listable;
};

// The primitives a cell lists, from first on in the buffer's list; count kSearched for a cell that lists none.
struct cell_type {
  uint32_t first, count;
};

struct shadow_buffer_type {
  const light_type* light;                      // the light it was made for
  vector_type direction;                        // and the light's direction then
  bool bounded;                                 // every object but the planes has bounds
  vector_type across[2];                        // the axes across the light
  float low[2], size[2];                        // the grid's extent along them
  std::vector<cell_type> cells;                 // kCells × kCells
  std::vector<placed_primitive_type> planes;    // every plane
  std::vector<placed_primitive_type> listed;    // the cells' primitives, cell by cell
  std::vector<ray_object_inst_type*> levels;    // the instances placing them
};

// What Project gathers: the bounds of each primitive but the planes, the primitives, the planes, and the
// levels placing them.
struct projection_type {
  std::vector<projected_bounds_type> bounds;
  std::vector<bounded_primitive_type> primitives, planes;
  std::vector<ray_object_inst_type*> levels;  // of the primitives, one run per run of primitives placed alike
  std::vector<ray_object_inst_type*> path;    // the instances entered
  bool path_kept = false;                     // the path is the last run of levels
};

std::vector<shadow_buffer_type> buffers;
std::vector<std::pair<const light_type*, last_blocker_type>> last_blockers;

vector_type Unit(vector_type v) { return v * (1.0f / Vector_length(v)); }

// The bounds across the light of the object's unit cube (local), or for a traced sphere of its unit ball,
// carried out through the instances of path (innermost last).
projected_bounds_type Bounds(const ray_object_inst_type* inst, const std::vector<ray_object_inst_type*>& path,
                             const vector_type across[2]) {
  vector_type centre = Point_from(zero_vector, inst->object_axes);
  vector_type axes[3] = {Vector_from(x_vector, inst->object_axes), Vector_from(y_vector, inst->object_axes),
                         Vector_from(z_vector, inst->object_axes)};
  for (size_t i = path.size(); i-- > 0;) {
    centre = Point_from(centre, path[i]->object_axes);
    for (vector_type& axis : axes) axis = Vector_from(axis, path[i]->object_axes);
  }
  const bool ball = inst->kind == sphere_object && !inst->mesh_data;
  projected_bounds_type bounds;
  for (int side = 0; side < 2; side++) {
    float reach = 0.0f;
    for (const vector_type& axis : axes) {
      const float along = Dot_product(axis, across[side]);
      reach += ball ? along * along : std::fabs(along);
    }
    if (ball) reach = std::sqrt(reach);
    const float middle = Dot_product(centre, across[side]);
    bounds.low[side] = middle - reach;
    bounds.high[side] = middle + reach;
  }
  return bounds;
}

// The primitive placed by the path entered.
bounded_primitive_type Placed(ray_object_inst_type* inst, projection_type* all) {
  if (!all->path_kept) {
    all->levels.insert(all->levels.end(), all->path.begin(), all->path.end());
    all->path_kept = true;
  }
  const int32_t depth = static_cast<int32_t>(all->path.size());
  const bool listable = depth <= kHierarchyDepth && !Keeps_hit_records(inst);
  return {inst, all->levels.size() - all->path.size(), depth, listable};
}

// Adds the bounds of inst, placed by the path entered, or of everything inside it, and its planes; false for an
// object without bounds that is not a plane, for a plane too deep to list, or beyond kMostBounds.
bool Project(ray_object_inst_type* inst, const vector_type across[2], projection_type* all) {
  if (inst->kind == complex_object) {
    all->path.push_back(inst);
    all->path_kept = false;
    bool bounded = true;
    for (ray_object_inst_type* member = inst->decl->first; member && bounded; member = member->next)
      bounded = Project(member, across, all);
    all->path.pop_back();
    all->path_kept = false;
    return bounded;
  }
  if (inst->bounds.kind == unbounded_plane && inst->kind == plane_object) {
    all->planes.push_back(Placed(inst, all));
    return all->planes.back().listable;
  }
  if (inst->bounds.kind != box_bounds && inst->bounds.kind != square_bounds) return false;
  if (all->bounds.size() >= kMostBounds) return false;
  all->bounds.push_back(Bounds(inst, all->path, across));
  all->primitives.push_back(Placed(inst, all));
  return true;
}

int Cell(const shadow_buffer_type& buffer, int axis, float x) {
  const int cell = static_cast<int>((x - buffer.low[axis]) / buffer.size[axis] * kCells);
  return std::clamp(cell, 0, kCells - 1);
}

// The grid over the widened bounds.
void Place_grid(const std::vector<projected_bounds_type>& all, shadow_buffer_type* buffer, float* widening) {
  float low[2] = {HUGE_VALF, HUGE_VALF}, high[2] = {-HUGE_VALF, -HUGE_VALF}, place = 0.0f;
  for (const projected_bounds_type& bounds : all) {
    for (int axis = 0; axis < 2; axis++) {
      low[axis] = std::min(low[axis], bounds.low[axis]);
      high[axis] = std::max(high[axis], bounds.high[axis]);
      place = std::max({place, std::fabs(bounds.low[axis]), std::fabs(bounds.high[axis])});
    }
  }
  *widening = kWidening * std::max(high[0] - low[0], high[1] - low[1]) + kPlaceWidening * place;
  for (int axis = 0; axis < 2; axis++) {
    buffer->low[axis] = low[axis] - *widening;
    buffer->size[axis] = high[axis] - low[axis] + 2 * *widening;
  }
}

// Calls visit(cell) for every cell the widened bounds cover.
template <class Visit>
void Cover(const shadow_buffer_type& buffer, const projected_bounds_type& bounds, float widening, Visit visit) {
  const int first[2] = {Cell(buffer, 0, bounds.low[0] - widening), Cell(buffer, 1, bounds.low[1] - widening)};
  const int last[2] = {Cell(buffer, 0, bounds.high[0] + widening), Cell(buffer, 1, bounds.high[1] + widening)};
  for (int j = first[1]; j <= last[1]; j++)
    for (int i = first[0]; i <= last[0]; i++) visit(j * kCells + i);
}

placed_primitive_type Listed(const shadow_buffer_type& buffer, const bounded_primitive_type& bounded) {
  return {bounded.primitive, buffer.levels.data() + bounded.levels_at, bounded.depth};
}

// Each cell's list of the primitives whose widened bounds cover it, or kSearched for a cell that covers a
// primitive it may not list or more than kMostListed.
void Fill_cells(const projection_type& all, shadow_buffer_type* buffer) {
  float widening;
  Place_grid(all.bounds, buffer, &widening);
  buffer->cells.assign(kCells * kCells, {0, 0});
  for (size_t n = 0; n < all.bounds.size(); n++) {
    const bool listable = all.primitives[n].listable;
    Cover(*buffer, all.bounds[n], widening, [&](int cell) {
      uint32_t& count = buffer->cells[cell].count;
      if (count != kSearched) count = listable && count < kMostListed ? count + 1 : kSearched;
    });
  }
  uint32_t first = 0;
  for (cell_type& cell : buffer->cells) {
    cell.first = first;
    if (cell.count != kSearched) first += cell.count;
    cell.count = cell.count == kSearched ? kSearched : 0;
  }
  buffer->listed.resize(first);
  for (size_t n = 0; n < all.bounds.size(); n++) {
    const placed_primitive_type placed = Listed(*buffer, all.primitives[n]);
    Cover(*buffer, all.bounds[n], widening, [&](int cell) {
      cell_type& listing = buffer->cells[cell];
      if (listing.count != kSearched) buffer->listed[listing.first + listing.count++] = placed;
    });
  }
}

shadow_buffer_type Make_buffer(const light_type* light) {
  shadow_buffer_type buffer{light, light->direction, false, {}, {}, {}, {}, {}, {}, {}};
  const vector_type d = light->direction;
  const vector_type side = std::fabs(d.x) < 0.5f ? vector_type{1, 0, 0} : vector_type{0, 1, 0};
  buffer.across[0] = Unit(Cross_product(d, side));
  buffer.across[1] = Cross_product(d, buffer.across[0]);
  for (const vector_type& axis : buffer.across)
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z)) return buffer;
  projection_type all;
  buffer.bounded = true;
  for (ray_object_inst_type* inst = raytracing_scene_ptr; inst && buffer.bounded; inst = inst->next)
    buffer.bounded = Project(inst, buffer.across, &all);
  if (!buffer.bounded) return buffer;
  buffer.levels = std::move(all.levels);
  for (const bounded_primitive_type& plane : all.planes) buffer.planes.push_back(Listed(buffer, plane));
  if (!all.bounds.empty()) Fill_cells(all, &buffer);
  return buffer;
}

shadow_buffer_type& Buffer_of(const light_type* light) {
  for (shadow_buffer_type& buffer : buffers)
    if (buffer.light == light && buffer.direction == light->direction) return buffer;
  buffers.push_back(Make_buffer(light));
  return buffers.back();
}

}  // namespace

void Forget_shadow_buffers() {
  buffers.clear();
  last_blockers.clear();
}

last_blocker_type* Last_blocker(const light_type* light) {
  for (auto& [owner, last] : last_blockers)
    if (owner == light) return &last;
  return &last_blockers.emplace_back(light, last_blocker_type{}).second;
}

std::optional<shadow_blockers_type> Shadow_blockers(const light_type* light, vector_type point) {
  if (light->kind != distant_light_kind) return std::nullopt;
  shadow_buffer_type& buffer = Buffer_of(light);
  if (!buffer.bounded) return std::nullopt;
  const shadow_blockers_type planes_only{buffer.planes, {}};
  if (buffer.cells.empty()) return planes_only;
  int cell[2];
  for (int axis = 0; axis < 2; axis++) {
    const float x = Dot_product(point, buffer.across[axis]);
    if (std::isnan(x)) return std::nullopt;
    if (x < buffer.low[axis] || x > buffer.low[axis] + buffer.size[axis]) return planes_only;
    cell[axis] = Cell(buffer, axis, x);
  }
  const cell_type& listing = buffer.cells[cell[1] * kCells + cell[0]];
  if (listing.count == kSearched) return std::nullopt;
  return shadow_blockers_type{buffer.planes, {buffer.listed.data() + listing.first, listing.count}};
}
