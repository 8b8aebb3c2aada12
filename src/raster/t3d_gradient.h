// Triangle setup of the software rasteriser: once per triangle, how 1/z and each quantity over z change per
// pixel in x and per scanline in y (the gradients), and per edge a stepper prestepped to its first whole
// scanline.
//
// Input vertices are clipped and projected z vertices: x and y in window pixels (y down), z the eye depth.
// What is linear on the screen is 1/z and q/z for each quantity q; the fillers get q back as (q/z) * z.
// Value 0 of every family is 1/z; the quantities follow: r, g, b (colour); u', v' (texture); u', v', r, g,
// b (texture and colour), where u' = u * (image width - 1) and v' = v * (image height - 1) are texel
// coordinates.
#pragma once

#include <cstdint>

#include "render/z_sample_edges.h"
#include "render/z_vertices.h"

// What a family interpolates besides 1/z.
enum class t3d_values_type {
  depth,          // 1/z only; the polygon's colour is the list's
  color,          // r, g, b of each vertex
  texture,        // texel coordinates u', v'
  texture_color,  // texel coordinates, then r, g, b
};

// Values interpolated by a family, 1/z included.
constexpr int T3d_value_count(t3d_values_type values) {
  switch (values) {
    case t3d_values_type::depth: return 1;
    case t3d_values_type::color: return 4;
    case t3d_values_type::texture: return 3;
    case t3d_values_type::texture_color: return 6;
  }
  return 0;
}

// The texel scale of the textured families: the image's largest column and row index.
struct t3d_texel_scale_type {
  float u;  // width - 1, 0 for an empty image
  float v;  // height - 1, 0 for an empty image
};

// The gradients of one triangle, from its three vertices in their given order.
template <t3d_values_type V>
struct t3d_gradients_type {
  static constexpr int count = T3d_value_count(V);
  float over_z[3][count];  // per vertex: 1/z, then each quantity times 1/z
  float d_dx[count];       // change of each value per pixel in x
  float d_dy[count];       // change of each value per scanline in y

  t3d_gradients_type(z_vertex_type* const* vertices, t3d_texel_scale_type scale = {0, 0});

  // Whether every value and gradient is a finite number (a triangle of zero area or at depth 0 is not).
  bool Finite() const;
};

using T3DGradients = t3d_gradients_type<t3d_values_type::depth>;
using T3DGradientsColorOnly = t3d_gradients_type<t3d_values_type::color>;
using T3DGradientsTextureOnly = t3d_gradients_type<t3d_values_type::texture>;
using T3DGradientsTextureColor = t3d_gradients_type<t3d_values_type::texture_color>;

// The stepper of one triangle edge from its top vertex to its bottom vertex.
template <t3d_values_type V>
struct t3d_edge_type {
  static constexpr int count = T3d_value_count(V);
  sample_edge_type sample;  // the edge's exact column on the current scanline
  float x;             // the edge's x on the current scanline
  float x_step;        // change of x per scanline
  int32_t row;         // frame-buffer row of the current scanline: one above the first whole y
  int32_t height;      // scanlines left
  float value[count];  // each value at the edge's x on the current scanline
  float step[count];   // change of each value per scanline along the edge
  int32_t width;       // horizontal extent rounded up to the right, 0 vertical, 1 to the left

  // The edge from vertices[top] to vertices[bottom] (top has the smaller or equal y).
  t3d_edge_type(z_vertex_type* const* vertices, int top, int bottom, const t3d_gradients_type<V>& gradients);

  // Moves the edge down by rows scanlines.
  void Step(int32_t rows = 1);
};

using T3DEdge = t3d_edge_type<t3d_values_type::depth>;
using T3DEdgeColorOnly = t3d_edge_type<t3d_values_type::color>;
using T3DEdgeTextureOnly = t3d_edge_type<t3d_values_type::texture>;
using T3DEdgeTextureColor = t3d_edge_type<t3d_values_type::texture_color>;

// A screen coordinate rounded by round (std::ceil or std::trunc) and kept within +-1e9, so that any finite
// coordinate gives an int whose differences still fit.
int32_t T3d_screen_int(float coordinate, double (*round)(double));
