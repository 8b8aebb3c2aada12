// The ray tracer's unit start-ups: the units of its scene copy, traversal and light grid, and least versions
// of the screen cells and the scan units, which keep nothing yet. Each frame-time least entry notes its call
// (display/drawing_calls.h).
#pragma once

#include "foundation/transform.h"
#include "foundation/vector.h"
#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"

// Start-ups of the screen cells and the scan driver; they keep nothing yet.
void Init_make_boxels();
void Init_scanning();
void Init_supersampling();

// The screen cells of the frame; none is built. Each call is noted with value 0.
void Make_boxel_space(ray_object_inst_type* scene, trans_type eye_trans);
void Free_boxel_space();

// Scan buffers, ids from 1; noted with the id.
int Open_scan_buffer(pixel_type size);
void Set_scan_buffer(int id);

// The three scan orders; noted with the incremental flag (0 for the linear scan). They paint nothing.
void Linear_raytrace(ray_object_inst_type* scene);
void Ordered_raytrace(ray_object_inst_type* scene, bool incremental);
void Random_raytrace(ray_object_inst_type* scene, bool incremental);
