// Triangle setup of the software rasteriser.
#include "raster/t3d_gradient.h"

#include <algorithm>
#include <cmath>

namespace {

// The quantities of a vertex that a family interpolates, after the leading 1.
template <t3d_values_type V>
void Vertex_quantities(const z_vertex_type& vertex, t3d_texel_scale_type scale, float* q) {
  const color_type& c = vertex.color;
  if constexpr (V == t3d_values_type::color) {
    q[0] = c.red, q[1] = c.green, q[2] = c.blue;
  } else if constexpr (V == t3d_values_type::texture) {
    q[0] = vertex.texture.x * scale.u, q[1] = vertex.texture.y * scale.v;
  } else if constexpr (V == t3d_values_type::texture_color) {
    // The order and number must match T3d_value_count: these five follow 1/z to make six.
    q[0] = vertex.texture.x * scale.u, q[1] = vertex.texture.y * scale.v;
    q[2] = c.red, q[3] = c.green, q[4] = c.blue;
  }
}

}  // namespace

template <t3d_values_type V>
t3d_gradients_type<V>::t3d_gradients_type(z_vertex_type* const* vertices, t3d_texel_scale_type scale) {
  for (int i = 0; i < 3; i++) {
    float one_over_z = 1.0f / vertices[i]->position.z;
    over_z[i][0] = one_over_z;
    Vertex_quantities<V>(*vertices[i], scale, &over_z[i][1]);
    // Starts at 1 because value 0 is already 1/z and must not be multiplied again.
    for (int k = 1; k < count; k++) over_z[i][k] *= one_over_z;
  }
  const vector_type &p0 = vertices[0]->position, &p1 = vertices[1]->position, &p2 = vertices[2]->position;
  // The reciprocal of twice the signed area, infinite for zero area, which Finite then reports.
  // For (0,0), (4,0), (0,4) it is -1/16; values 1, 5, 1 then give d_dx = -1/16 * (4 * -4) = 1 and
  // d_dy = 0.
  float a = 1.0f / ((p1.x - p2.x) * (p0.y - p2.y) - (p0.x - p2.x) * (p1.y - p2.y));
  for (int k = 0; k < count; k++) {
    float w0 = over_z[0][k], w1 = over_z[1][k], w2 = over_z[2][k];
    d_dx[k] = a * ((w1 - w2) * (p0.y - p2.y) - (w0 - w2) * (p1.y - p2.y));
    d_dy[k] = -a * ((w1 - w2) * (p0.x - p2.x) - (w0 - w2) * (p1.x - p2.x));
  }
}

template <t3d_values_type V>
bool t3d_gradients_type<V>::Finite() const {
  auto finite = [](float f) { return std::isfinite(f); };
  return std::all_of(&over_z[0][0], &over_z[0][0] + 3 * count, finite) &&
         std::all_of(d_dx, d_dx + count, finite) && std::all_of(d_dy, d_dy + count, finite);
}

template <t3d_values_type V>
t3d_edge_type<V>::t3d_edge_type(z_vertex_type* const* vertices, int top, int bottom,
                                const t3d_gradients_type<V>& gradients) {
  const vector_type &t = vertices[top]->position, &b = vertices[bottom]->position;
  // The scanlines at whole y in [t.y, b.y), from the snapped positions.
  int64_t ty = Subpixel(t.y), by = Subpixel(b.y);
  int64_t y_start = Ceil_pixel(ty);
  // An edge from y 2.25 to 5 covers scanlines 3 and 4: y_start is 3, height 2 and row 2.
  height = int32_t(Ceil_pixel(by) - y_start);
  row = int32_t(y_start - 1);
  sample = Sample_edge(Subpixel(t.x), ty, Subpixel(b.x), by, y_start);
  // Tested on the snapped positions; leaving here keeps a level edge away from the division by dy
  // below.
  if (ty == by) {
    x = t.x, x_step = 0, height = 0, width = 0;
    std::copy(gradients.over_z[top], gradients.over_z[top] + count, value);
    std::fill(step, step + count, 0.0f);
    step[0] = 1.0f;
    return;
  }
  float dx = b.x - t.x, dy = b.y - t.y;
  width = dx > 0 ? T3d_screen_int(dx, std::ceil) : (dx == 0 ? 0 : 1);
  x_step = dx / dy;
  float y_prestep = float(y_start) - t.y;
  // An edge too flat for a finite step still starts at its top x on a whole top y (0 * inf is no number).
  x = y_prestep == 0 ? t.x : t.x + y_prestep * x_step;
  float x_prestep = x - t.x;
  for (int k = 0; k < count; k++) {
    // Moves the top vertex's value down to the first whole scanline and then sideways to the
    // edge's x there, so value and x describe the same point.
    value[k] = gradients.over_z[top][k] + y_prestep * gradients.d_dy[k] + x_prestep * gradients.d_dx[k];
    // One scanline down also shifts x by x_step: with x_step 2, d_dx 0.5 and d_dy 0.25 the value
    // changes by 1.25.
    step[k] = x_step * gradients.d_dx[k] + gradients.d_dy[k];
  }
}

template <t3d_values_type V>
void t3d_edge_type<V>::Step(int32_t rows) {
  // Row, height, exact column, x and values must advance by the same number of rows, or the
  // colours and depths drift away from the edge.
  row += rows;
  height -= rows;
  if (rows == 1) sample.Step();
  else sample.Step(rows);
  x += float(rows) * x_step;
  for (int k = 0; k < count; k++) value[k] += float(rows) * step[k];
}

int32_t T3d_screen_int(float coordinate, double (*round)(double)) {
  // Clamped before the cast because converting a double outside int32_t's range is undefined; two
  // results differ by at most 2e9, which still fits.
  return int32_t(std::clamp(round(double(coordinate)), -1e9, 1e9));
}

// The member definitions live in this source file, so other files can link only to the families
// instantiated here; a new family needs its own pair of lines.
template struct t3d_gradients_type<t3d_values_type::depth>;
template struct t3d_gradients_type<t3d_values_type::color>;
template struct t3d_gradients_type<t3d_values_type::texture>;
template struct t3d_gradients_type<t3d_values_type::texture_color>;
template struct t3d_edge_type<t3d_values_type::depth>;
template struct t3d_edge_type<t3d_values_type::color>;
template struct t3d_edge_type<t3d_values_type::texture>;
template struct t3d_edge_type<t3d_values_type::texture_color>;
