// Sets of flat primitives that the generator hangs into a scene as one group each: flat groups (boards,
// floors, signs and disks in one axis plane of their group) and sets of separate primitives that share edges
// and corners (pairs, fans, disk sectors and grids).
#pragma once

#include "scene.h"
#include "scene_random.h"

namespace picture_diff {

// A flat group about 2 across around the origin of its frame, its members in the frame's axis plane through
// the origin across that axis (0 x, 1 y, 2 z): a board of squares, a floor, a sign or a few disks and rings.
node_type Make_flat_group(random_type* random, int flat_axis);

// Separate flat primitives sharing edges and corners, for a frame whose x and y axes run right and up on the
// screen and whose z axis runs away from the eye, its origin seen through the centre of a pixel, and in which
// a pixel at the origin is `pixel` wide. The shared edges run through the origin along x, y or a diagonal, so
// that they lie on the rays of pixel centres at any depth, or in the plane z = 0 along lines a whole number of
// pixels from it. The set is about 2 across; every coordinate is a multiple of 1/16 or of `pixel`.
node_type Make_shared_edge_set(random_type* random, double pixel);

}  // namespace picture_diff
