#include "raytrace/shadow_buffers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/coord_axes.h"
#include "raytrace/ray_scene.h"

namespace {

constexpr int kCells = 128;                 // along each side of a buffer
constexpr size_t kMostBounds = 1 << 16;     // objects a buffer bounds at most
constexpr float kWidening = 1e-3f;          // of the buffer's extent, far beyond the rounding of hits
constexpr float kPlaceWidening = 1e-5f;     // of the largest coordinate, for a scene far from the origin

// An object's bounds seen along the light: low and high along the two axes across it.
struct projected_bounds_type {
  float low[2], high[2];
};

struct shadow_buffer_type {
  const light_type* light;     // the light it was made for
  vector_type direction;       // and the light's direction then
  bool bounded;                // every object but the planes has bounds
  vector_type across[2];       // the axes across the light
  float low[2], size[2];       // the grid's extent along them
  std::vector<uint8_t> cells;  // kCells × kCells: some object's bounds cover the cell
};

std::vector<shadow_buffer_type> buffers;

vector_type Unit(vector_type v) { return v * (1.0f / Vector_length(v)); }

// The bounds across the light of the object's unit cube (local), or for a traced sphere of its unit ball,
// carried out through inst and frames (innermost last).
projected_bounds_type Bounds(const ray_object_inst_type* inst, const std::vector<const coord_axes_type*>& frames,
                             const vector_type across[2]) {
  vector_type centre = Point_from(zero_vector, inst->object_axes);
  vector_type axes[3] = {Vector_from(x_vector, inst->object_axes), Vector_from(y_vector, inst->object_axes),
                         Vector_from(z_vector, inst->object_axes)};
  for (size_t i = frames.size(); i-- > 0;) {
    centre = Point_from(centre, *frames[i]);
    for (vector_type& axis : axes) axis = Vector_from(axis, *frames[i]);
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

// Adds the bounds of inst, placed by frames, or of everything inside it; false for an object without bounds
// that is not a plane, or beyond kMostBounds.
bool Project(const ray_object_inst_type* inst, std::vector<const coord_axes_type*>* frames, const vector_type across[2],
             std::vector<projected_bounds_type>* all) {
  if (inst->kind == complex_object) {
    frames->push_back(&inst->object_axes);
    bool bounded = true;
    for (const ray_object_inst_type* member = inst->decl->first; member && bounded; member = member->next)
      bounded = Project(member, frames, across, all);
    frames->pop_back();
    return bounded;
  }
  if (inst->bounds.kind == unbounded_plane) return inst->kind == plane_object;  // the planes' search meets it
  if (inst->bounds.kind != box_bounds && inst->bounds.kind != square_bounds) return false;
  if (all->size() >= kMostBounds) return false;
  all->push_back(Bounds(inst, *frames, across));
  return true;
}

int Cell(const shadow_buffer_type& buffer, int axis, float x) {
  const int cell = static_cast<int>((x - buffer.low[axis]) / buffer.size[axis] * kCells);
  return std::clamp(cell, 0, kCells - 1);
}

// The grid over the widened bounds, each cell marked that some bounds cover.
void Fill_cells(const std::vector<projected_bounds_type>& all, shadow_buffer_type* buffer) {
  float low[2] = {HUGE_VALF, HUGE_VALF}, high[2] = {-HUGE_VALF, -HUGE_VALF}, place = 0.0f;
  for (const projected_bounds_type& bounds : all) {
    for (int axis = 0; axis < 2; axis++) {
      low[axis] = std::min(low[axis], bounds.low[axis]);
      high[axis] = std::max(high[axis], bounds.high[axis]);
      place = std::max({place, std::fabs(bounds.low[axis]), std::fabs(bounds.high[axis])});
    }
  }
  const float widening = kWidening * std::max(high[0] - low[0], high[1] - low[1]) + kPlaceWidening * place;
  for (int axis = 0; axis < 2; axis++) {
    buffer->low[axis] = low[axis] - widening;
    buffer->size[axis] = high[axis] - low[axis] + 2 * widening;
  }
  buffer->cells.assign(kCells * kCells, 0);
  for (const projected_bounds_type& bounds : all) {
    const int first[2] = {Cell(*buffer, 0, bounds.low[0] - widening), Cell(*buffer, 1, bounds.low[1] - widening)};
    const int last[2] = {Cell(*buffer, 0, bounds.high[0] + widening), Cell(*buffer, 1, bounds.high[1] + widening)};
    for (int j = first[1]; j <= last[1]; j++)
      std::fill_n(buffer->cells.begin() + j * kCells + first[0], last[0] - first[0] + 1, uint8_t{1});
  }
}

shadow_buffer_type Make_buffer(const light_type* light) {
  shadow_buffer_type buffer{light, light->direction, false, {}, {}, {}, {}};
  const vector_type d = light->direction;
  const vector_type side = std::fabs(d.x) < 0.5f ? vector_type{1, 0, 0} : vector_type{0, 1, 0};
  buffer.across[0] = Unit(Cross_product(d, side));
  buffer.across[1] = Cross_product(d, buffer.across[0]);
  for (const vector_type& axis : buffer.across)
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z)) return buffer;
  std::vector<projected_bounds_type> all;
  std::vector<const coord_axes_type*> frames;
  buffer.bounded = true;
  for (const ray_object_inst_type* inst = raytracing_scene_ptr; inst && buffer.bounded; inst = inst->next)
    buffer.bounded = Project(inst, &frames, buffer.across, &all);
  if (buffer.bounded && !all.empty()) Fill_cells(all, &buffer);
  return buffer;
}

const shadow_buffer_type& Buffer_of(const light_type* light) {
  for (const shadow_buffer_type& buffer : buffers)
    if (buffer.light == light && buffer.direction == light->direction) return buffer;
  buffers.push_back(Make_buffer(light));
  return buffers.back();
}

}  // namespace

void Forget_shadow_buffers() { buffers.clear(); }

bool Only_planes_toward(const light_type* light, vector_type point) {
  if (light->kind != distant_light_kind) return false;
  const shadow_buffer_type& buffer = Buffer_of(light);
  if (!buffer.bounded) return false;
  if (buffer.cells.empty()) return true;  // nothing but planes
  int cell[2];
  for (int axis = 0; axis < 2; axis++) {
    const float x = Dot_product(point, buffer.across[axis]);
    if (std::isnan(x)) return false;
    if (x < buffer.low[axis] || x > buffer.low[axis] + buffer.size[axis]) return true;
    cell[axis] = Cell(buffer, axis, x);
  }
  return !buffer.cells[cell[1] * kCells + cell[0]];
}
