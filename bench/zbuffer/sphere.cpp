// The benchmark's sphere.
#include "sphere.h"

#include <algorithm>
#include <cmath>

namespace {

// The screen point and colour of the sphere at latitude index i and longitude index j.
void Sphere_point(int i, int j, int stacks, int slices, float radius, float h0, float v0, vector_type* p,
                  color_type* c) {
  float theta = float(M_PI) * i / stacks, phi = 2.0f * float(M_PI) * j / slices;
  // Unit normal with y as the polar axis, so i = 0 is the top; depth 2 - n.z runs from 1, nearest,
  // to 3.
  vector_type n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
  *p = {h0 + radius * n.x, v0 - radius * n.y, 2.0f - n.z};
  // Faces turned from the light clamp to 0 and keep the 0.2 ambient; the peak is just under 0.8,
  // so no channel passes 1.
  float light = std::max(0.0f, 0.6f * (-n.x * 0.5f + n.y * 0.6f + n.z * 0.62f)) + 0.2f;
  *c = {light, light * 0.8f, light * 0.6f};
}

}  // namespace

std::vector<bench_triangle> Make_sphere(int triangles, int width, int height) {
  // Each grid cell gives two triangles: 20000 makes 100 slices by 100 stacks. Fewer than 2 would
  // make slices 0, the divisor.
  int slices = int(std::sqrt(triangles / 2.0)), stacks = triangles / (2 * slices);
  float radius = 0.48f * std::min(width, height), h0 = width / 2.0f, v0 = height / 2.0f;
  std::vector<bench_triangle> out;
  for (int i = 0; i < stacks; i++)
    for (int j = 0; j < slices; j++) {
      vector_type p[4];
      color_type c[4];
      Sphere_point(i, j, stacks, slices, radius, h0, v0, &p[0], &c[0]);
      Sphere_point(i + 1, j, stacks, slices, radius, h0, v0, &p[1], &c[1]);
      Sphere_point(i + 1, j + 1, stacks, slices, radius, h0, v0, &p[2], &c[2]);
      Sphere_point(i, j + 1, stacks, slices, radius, h0, v0, &p[3], &c[3]);
      // Both halves share the p[0]-p[2] diagonal; in the pole rows one half collapses to no area
      // but still counts.
      out.push_back({{p[0], p[1], p[2]}, {c[0], c[1], c[2]}});
      out.push_back({{p[0], p[2], p[3]}, {c[0], c[2], c[3]}});
    }
  return out;
}
