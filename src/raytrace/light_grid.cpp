// The light grid and the relevant lights of a shaded point.
#include "raytrace/light_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "modeller/extents.h"
#include "raytrace/records.h"

int32_t x_luxels = 0, y_luxels = 0, z_luxels = 0;
float lighting_extent_box[6];
vector_type lighting_dimensions = zero_vector;

namespace {

std::vector<light_ref_type*> luxel_array;  // (x + 1) × (y + 1) × (z + 1) cell lists; empty with no grid
light_ref_type* light_ref_free_list = nullptr;
int number_of_relevant_lights = 0;
light_block_type* first_light_block_ptr = nullptr;
light_block_type* last_light_block_ptr = nullptr;
light_block_type* light_block_free_list = nullptr;

bool Ranged(const light_type* light) { return light->kind == point_light_kind || light->kind == spot_light_kind; }

bool Positive_finite(float value) { return std::isfinite(value) && value > 0; }

void Free_cell_refs() {
  for (light_ref_type*& list : luxel_array) {
    while (light_ref_type* ref = list) {
      list = ref->next;
      ref->next = light_ref_free_list;
      light_ref_free_list = ref;
    }
  }
}

void Release_grid() {
  Free_cell_refs();
  luxel_array.clear();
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

void Add_light_to_cells(light_type* light) {
  const float* e = lighting_extent_box;
  const float* b = light->extent_box;
  const vector_type d = lighting_dimensions;
  int i0, i1, j0, j1, k0, k1;
  Cell_span(b[0], b[1], e[0], d.x, x_luxels, &i0, &i1);
  Cell_span(b[2], b[3], e[2], d.y, y_luxels, &j0, &j1);
  Cell_span(b[4], b[5], e[4], d.z, z_luxels, &k0, &k1);
  for (int k = k0; k <= k1; k++)
    for (int j = j0; j <= j1; j++)
      for (int i = i0; i <= i1; i++) {
        light_ref_type* ref = Take_record(&light_ref_free_list);
        ref->light = light;
        ref->next = luxel_array[Cell_index(i, j, k)];
        luxel_array[Cell_index(i, j, k)] = ref;
      }
}

void Free_relevant_lights() {
  if (last_light_block_ptr) {
    last_light_block_ptr->next = light_block_free_list;
    light_block_free_list = first_light_block_ptr;
  }
  first_light_block_ptr = last_light_block_ptr = nullptr;
  number_of_relevant_lights = 0;
}

void Add_if_in_range(light_type* light, const vector_type* point) {
  if (!Light_in_range(light, point)) return;
  Add_light_ref_to_block(light);
  Reset_light_info(light);
}

// The cell of a point, or false outside the grid.
bool Point_cell(const vector_type* point, size_t* cell) {
  const float* e = lighting_extent_box;
  const vector_type d = lighting_dimensions;
  const float f[3] = {(point->x - e[0]) / d.x * x_luxels, (point->y - e[2]) / d.y * y_luxels,
                      (point->z - e[4]) / d.z * z_luxels};
  const int counts[3] = {x_luxels, y_luxels, z_luxels};
  for (int axis = 0; axis < 3; axis++)  // truncation toward zero: cell 0 reaches back to -1
    if (!(f[axis] > -1.0f && f[axis] < counts[axis] + 1.0f)) return false;
  *cell = Cell_index(static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]));
  return true;
}

}  // namespace

void Init_luxels() {
  Release_grid();
  Free_relevant_lights();
  Release_free_list(&light_ref_free_list);
  Release_free_list(&light_block_free_list);
}

void Make_luxel_space() {
  if (number_of_point_lights + number_of_spot_lights < 3 || !Bound_lights()) {
    Release_grid();
    return;
  }
  Free_cell_refs();
  Count_cells();
  luxel_array.assign(Cell_index(x_luxels, y_luxels, z_luxels) + 1, nullptr);
  for (light_type* light = light_list; light; light = light->next)
    if (Ranged(light)) Add_light_to_cells(light);
}

void Set_lighting_point(const vector_type* point) {
  Free_relevant_lights();
  if (luxel_array.empty()) {
    for (light_type* light = light_list; light; light = light->next) Add_if_in_range(light, point);
    return;
  }
  for (light_type* light = light_list; light; light = light->next)
    if (light->kind == distant_light_kind) Add_if_in_range(light, point);
  size_t cell;
  if (!Point_cell(point, &cell)) return;
  for (light_ref_type* ref = luxel_array[cell]; ref; ref = ref->next) Add_if_in_range(ref->light, point);
}

int Get_light_number() { return number_of_relevant_lights; }

light_type* Index_light(int n) {
  if (n == 0) return nullptr;
  if (n < 1 || n > number_of_relevant_lights) {
    OVPrintf("Error - id index out of range\n");
    return nullptr;
  }
  light_block_type* block = first_light_block_ptr;
  for (int b = (n - 1) / kLightBlockSlots; b > 0; b--) block = block->next;
  return block->slots[(n - 1) % kLightBlockSlots];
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
  if (number_of_relevant_lights % kLightBlockSlots == 0) {
    light_block_type* block = New_light_block();
    (last_light_block_ptr ? last_light_block_ptr->next : first_light_block_ptr) = block;
    last_light_block_ptr = block;
  }
  last_light_block_ptr->slots[number_of_relevant_lights % kLightBlockSlots] = light;
  number_of_relevant_lights++;
}

light_block_type* New_light_block() {
  light_block_type* block = Take_record(&light_block_free_list);
  *block = light_block_type{};
  return block;
}
