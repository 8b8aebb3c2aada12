// Extent boxes: growing, testing and transforming them, and their face intersections.
#include "modeller/extents.h"

#include <cmath>

#include "foundation/errors.h"

// Treats a box as six floats, with sides 2 * axis and 2 * axis + 1 holding the lower and upper
// bound of an axis. A box is built by Init_extent_box, whose inverted bounds mark it empty, and
// then grown by the two Extend functions. The unit box holds only zeros until Init_extents has
// run. The segment test rests on the ray test, while the plane test looks at the signs of the
// corners.
float zero_extent_box[kExtentBoxSize];
float unit_extent_box[kExtentBoxSize];

namespace {

constexpr float kEmptyMin = 1e38f;
constexpr float kNoHit = 1e38f;

float Component(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A point's coordinate along an axis lies within the box's range on that axis, bounds included.
bool Within(const float* box, int axis, float value) {
  return box[2 * axis] <= value && value <= box[2 * axis + 1];
}

}  // namespace

void Init_extents() {
  for (int side = 0; side < kExtentBoxSize; ++side) {
    zero_extent_box[side] = 0.0f;
    unit_extent_box[side] = side % 2 == 0 ? -1.0f : 1.0f;
  }
}

void Init_extent_box(float* box) {
  for (int axis = 0; axis < 3; ++axis) {
    box[2 * axis] = kEmptyMin;
    box[2 * axis + 1] = -kEmptyMin;
  }
}

void Extend_extent_box_to_point(float* box, vector_type point) {
  for (int axis = 0; axis < 3; ++axis) {
    float value = Component(point, axis);
    // Two separate tests, not an else: on an empty box a first value of 5 is both below 1e38 and
    // above -1e38, so it must set both ends.
    if (value < box[2 * axis]) box[2 * axis] = value;
    if (value > box[2 * axis + 1]) box[2 * axis + 1] = value;
  }
}

void Extend_extent_box_to_extent_box(float* box, const float* other) {
  // One inverted axis makes a box empty, yet its other axes could still widen the result without
  // this return.
  if (Null_extent_box(other)) return;
  for (int axis = 0; axis < 3; ++axis) {
    if (other[2 * axis] < box[2 * axis]) box[2 * axis] = other[2 * axis];
    if (other[2 * axis + 1] > box[2 * axis + 1]) box[2 * axis + 1] = other[2 * axis + 1];
  }
}

bool Null_extent_box(const float* box) { return box[0] > box[1] || box[2] > box[3] || box[4] > box[5]; }

vector_type Extent_box_dimensions(const float* box) { return {box[1] - box[0], box[3] - box[2], box[5] - box[4]}; }

bool Disjoint_extent_boxes(const float* a, const float* b) {
  for (int axis = 0; axis < 3; ++axis)
    if (a[2 * axis] > b[2 * axis + 1] || b[2 * axis] > a[2 * axis + 1]) return true;
  return false;
}

bool Point_in_extent_box(vector_type point, const float* box) {
  return Within(box, 0, point.x) && Within(box, 1, point.y) && Within(box, 2, point.z);
}

extent_type Opposite_extent(extent_type side) {
  switch (side) {
    case x_min_extent:
      return x_max_extent;
    case x_max_extent:
      return x_min_extent;
    case y_min_extent:
      return y_max_extent;
    case y_max_extent:
      return y_min_extent;
    case z_min_extent:
      return z_max_extent;
    case z_max_extent:
      return z_min_extent;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return side;
}

void Extent_box_trans(trans_type* out, const float* box) {
  if (Null_extent_box(box)) {
    *out = null_trans;
    return;
  }
  out->origin = Extent_box_center(box);
  // Half sizes, because the cube spans two units: a range of 2 to 6 gives origin 4 and half size
  // 2, so -1 maps to 2 and 1 to 6.
  out->x_axis = {(box[1] - box[0]) / 2.0f, 0.0f, 0.0f};
  out->y_axis = {0.0f, (box[3] - box[2]) / 2.0f, 0.0f};
  out->z_axis = {0.0f, 0.0f, (box[5] - box[4]) / 2.0f};
}

// The six face planes in side order; a tie keeps the earlier side.
float Extent_box_intersection(const ray_type* ray, const float* box) {
  float best = kNoHit;
  for (int side = 0; side < kExtentBoxSize; ++side) {
    int axis = side / 2;
    float direction = Component(ray->direction, axis);
    // A ray parallel to this pair of faces cannot cross them, and skipping it avoids dividing by
    // zero.
    if (direction == 0.0f) continue;
    float t = (box[side] - Component(ray->origin, axis)) / direction;
    // Faces behind the origin give negative t, so a ray starting inside the box reports where it
    // leaves. The negated form also rejects a NaN.
    if (!(t > 0.0f && t < best)) continue;
    vector_type hit = ray->origin + ray->direction * t;
    int other1 = (axis + 1) % 3, other2 = (axis + 2) % 3;
    // Only the other two axes are tested, since rounding may put the hit slightly off the face's
    // own plane.
    if (Within(box, other1, Component(hit, other1)) && Within(box, other2, Component(hit, other2))) best = t;
  }
  return best;
}

bool Line_in_extent_box(vector_type a, vector_type b, const float* box) {
  vector_type direction = b - a;
  ray_type ray = To_ray(&a, &direction);
  float t = Extent_box_intersection(&ray, box);
  // A miss returns 1e38, which fails the upper limit.
  return -1e-6f < t && t < 1.000001f;
}

// The corners are visited x outermost, then y, then z.
bool Plane_in_extent_box(const coord_axes_type* axes, const float* box) {
  bool above = false, below = false;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        vector_type corner{box[i], box[2 + j], box[4 + k]};
        // In the frame's coordinates the sign of z tells the corner's side; exactly 0 counts as
        // below.
        Transform_point_to_axes(&corner, axes);
        (corner.z > 0.0f ? above : below) = true;
        if (above && below) return true;
      }
  return false;
}
