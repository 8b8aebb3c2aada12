// The light grid and the relevant lights of a shaded point.
#include "raytrace/light_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "modeller/extents.h"
#include "raytrace/records.h"

int32_t x_luxels = 0, y_luxels = 0, z_luxels = 0;
float lighting_extent_box[6];
vector_type lighting_dimensions = zero_vector;

namespace {

// A point or spot light and the cells its box covers, from first to last along x, y and z.
struct ranged_light_type {
  light_type* light;  // the light
  uint8_t first[3];   // its first cell along x, y and z
  uint8_t last[3];    // its last
};

// The cells list at most this many (light, cell) pairs, or kGridPairsPerLight a light if that is more.
// Beyond that the lights are large for the grid, and a point tests each light's cells instead.
constexpr size_t kMinGridPairs = size_t(1) << 20;
constexpr size_t kGridPairsPerLight = 256;

std::vector<ranged_light_type> ranged_lights;  // in the cells' order: the light list's, reversed
// The (x + 1) × (y + 1) × (z + 1) cells: the lights of cell c are ranged_lights[cell_lights[n]] for n from
// cell_starts[c] to cell_starts[c + 1]. Empty with no grid, or when a point tests every light's cells.
std::vector<uint32_t> cell_starts;
std::vector<uint32_t> cell_lights;
int number_of_relevant_lights = 0;
light_block_type* first_light_block_ptr = nullptr;
light_block_type* last_light_block_ptr = nullptr;
light_block_type* light_block_free_list = nullptr;
std::vector<light_block_type*> light_blocks;  // the relevant lights' blocks in chain order, for lookups in one step

bool Ranged(const light_type* light) { return light->kind == point_light_kind || light->kind == spot_light_kind; }

bool Positive_finite(float value) { return std::isfinite(value) && value > 0; }

void Release_grid() {
  ranged_lights.clear();
  cell_starts.clear();
  cell_lights.clear();
  x_luxels = y_luxels = z_luxels = 0;
}

// The union of the ranged lights' boxes; false when a range or a side is not a finite positive number.
bool Bound_lights() {
  Init_extent_box(lighting_extent_box);
  for (light_type* light = light_list; light; light = light->next) {
    if (!Ranged(light)) continue;
    if (!Positive_finite(light->range)) return false;
    const vector_type p = light->location;
    const float r = light->range;
    const float box[6] = {p.x - r, p.x + r, p.y - r, p.y + r, p.z - r, p.z + r};
    for (int side = 0; side < 6; side++) light->extent_box[side] = box[side];
    Extend_extent_box_to_extent_box(lighting_extent_box, light->extent_box);
  }
  lighting_dimensions = Extent_box_dimensions(lighting_extent_box);
  const vector_type d = lighting_dimensions;
  return Positive_finite(d.x) && Positive_finite(d.y) && Positive_finite(d.z);
}

int Cells_along(float side, float longest) { return static_cast<int>(side / longest * 15) + 1; }

// The longest side gets 16 cells; ties prefer x to y and z, and y to z.
void Count_cells() {
  const vector_type d = lighting_dimensions;
  const bool z_longest = (d.x < d.y && d.y < d.z) || (d.y <= d.x && d.x < d.z);
  const bool y_longest = !z_longest && d.x < d.y && d.z <= d.y;
  const float longest = z_longest ? d.z : y_longest ? d.y : d.x;
  x_luxels = !z_longest && !y_longest ? kMaxLuxels : Cells_along(d.x, longest);
  y_luxels = y_longest ? kMaxLuxels : Cells_along(d.y, longest);
  z_luxels = z_longest ? kMaxLuxels : Cells_along(d.z, longest);
}

size_t Cell_index(int i, int j, int k) {
  return static_cast<size_t>(i) + static_cast<size_t>(x_luxels + 1) * (j + static_cast<size_t>(y_luxels + 1) * k);
}

// The cells a light's box covers on one axis.
void Cell_span(float low, float high, float origin, float size, int count, int* first, int* last) {
  *first = std::max(0, static_cast<int>((low - origin) / size * count));
  *last = std::min(count, static_cast<int>(std::floor(count * (high - origin) / size + 0.5f)));
}

ranged_light_type Light_cells(light_type* light) {
  const float* e = lighting_extent_box;
  const float* b = light->extent_box;
  const float d[3] = {lighting_dimensions.x, lighting_dimensions.y, lighting_dimensions.z};
  const int counts[3] = {x_luxels, y_luxels, z_luxels};
  ranged_light_type cells{light, {}, {}};
  for (int axis = 0; axis < 3; axis++) {
    int first, last;
    Cell_span(b[2 * axis], b[2 * axis + 1], e[2 * axis], d[axis], counts[axis], &first, &last);
    cells.first[axis] = static_cast<uint8_t>(first);
    cells.last[axis] = static_cast<uint8_t>(last);
  }
  return cells;
}

size_t Cells_covered(const ranged_light_type& cells) {
  size_t count = 1;
  for (int axis = 0; axis < 3; axis++) count *= std::max(0, cells.last[axis] - cells.first[axis] + 1);
  return count;
}

bool Covers(const ranged_light_type& cells, const int cell[3]) {
  for (int axis = 0; axis < 3; axis++)
    if (cell[axis] < cells.first[axis] || cell[axis] > cells.last[axis]) return false;
  return true;
}

// Calls visit with the index of every cell a light covers.
template <class Visit>
void For_each_cell(const ranged_light_type& cells, const Visit& visit) {
  for (int k = cells.first[2]; k <= cells.last[2]; k++)
    for (int j = cells.first[1]; j <= cells.last[1]; j++)
      for (int i = cells.first[0]; i <= cells.last[0]; i++) visit(Cell_index(i, j, k));
}

// Lists the lights of every cell, in the order of ranged_lights.
void Fill_cells(size_t pairs) {
  cell_starts.assign(Cell_index(x_luxels, y_luxels, z_luxels) + 2, 0);
  for (const ranged_light_type& cells : ranged_lights) For_each_cell(cells, [](size_t c) { cell_starts[c]++; });
  for (size_t c = 1; c < cell_starts.size(); c++) cell_starts[c] += cell_starts[c - 1];  // each cell's end
  cell_lights.resize(pairs);
  for (size_t n = ranged_lights.size(); n-- > 0;)  // from the back, so that each end moves to its cell's start
    For_each_cell(ranged_lights[n], [n](size_t c) { cell_lights[--cell_starts[c]] = static_cast<uint32_t>(n); });
}

// Returns the relevant lights' blocks to the free list.
void Release_light_blocks() {
  if (last_light_block_ptr) {
    last_light_block_ptr->next = light_block_free_list;
    light_block_free_list = first_light_block_ptr;
  }
  first_light_block_ptr = last_light_block_ptr = nullptr;
  light_blocks.clear();
  number_of_relevant_lights = 0;
}

// Forgets the relevant lights; their blocks stay for the next point's.
void Free_relevant_lights() { number_of_relevant_lights = 0; }

void Add_if_in_range(light_type* light, const vector_type* point) {
  if (!Light_in_range(light, point)) return;
  Add_light_ref_to_block(light);
  Reset_light_info(light);
}

// The cell of a point, or false outside the grid.
bool Point_cell(const vector_type* point, int cell[3]) {
  const float* e = lighting_extent_box;
  const vector_type d = lighting_dimensions;
  const float f[3] = {(point->x - e[0]) / d.x * x_luxels, (point->y - e[2]) / d.y * y_luxels,
                      (point->z - e[4]) / d.z * z_luxels};
  const int counts[3] = {x_luxels, y_luxels, z_luxels};
  for (int axis = 0; axis < 3; axis++)  // truncation toward zero: cell 0 reaches back to -1
    if (!(f[axis] > -1.0f && f[axis] < counts[axis] + 1.0f)) return false;
  for (int axis = 0; axis < 3; axis++) cell[axis] = static_cast<int>(f[axis]);
  return true;
}

}  // namespace

