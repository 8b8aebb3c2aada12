// The census of a scene: one walk over its tree.
#include "scene_census.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture_diff {

namespace {

bool Any(const double (&c)[3]) { return c[0] != 0 || c[1] != 0 || c[2] != 0; }

void Count_appearance(const appearance_type& look, census_type* census) {
  if (!look.has_material) return;
  const material_type& m = look.material;
  census->material = true;
  census->specular |= Any(m.specular) && m.specular_exponent > 0;
  census->transparent |= Any(m.refraction);
  census->reflective |= Any(m.reflection);
  census->emissive |= Any(m.emissive);
}

// Uneven: the axes' lengths differ by more than 5 %; sheared: two axes are off a right angle by more than 3°.
void Count_trans(const trans_type& t, census_type* census) {
  const vector_type axes[3] = {t.x_axis, t.y_axis, t.z_axis};
  float shortest = 1e30f, longest = 0;
  for (int i = 0; i < 3; i++) {
    float length = Vector_length(axes[i]);
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
    const vector_type& next = axes[(i + 1) % 3];
    if (std::fabs(Dot_product(axes[i], next)) > 0.05f * length * Vector_length(next)) census->shear = true;
  }
  if (longest > 1.05f * shortest) census->uneven_scale = true;
}

// The corners of each face of a mesh's arguments (vertices, edges as pairs of vertex numbers, faces as
// signed edge numbers with a 0 between faces): the vertex each directed edge starts at.
std::vector<std::vector<vector_type>> Mesh_faces(const shape_type& mesh) {
  const std::vector<double>& points = mesh.arguments[0].numbers;
  const std::vector<double>& edges = mesh.arguments[1].numbers;
  std::vector<std::vector<vector_type>> faces(1);
  for (double entry : mesh.arguments[2].numbers) {
    int edge = int(std::fabs(entry)) - 1;
    if (edge < 0) {
      faces.emplace_back();
      continue;
    }
    size_t vertex = size_t(edges[size_t(2 * edge + (entry > 0 ? 0 : 1))]) - 1;
    faces.back().push_back({float(points[3 * vertex]), float(points[3 * vertex + 1]), float(points[3 * vertex + 2])});
  }
  return faces;
}

// Whether a face's corners lie off the plane through its first corner with its summed-cross-product normal
// by more than a thousandth of its size.
bool Warped(const std::vector<vector_type>& corners) {
  if (corners.size() < 4) return false;
  vector_type normal = {0, 0, 0};
  float size = 0;
  for (size_t i = 0; i < corners.size(); i++) {
    vector_type a = corners[i] - corners[0], b = corners[(i + 1) % corners.size()] - corners[0];
    normal += Cross_product(a, b);
    size = std::max(size, Vector_length(a));
  }
  float length = Vector_length(normal);
  if (length == 0) return false;
  for (const vector_type& corner : corners)
    if (std::fabs(Dot_product(corner - corners[0], normal)) > 1e-3f * size * length) return true;
  return false;
}

bool Warped_mesh(const shape_type& shape) {
  if (shape.kind != mesh_shape) return false;
  for (const std::vector<vector_type>& face : Mesh_faces(shape))
    if (Warped(face)) return true;
  return false;
}

void Count_node(const node_type& node, int depth, census_type* census) {
  Count_trans(node.trans, census);
  switch (node.kind) {
    case shape_node:
      census->shapes++;
      census->shape_kind[node.shape.kind] = true;
      census->cut_sweep |= node.shape.cut;
      census->warped_face |= Warped_mesh(node.shape);
      census->depth = std::max(census->depth, depth);
      Count_appearance(node.shape.appearance, census);
      break;
    case light_node:
      census->light_kind[node.light.kind] = true;
      census->colored_light |= node.light.color[0] != 1 || node.light.color[1] != 1 || node.light.color[2] != 1;
      census->shadow_light |= node.light.shadows;
      break;
    case clip_node:
      census->clips++;
      break;
    case group_node:
      Count_appearance(node.appearance, census);
      for (const node_type& member : node.members) Count_node(member, depth + 1, census);
      break;
  }
}

}  // namespace

bool Plain_look(const appearance_type& look) {
  census_type census;
  Count_appearance(look, &census);
  return !census.specular && !census.transparent && !census.reflective;
}

census_type Census(const scene_type& scene) {
  census_type census;
  for (const node_type& member : scene.root.members) Count_node(member, 0, &census);
  return census;
}

}  // namespace picture_diff
