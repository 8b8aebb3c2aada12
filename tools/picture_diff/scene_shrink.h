// Shrinking a disagreeing scene: its leaves (primitives, lights and clipping planes, numbered in the order the
// picture places them) are taken away while the disagreement stays, and groups left empty go with them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene.h"

namespace picture_diff {

// The number of leaves.
int Leaf_count(const scene_type& scene);

// The scene with only its leaves numbered in `kept` (in increasing order); it records which of the seed's
// leaves it keeps.
scene_type Keep_leaves(const scene_type& scene, const std::vector<int>& kept);

// The scene once for each primitive, keeping it alone with every light and clipping plane.
std::vector<scene_type> One_shape_scenes(const scene_type& scene);

// Where a primitive stands in its scene.
struct shape_place_type {
  bool clipped = false;  // a clipping plane of its group or an enclosing one cuts it
  bool plain = true;     // the material in force is plain diffuse: the last one its groups or the shapes before
                         // it in their bodies set
};

// The scene keeping its lights and clipping planes and the primitives that `keep` chooses.
scene_type Keep_shapes(const scene_type& scene, const std::function<bool(const shape_type&, shape_place_type)>& keep);

// The fewest leaves (keeping a primitive) for which `disagrees` still holds: leaves are taken away in halves,
// then quarters and so on down to single ones, until no single one can go.
std::vector<int> Shrink(const scene_type& scene, const std::function<bool(const scene_type&)>& disagrees);

// A scene entry: "SEED" for the seed's whole scene, "SEED:A,B,..." for the seed's scene keeping those leaves.
bool Parse_entry(const std::string& entry, scene_type* scene);
// The entry that names the scene, with the seed's own leaf numbers.
std::string Entry_text(const scene_type& scene);

}  // namespace picture_diff
