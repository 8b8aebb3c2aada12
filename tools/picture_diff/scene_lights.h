// The point and spot lights of a scene: the scene with them dark, and whether they share one hue.
#pragma once

#include "scene.h"

namespace picture_diff {

// The scene with each point and spot light black: they stay in place but light nothing.
scene_type Dark_near_lights(const scene_type& scene);

// Whether the colours of all point and spot lights are multiples of one colour, so that the light they add to a
// surface has one hue whatever their distances and angles.
bool Near_lights_of_one_hue(const scene_type& scene);

}  // namespace picture_diff
