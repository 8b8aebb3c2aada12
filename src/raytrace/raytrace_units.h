// The ray tracer's unit start-ups: the units of its scene copy, traversal and light grid, and least versions
// of the scan units, which keep nothing yet.
#pragma once

#include "raytrace/light_grid.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"

// Start-ups of the screen cells and the scan driver; they keep nothing yet.
void Init_make_boxels();
void Init_scanning();
void Init_supersampling();
