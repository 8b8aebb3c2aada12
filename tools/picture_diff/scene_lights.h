// The lights of a scene: the scene with its point and spot lights dark or with no light casting shadows, whether
// the point and spot lights share one hue, and whether the scene has shadows.
#pragma once

#include "scene.h"

namespace picture_diff {

// The scene with each point and spot light black: they stay in place but light nothing.
scene_type Dark_near_lights(const scene_type& scene);

// The scene with no light casting shadows; the picture's shadows switch stays as it was.
scene_type Shadowless_lights(const scene_type& scene);

// Whether the picture's shadows are on and a light casts them.
bool Casts_shadows(const scene_type& scene);

// Whether the colours of all point and spot lights are multiples of one colour, so that the light they add to a
// surface has one hue whatever their distances and angles.
bool Near_lights_of_one_hue(const scene_type& scene);

}  // namespace picture_diff
