// Program text of a generated scene: the applet that draws its picture once, in the mnemonic tree form that
// `ovvm pack` packs.
#pragma once

#include <string>

#include "scene.h"

namespace picture_diff {

// The applet's program text, drawing at that facets value (0: the ray tracer draws a depth-mode picture).
std::string Scene_text(const scene_type& scene, int facets);

}  // namespace picture_diff
