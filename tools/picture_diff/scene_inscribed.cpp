// Clipped curved surfaces shrunk inside their facets.
#include "scene_inscribed.h"

#include <cmath>

namespace picture_diff {

namespace {

// The arguments of a shape's radii, by kind: none for shapes other than spheres, cylinders and cones.
std::vector<int> Radius_arguments(shape_kind_type kind) {
  switch (kind) {
    case sphere_shape:
      return {1};
    case cylinder_shape:
      return {2};
    case cone_shape:
      return {2, 3};
    default:
      return {};
  }
}

// How much of its radius a shape keeps inside its facets.
double Inscribed_share(shape_kind_type kind, int facets) {
  double half_step = std::cos(M_PI / (2.0 * facets));
  return kind == sphere_shape ? half_step * half_step : half_step;
}

bool Cuts(const node_type& group) {
  for (const node_type& member : group.members)
    if (member.kind == clip_node) return true;
  return false;
}

bool Has_clipped_quadric(const node_type& group, bool clipped) {
  clipped |= Cuts(group);
  for (const node_type& member : group.members) {
    if (member.kind == group_node && Has_clipped_quadric(member, clipped)) return true;
    if (member.kind == shape_node && clipped && !Radius_arguments(member.shape.kind).empty()) return true;
  }
  return false;
}

void Shrink_clipped(node_type* group, bool clipped, int facets) {
  clipped |= Cuts(*group);
  for (node_type& member : group->members) {
    if (member.kind == group_node) Shrink_clipped(&member, clipped, facets);
    if (member.kind != shape_node || !clipped) continue;
    for (int k : Radius_arguments(member.shape.kind))
      member.shape.arguments[size_t(k)].numbers[0] *= Inscribed_share(member.shape.kind, facets);
  }
}

}  // namespace

bool Clipped_quadric(const scene_type& scene) { return Has_clipped_quadric(scene.root, false); }

scene_type Inscribed_scene(const scene_type& scene, int facets) {
  scene_type inscribed = scene;
  Shrink_clipped(&inscribed.root, false, facets);
  return inscribed;
}

}  // namespace picture_diff
