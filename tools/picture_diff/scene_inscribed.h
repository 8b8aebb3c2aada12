// The curved surfaces that clipping planes cut, shrunk to lie inside the facets that the z-buffer draws them
// with: the exact surface and the shrunk one bound every faceted drawing of it, so a cut outline of the faceted
// surface lies between theirs.
#pragma once

#include "scene.h"

namespace picture_diff {

// Whether a clipping plane cuts a sphere, cylinder or cone of the scene: one in the clip's group or deeper.
bool Clipped_quadric(const scene_type& scene);

// The scene with each clipped sphere, cylinder and cone shrunk about its centre or axis by its facets' sag
// at `facets` facets: a sphere's grid cells span at most pi / facets each way, so their faces lie at least
// R cos^2(pi / 2 facets) from its centre; a cylinder's or cone's faces lie at least r cos(pi / 2 facets)
// from its axis.
scene_type Inscribed_scene(const scene_type& scene, int facets);

}  // namespace picture_diff
