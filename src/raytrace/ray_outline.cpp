/*
 * Projects points onto a plane across a ray, in two separate ways. Cross_axes builds a float frame
 * that Across can reuse for many points, while Ray_through_outline derives its own axes in double
 * and counts edge cuts by parity. The two choose their axes independently, so coordinates from one
 * must not be mixed with the other's.
 */
#include "raytrace/ray_outline.h"

#include <cmath>

#include "foundation/transform.h"

namespace {

struct wide_vector {
  double x, y, z;
};

wide_vector Wide(vector_type v) { return {v.x, v.y, v.z}; }
double Dot(const wide_vector& a, const wide_vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
wide_vector Cross(const wide_vector& a, const wide_vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
wide_vector Unit(const wide_vector& v) {
  const double length = std::sqrt(Dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

cross_axes_type Cross_axes(const ray_type& ray) {
  const trans_type frame = Vector_to_trans(&ray.origin, &ray.direction);
  return {ray.origin, frame.x_axis, frame.y_axis};
}

vector2_type Across(const cross_axes_type& axes, vector_type p) {
  const vector_type v = p - axes.origin;
  return {Dot_product(v, axes.x), Dot_product(v, axes.y)};
}

bool Ray_through_outline(const ray_type& ray, const vector_type* corners, int count) {
  const wide_vector o = Wide(ray.origin), d = Wide(ray.direction);
  // The first axis across the ray from the coordinate axis it leans on least.
  const wide_vector lean{std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
  const wide_vector reference = lean.x <= lean.y && lean.x <= lean.z ? wide_vector{1, 0, 0}
                                : lean.y <= lean.z                   ? wide_vector{0, 1, 0}
                                                                     : wide_vector{0, 0, 1};
  // Both axes follow from the direction alone, not from the corners, so neighbouring outlines are
  // cut along the same line. The direction must not be zero.
  const wide_vector x = Unit(Cross(d, reference)), y = Unit(Cross(d, x));
  auto across = [&](vector_type corner) {
    const wide_vector p = Wide(corner);
    const wide_vector v{p.x - o.x, p.y - o.y, p.z - o.z};
    return std::pair{Dot(v, x), Dot(v, y)};
  };
  bool inside = false;
  // Starting from the last corner closes the outline; count must be at least 1.
  auto previous = across(corners[count - 1]);
  for (int i = 0; i < count; i++) {
    const auto next = across(corners[i]);
    // A square with corners at ±1 is cut at x = 1 only, so it holds the ray; moved by 3 along x it
    // is cut at 2 and 4, which cancel.
    inside ^= Cuts_x_axis(previous.first, previous.second, next.first, next.second);
    previous = next;
  }
  return inside;
}
