// The modeller's tessellation of curved primitives worked out from its definition: the grid nodes of each unit
// shape at a facet count and sweep, and the triangles of its cells. And a model of what a picture of triangles
// shows: the triangle the eye meets through each of nine points in and just around every pixel.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "expected_pixels.h"

namespace facetmodel {

using expectedpixels::kHeight;
using expectedpixels::kPi;
using expectedpixels::kWidth;

// The nodes of a grid: i along its width (longitude), j along its height.
struct node_grid {
  int width, height;
  std::vector<vector_type> nodes;  // node (i, j) at j * (width + 1) + i

  vector_type At(int i, int j) const { return nodes[size_t(j) * (width + 1) + i]; }
};

// The angle of index k of m cells over a sweep from start to end degrees, in radians.
inline double Sweep(double start, double end, int k, int m) { return (start + (end - start) * k / m) * kPi / 180; }

template <class Node>
node_grid Grid(int width, int height, Node node) {
  node_grid grid{width, height, {}};
  for (int j = 0; j <= height; j++)
    for (int i = 0; i <= width; i++) grid.nodes.push_back(node(i, j));
  return grid;
}

// The unit torus of tube radius r: 2f cells around its axis and 2f around its tube.
inline node_grid Torus_grid(int f, double r, double u_start, double u_end, double v_start, double v_end) {
  return Grid(2 * f, 2 * f, [=](int i, int j) {
    double p = Sweep(u_start, u_end, i, 2 * f), q = Sweep(v_start, v_end, j, 2 * f);
    double radius = 1 - r + r * std::cos(q);
    return vector_type{float(radius * std::cos(p)), float(radius * std::sin(p)), float(std::sin(q))};
  });
}

// The unit sphere: 2f cells around, f from its south pole up, latitudes in degrees.
inline node_grid Sphere_grid(int f, double lon_start, double lon_end, double lat_start, double lat_end) {
  return Grid(2 * f, f, [=](int i, int j) {
    double p = Sweep(lon_start, lon_end, i, 2 * f), t = Sweep(lat_start + 90, lat_end + 90, j, f);
    return vector_type{float(std::cos(p) * std::sin(t)), float(std::sin(p) * std::sin(t)), float(-std::cos(t))};
  });
}

// The unit cone from radius 1 at z = -1 to radius r at z = 1 (the cylinder when r is 1): 2f cells around.
inline node_grid Cone_grid(int f, double r, double start, double end) {
  return Grid(2 * f, 1, [=](int i, int j) {
    double p = Sweep(start, end, i, 2 * f), radius = 1 - (1 - r) * j;
    return vector_type{float(radius * std::cos(p)), float(radius * std::sin(p)), float(2 * j - 1)};
  });
}

// The unit disk: 2f cells from its centre to its rim.
inline node_grid Disk_grid(int f, double start, double end) {
  return Grid(2 * f, 1, [=](int i, int j) {
    double p = Sweep(start, end, i, 2 * f);
    return vector_type{float(j * std::cos(p)), float(j * std::sin(p)), 0.0f};
  });
}

inline vector_type Map(const trans_type& t, vector_type p) {
  return t.origin + t.x_axis * p.x + t.y_axis * p.y + t.z_axis * p.z;
}

// The composition: first inner, then outer.
inline trans_type Then(const trans_type& inner, const trans_type& outer) {
  auto direction = [&](vector_type d) { return outer.x_axis * d.x + outer.y_axis * d.y + outer.z_axis * d.z; };
  return {Map(outer, inner.origin), direction(inner.x_axis), direction(inner.y_axis), direction(inner.z_axis)};
}

inline trans_type Scaled(float x, float y, float z) { return {{}, {x, 0, 0}, {0, y, 0}, {0, 0, z}}; }

// A placement that turns a shape by a degrees about x, then by b degrees about z, and moves it to at.
inline trans_type Turned(double a, double b, vector_type at) {
  const double ra = a * kPi / 180, rb = b * kPi / 180;
  const trans_type about_x{
      {}, {1, 0, 0}, {0, float(std::cos(ra)), float(std::sin(ra))}, {0, float(-std::sin(ra)), float(std::cos(ra))}};
  const trans_type about_z{
      at, {float(std::cos(rb)), float(std::sin(rb)), 0}, {float(-std::sin(rb)), float(std::cos(rb)), 0}, {0, 0, 1}};
  return Then(about_x, about_z);
}

struct triangle_type {
  std::array<vector_type, 3> corners;
};

// The triangles of the grid's cells, each cell (i, j) to (i + 1, j + 1) cut along its diagonal, mapped by the
// transformation; cells that close to a line (at a pole or the centre) give the one triangle they have.
inline std::vector<triangle_type> Cell_triangles(const node_grid& grid, const trans_type& t) {
  std::vector<triangle_type> triangles;
  auto add = [&](vector_type a, vector_type b, vector_type c) {
    vector_type n = Cross_product(b - a, c - a);
    if (Dot_product(n, n) > 1e-12f) triangles.push_back({{Map(t, a), Map(t, b), Map(t, c)}});
  };
  for (int j = 0; j < grid.height; j++)
    for (int i = 0; i < grid.width; i++) {
      add(grid.At(i, j), grid.At(i + 1, j), grid.At(i + 1, j + 1));
      add(grid.At(i, j), grid.At(i + 1, j + 1), grid.At(i, j + 1));
    }
  return triangles;
}

// The unit normal of a triangle, turned toward the eye at the origin.
inline vector_type Normal_toward_eye(const triangle_type& t) {
  vector_type n = Cross_product(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]);
  n = n * (1 / Vector_length(n));
  return Dot_product(n, t.corners[0]) > 0 ? -n : n;
}

