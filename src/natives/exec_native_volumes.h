// The blob and volume natives: metaballs from parallel arrays, and density volumes from 3-dimensional
// arrays of densities and (optionally) sample positions.
#pragma once

// "blob": centres, radii (none: 1.0 each), strengths (none: 1.0 each), threshold; the metaballs are listed in
// reverse order of their centres.
void Exec_blob();

// "volume": densities [height, width, length], vertices of the same shape or nil, threshold, capping,
// smoothing.
void Exec_volume();
