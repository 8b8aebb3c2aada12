// The one rule by which a ray meets exactly one of the faces or flat shapes around an edge or a corner they
// share. Seen in a plane across the ray, through its origin, an outline holds the ray when an odd number of its
// edges cut the +x half of the plane's x axis. Each edge is cut from its lower end, so that the outlines on both
// sides of it see the same cut; an end on the axis counts as below it, and a cut at the ray itself does not
// count. A ray through an edge or a corner thus passes through exactly one of the outlines around it, as through
// a point just beside it, provided they all place that edge or corner at the same point.
#pragma once

#include <utility>

#include "foundation/vector.h"

// Two unit axes across a ray, through its origin.
struct cross_axes_type {
  vector_type origin, x, y;
};

cross_axes_type Cross_axes(const ray_type& ray);

// Where a point lies across the ray.
vector2_type Across(const cross_axes_type& axes, vector_type p);

// Whether the edge between two points a and b (seen across the ray, in either order) cuts the +x half of the x
// axis.
template <class Real>
bool Cuts_x_axis(Real ax, Real ay, Real bx, Real by) {
  if ((ay > 0) == (by > 0)) return false;
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  return ax + (bx - ax) * (-ay / (by - ay)) > 0;
}

inline bool Cuts_x_axis(vector2_type a, vector2_type b) { return Cuts_x_axis(a.x, a.y, b.x, b.y); }

// Whether the ray passes through the closed outline of the corners, in order; seen across it in double, so that
// corners far from the ray's origin keep their places to well below a float's rounding of them.
bool Ray_through_outline(const ray_type& ray, const vector_type* corners, int count);
