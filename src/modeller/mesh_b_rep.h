// Surfaces of applet meshes, of density volumes' isosurfaces and of blobs of metaballs.
//
// Each surface owns its topology (Mesh_topology) and geometry. The normals and tangents are left for the
// renderer to compute when it first needs them (the three valid flags are clear).
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"

// A surface of the mesh: smooth (soft ordinary edges, hard ones found by crease angle) or flat (all hard),
// with coincident vertices welded onto shared points when weld is set, indices checked when check is set.
surface_type* Mesh_b_rep(mesh_type* mesh, bool smooth, bool weld, bool closed, bool check);

// A surface of the volume's isosurface, smooth and closed as the volume says.
surface_type* Volume_b_rep(const volume_type* volume);

// One closed, smooth surface per metaball, linked through next in the reverse order of the metaballs: the
// blob's summed density sampled over that metaball's box on a grid of 2 × facets samples per axis, its
// isosurface at the threshold, moved by the metaball's centre and divided by scale. Null for no metaballs.
surface_type* Blob_b_rep(const metaball_type* metaballs, float threshold, vector_type scale);
