// The light grid: with three or more point and spot lights, a grid over their ranges lists per cell the
// lights that may reach it, so that shading a point looks at one cell's lights and the distant ones. The
// lights relevant to the last point given are numbered from 1, in blocks of 16.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/lights.h"

// Cells along the longest side of the grid, less one.
constexpr int kMaxLuxels = 16;

// Lights per block of the relevant lights.
constexpr int kLightBlockSlots = 16;

// One block of relevant lights.
struct light_block_type {
  light_type* slots[kLightBlockSlots];
  light_block_type* next;
};

// The grid's cell counts (0 with no grid), the lights' union box and its sizes.
extern int32_t x_luxels, y_luxels, z_luxels;
extern float lighting_extent_box[6];
extern vector_type lighting_dimensions;

// No grid, no relevant lights, empty free lists.
void Init_luxels();

// Builds the grid for the current lights; none with fewer than 3 point and spot lights, or when a range or a
// side of their union box is not a finite positive number (every light is then tested). Lights too large to
// list by cell (over 256 cells a light on average and a million in all) are kept with the cells they
// cover, which a point then tests for each of them.
void Make_luxel_space();

// Makes the relevant lights those that can reach point (world coordinates), resetting their caches.
void Set_lighting_point(const vector_type* point);

// The number of relevant lights.
int Get_light_number();

// Relevant light n (from 1); null for 0, and after "Error - id index out of range\n" beyond the count.
light_type* Index_light(int n);

// A distant light always; a point or spot light when the point lies strictly inside its range.
bool Light_in_range(const light_type* light, const vector_type* point);

// Appends a light to the relevant ones.
void Add_light_ref_to_block(light_type* light);

// A block of 16 empty slots, from the free list or new.
light_block_type* New_light_block();
