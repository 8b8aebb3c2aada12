// The scene generator: from a seed, a picture of 1 to 12 primitives of every kind in nested groups (up to 40
// deep) that rotate, translate, scale unevenly and shear, with clipping planes at any level, distant, point
// and spot lights, materials, and a camera outside, grazing, inside, near or far.
#pragma once

#include <cstdint>

#include "scene.h"

namespace picture_diff {

// The scene of a seed; the same seed always gives the same scene.
scene_type Generate_scene(uint32_t seed);

}  // namespace picture_diff
