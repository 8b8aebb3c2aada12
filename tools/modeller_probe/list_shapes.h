// The probe's shapes given by lists and volumes: polygons, meshes, density volumes and blobs.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"
#include "modeller/polymeshes.h"

// A cube of half size `scale` about `offset` as an applet gives it: four vertices and four edges of its own per
// face (24 of each), each face's edges used forwards, every face counter-clockwise seen from outside.
mesh_type* Cube_mesh(float scale = 1.0f, vector_type offset = zero_vector);

// The probe's shapes return null when a count is out of range.

// A regular polygon of 3 to 1000 corners on the unit circle, with a square hole when hole is set.
surface_type* Probe_polygon_b_rep(int corners, bool hole);

// A cube given as an applet gives it (four vertices and edges per face), welded and smooth as asked.
surface_type* Probe_cube_mesh_b_rep(bool weld, bool smooth);

// A ball of radius 0.75 sampled on samples³ grid points (2 to 128) spanning -1..1, capped and smoothed as asked.
surface_type* Probe_ball_volume_b_rep(int samples, bool capping, bool smoothing);

// A row of 1 to 16 metaballs of radius 1 and strength 1, 1.5 apart along x, at the threshold: a list of
// surfaces.
surface_type* Probe_blob_b_rep(int metaballs, float threshold);
