// The ray-trace scans: they size the smallest traced block, walk the window in one of three orders, trace a
// primary ray per block or pixel and paint it into the current window as they go, comparing each traced
// colour with the current scan buffer so that unchanged blocks are not repainted.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"

// The side in pixels of the smallest block a scan traces, a power of two up to 2^30; set by Set_scanning.
extern int32_t min_pixel_size;

// Builds the eye frames, sets oriented lighting and the camera, turns supersampling marks off and derives
// min_pixel_size from min_feature_size as a fraction of the window diagonal.
void Set_scanning(ray_object_inst_type* scene);

// Every pixel, one row and column beyond the window included, or s × s blocks aligned on the window centre.
void Linear_raytrace(ray_object_inst_type* scene);
// From the whole window down to s × s blocks, halving each pass.
void Ordered_raytrace(ray_object_inst_type* scene, bool incremental);
// Samples in a scattered order, so that the whole window sharpens at once.
void Random_raytrace(ray_object_inst_type* scene, bool incremental);

// Clamps each coordinate of both corners into [low, high].
void Clip_block(pixel_type* min, pixel_type* max, pixel_type* low, pixel_type* high);

// Refines the current window's picture with extra samples (supersampling of them, clamped to 1..16) where
// neighbouring pixels differ.
void Supersample();
