// The ray tracer's unit start-ups: the units of its scene copy, traversal, light grid, screen cells and scans.
#pragma once

#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_orders.h"
#include "raytrace/screen_cells.h"
#include "raytrace/supersampling.h"
#include "raytrace/traverse.h"
