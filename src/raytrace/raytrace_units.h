// The ray tracer's unit start-ups: the units of its scene copy, traversal, light grid and scans, and least
// versions of the screen cells, which keep nothing yet. Each frame-time least entry notes its call
// (display/drawing_calls.h).
#pragma once

#include "foundation/transform.h"
#include "foundation/vector.h"
#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_orders.h"
#include "raytrace/supersampling.h"
#include "raytrace/traverse.h"

// Start-up of the screen cells; it keeps nothing yet.
void Init_make_boxels();

// The screen cells of the frame; none is built, so boxels_made stays false. Each call is noted with value 0.
extern bool boxels_made;
void Make_boxel_space(ray_object_inst_type* scene, trans_type eye_trans);
void Free_boxel_space();

// Nearest hit through a pixel or a point by the screen cells: none without cells (1e38).
float Trace_boxel_pixel(pixel_type pixel, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit);
float Trace_boxel_subpixel(vector2_type point, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit);