// A triangle as the eye sees it: its corners' window positions and its plane.
class projected_triangle {
 public:
  explicit projected_triangle(const triangle_type& t)
      : normal_(Cross_product(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0])),
        plane_(Dot_product(normal_, t.corners[0])) {
    for (int k = 0; k < 3; k++) q_[k] = expectedpixels::Position_of(t.corners[k]);
  }

  // The pixels around the triangle's image: h0, v0, h1, v1, within the window.
  std::array<int, 4> Box() const {
    auto [h0, h1] = std::minmax({q_[0].h, q_[1].h, q_[2].h});
    auto [v0, v1] = std::minmax({q_[0].v, q_[1].v, q_[2].v});
    return {std::max(int(std::floor(h0)) - 2, 0), std::max(int(std::floor(v0)) - 2, 0),
            std::min(int(std::ceil(h1)) + 1, kWidth - 1), std::min(int(std::ceil(v1)) + 1, kHeight - 1)};
  }

  // Whether the ray through a window position meets the triangle in front of the eye, and at what depth (its y).
  bool Meets(expectedpixels::position_type p, double* depth) const {
    double a = Side(q_[0], q_[1], p), b = Side(q_[1], q_[2], p), c = Side(q_[2], q_[0], p);
    if (!((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))) return false;
    // The ray (h - width / 2, d, height / 2 - v) meets the plane at y = plane / (normal . ray) * d.
    const double d = expectedpixels::Eye_distance(), x = p.h - kWidth / 2.0, z = kHeight / 2.0 - p.v;
    *depth = plane_ / (normal_.x * x + normal_.y * d + normal_.z * z) * d;
    return *depth > 0;
  }

 private:
  static double Side(expectedpixels::position_type a, expectedpixels::position_type b,
                     expectedpixels::position_type p) {
    return (b.h - a.h) * (p.v - a.v) - (b.v - a.v) * (p.h - a.h);
  }

  vector_type normal_;
  double plane_;
  std::array<expectedpixels::position_type, 3> q_;
};

// The depth of the nearest triangle that the ray through a window position meets; infinity for none.
inline double Nearest_depth(const std::vector<projected_triangle>& triangles, expectedpixels::position_type p) {
  double nearest = std::numeric_limits<double>::infinity(), depth;
  for (const projected_triangle& t : triangles)
    if (t.Meets(p, &depth)) nearest = std::min(nearest, depth);
  return nearest;
}

// Points in and just around each pixel: its corners, middle and the middles of its sides, and points a tenth of
// a pixel beside each, where a renderer's sample of the pixel (its middle or a corner) may fall.
constexpr double kOffsets[] = {-0.1, 0, 0.1, 0.4, 0.5, 0.6, 0.9, 1, 1.1};
constexpr int kSide = 9, kSamples = kSide * kSide;

// The triangle that the eye meets first through each sample point of a picture.
class Sample_picture {
 public:
  explicit Sample_picture(const std::vector<triangle_type>& triangles)
      : hit_(size_t(kWidth) * kHeight * kSamples, -1), depth_(hit_.size(), std::numeric_limits<double>::infinity()) {
    for (size_t n = 0; n < triangles.size(); n++) Draw(projected_triangle(triangles[n]), int(n));
  }

  // The triangle met through sample s of pixel (h, v), or -1.
  int Hit(int h, int v, int s) const { return hit_[Index(h, v, s)]; }

  static expectedpixels::position_type Position(int h, int v, int s) {
    return {h + kOffsets[s % kSide], v + kOffsets[s / kSide]};
  }

 private:
  static size_t Index(int h, int v, int s) { return (size_t(v) * kWidth + h) * kSamples + s; }

  // Every sample inside the triangle's image takes it where it is nearer than what it had.
  void Draw(const projected_triangle& t, int n) {
    const std::array<int, 4> box = t.Box();
    for (int v = box[1]; v <= box[3]; v++)
      for (int h = box[0]; h <= box[2]; h++)
        for (int s = 0; s < kSamples; s++) {
          double depth;
          size_t i = Index(h, v, s);
          if (t.Meets(Position(h, v, s), &depth) && depth < depth_[i]) depth_[i] = depth, hit_[i] = n;
        }
  }

  std::vector<int> hit_;
  std::vector<double> depth_;
};

}  // namespace facetmodel
