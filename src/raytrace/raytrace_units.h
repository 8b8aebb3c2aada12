// The ray tracer's unit start-ups: the units of its scene copy, traversal, light grid and screen cells, and
// least versions of the scan units, which keep nothing yet. Each frame-time least entry notes its call
// (display/drawing_calls.h).
#pragma once

#include "foundation/transform.h"
#include "foundation/vector.h"
#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/screen_cells.h"
#include "raytrace/traverse.h"

// Start-ups of the scan driver; they keep nothing yet.
void Init_scanning();
void Init_supersampling();

// Scan buffers, ids from 1; noted with the id.
int Open_scan_buffer(pixel_type size);
void Set_scan_buffer(int id);

// The three scan orders; noted with the incremental flag (0 for the linear scan). They paint nothing.
void Linear_raytrace(ray_object_inst_type* scene);
void Ordered_raytrace(ray_object_inst_type* scene, bool incremental);
void Random_raytrace(ray_object_inst_type* scene, bool incremental);
