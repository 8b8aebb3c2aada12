/*
 * Evaluates a four-corner blend and bounds how far a placed unit sphere reaches, each from its
 * argument alone.
 */
#include "raytrace/ray_objects.h"

#include <algorithm>
#include <cmath>

namespace {

vector_type Magnitudes(vector_type v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

vector_type Interpolate(const interpolation_type& blend) {
  const vector_type p = blend.A + (blend.B - blend.A) * blend.u;
  const vector_type q = blend.C + (blend.D - blend.C) * blend.v;
  return p + (q - p) * blend.t;
}

float Unit_ball_reach(const trans_type& frame) {
  const vector_type x = Magnitudes(frame.x_axis), y = Magnitudes(frame.y_axis), z = Magnitudes(frame.z_axis);
  // Axes of lengths 2, 1 and 1 along x, y and z make both sums 2, so the squared bound is 4.052.
  const float columns = std::max({x.x + x.y + x.z, y.x + y.y + y.z, z.x + z.y + z.z});
  const float rows = std::max({x.x + y.x + z.x, x.y + y.y + z.y, x.z + y.z + z.z});
  return 1.013f * columns * rows;
}