void Init_luxels() {
  Release_grid();
  ranged_lights.shrink_to_fit();
  cell_starts.shrink_to_fit();
  cell_lights.shrink_to_fit();
  Release_light_blocks();
  Release_free_list(&light_block_free_list);
}

void Make_luxel_space() {
  Release_grid();
  if (number_of_point_lights + number_of_spot_lights < 3 || !Bound_lights()) return;
  Count_cells();
  size_t pairs = 0;
  for (light_type* light = light_list; light; light = light->next) {
    if (!Ranged(light)) continue;
    ranged_lights.push_back(Light_cells(light));
    pairs += Cells_covered(ranged_lights.back());
  }
  std::reverse(ranged_lights.begin(), ranged_lights.end());
  const size_t most = std::max(kMinGridPairs, kGridPairsPerLight * ranged_lights.size());
  if (pairs <= std::min<size_t>(most, UINT32_MAX)) Fill_cells(pairs);
}

void Set_lighting_point(const vector_type* point) {
  Free_relevant_lights();
  if (x_luxels == 0) {
    for (light_type* light = light_list; light; light = light->next) Add_if_in_range(light, point);
    return;
  }
  for (light_type* light = light_list; light; light = light->next)
    if (light->kind == distant_light_kind) Add_if_in_range(light, point);
  int cell[3];
  if (!Point_cell(point, cell)) return;
  if (cell_starts.empty()) {
    for (const ranged_light_type& cells : ranged_lights)
      if (Covers(cells, cell)) Add_if_in_range(cells.light, point);
    return;
  }
  const size_t c = Cell_index(cell[0], cell[1], cell[2]);
  for (uint32_t n = cell_starts[c]; n < cell_starts[c + 1]; n++)
    Add_if_in_range(ranged_lights[cell_lights[n]].light, point);
}

int Get_light_number() { return number_of_relevant_lights; }

light_type* Index_light(int n) {
  if (n == 0) return nullptr;
  if (n < 1 || n > number_of_relevant_lights) {
    OVPrintf("Error - id index out of range\n");
    return nullptr;
  }
  return light_blocks[(n - 1) / kLightBlockSlots]->slots[(n - 1) % kLightBlockSlots];
}

bool Light_in_range(const light_type* light, const vector_type* point) {
  switch (light->kind) {
    case distant_light_kind:
      return true;
    case point_light_kind:
    case spot_light_kind: {
      const vector_type d = *point - light->location;
      return light->range_squared > Dot_product(d, d);
    }
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "light kind %d", static_cast<int>(light->kind));
  return false;
}

void Add_light_ref_to_block(light_type* light) {
  const size_t block = static_cast<size_t>(number_of_relevant_lights / kLightBlockSlots);
  if (block == light_blocks.size()) {
    light_block_type* fresh = New_light_block();
    (last_light_block_ptr ? last_light_block_ptr->next : first_light_block_ptr) = fresh;
    last_light_block_ptr = fresh;
    light_blocks.push_back(fresh);
  }
  light_blocks[block]->slots[number_of_relevant_lights % kLightBlockSlots] = light;
  number_of_relevant_lights++;
}

light_block_type* New_light_block() {
  light_block_type* block = Take_record(&light_block_free_list);
  *block = light_block_type{};
  return block;
}
