// Bounds: corners from transformations, their transforms, and the overlap tests against extent boxes.
#include "modeller/bounds.h"

#include "foundation/errors.h"
#include "modeller/extents.h"

namespace {

// The corner counts of square and box bounds.
constexpr int kSquareCorners = 4;
constexpr int kBoxCorners = 8;

// A box's 12 edges as flat corner indices (i * 4 + j * 2 + k): the k = 1 face, the k = 0 face, the sides.
constexpr int kBoxEdges[12][2] = {{5, 7}, {7, 3}, {3, 1}, {1, 5}, {4, 6}, {6, 2},
                                  {2, 0}, {0, 4}, {4, 5}, {6, 7}, {2, 3}, {0, 1}};

// A square's 4 edges as flat corner indices (i * 2 + j).
constexpr int kSquareEdges[4][2] = {{2, 3}, {3, 1}, {1, 0}, {0, 2}};

// Nested arrays are contiguous, so the address of the first corner serves as a flat list: corner
// [1][0] of a square is entry 2, and corner [1][0][1] of a box is entry 5. The edge tables rely on
// this numbering.
vector_type* Flat(vector_type square[2][2]) { return &square[0][0]; }
const vector_type* Flat(const vector_type square[2][2]) { return &square[0][0]; }
vector_type* Flat(vector_type box[2][2][2]) { return &box[0][0][0]; }
const vector_type* Flat(const vector_type box[2][2][2]) { return &box[0][0][0]; }

// Turns a corner index into its side of the origin: 0 gives -1 and 1 gives +1.
float Sign(int index) { return index ? 1.0f : -1.0f; }

float Component(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Reports a kind outside the enum. The callers that return a value follow it with a fallback
// result, so they stay defined if the report returns.
void Bad_kind() { OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr); }

// The number of corners of a kind of bounds.
int Corner_count(bounding_kind_type kind) {
  // There is no default label; a value outside the enum falls out of the switch to Bad_kind and
  // counts as zero corners, so loops over it do nothing.
  switch (kind) {
    case square_bounds:
      return kSquareCorners;
    case box_bounds:
      return kBoxCorners;
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      return 0;
  }
  Bad_kind();
  return 0;
}

// The corners of square or box bounds as one flat array.
vector_type* Corners(bounding_type* bounds) {
  // Every kind but square_bounds yields the box array, even kinds that hold no corners. The
  // pointer may be read only as far as Corner_count allows, which is zero entries for those kinds.
  return bounds->kind == square_bounds ? Flat(bounds->square) : Flat(bounds->box);
}
const vector_type* Corners(const bounding_type* bounds) {
  return bounds->kind == square_bounds ? Flat(bounds->square) : Flat(bounds->box);
}

// Rewrites each corner in place. Frame is a template parameter so that one loop serves both maps
// taking a trans_type and maps taking a coord_axes_type.
template <class Map, class Frame>
void Map_corners(vector_type* corners, int count, const Frame* frame, Map map) {
  for (int n = 0; n < count; ++n) map(&corners[n], frame);
}

template <class Map, class Frame>
void Map_bounds(bounding_type* bounds, const Frame* frame, Map map) {
  // Pairing Corners with Corner_count is what leaves bounds without corners unchanged: the count
  // is 0, so the map never runs.
  Map_corners(Corners(bounds), Corner_count(bounds->kind), frame, map);
}

void Extend_by_corners(float* extent, const vector_type* corners, int count) {
  for (int n = 0; n < count; ++n) Extend_extent_box_to_point(extent, corners[n]);
}

bool Any_corner_in(const vector_type* corners, int count, const float* extent) {
  for (int n = 0; n < count; ++n)
    if (Point_in_extent_box(corners[n], extent)) return true;
  return false;
}

// All corners lie strictly beyond one side of the box.
bool All_beyond_one_side(const vector_type* corners, int count, const float* extent) {
  // Sides run low x, high x, low y, high y, low z, high z. Side 3, for instance, gives axis 1 and
  // an odd remainder, so y values are compared with the high limit extent[3].
  for (int side = 0; side < kExtentBoxSize; ++side) {
    int axis = side / 2;
    bool low = side % 2 == 0;
    bool all = true;
    for (int n = 0; n < count && all; ++n) {
      float value = Component(corners[n], axis);
      all = low ? value < extent[side] : value > extent[side];
    }
    // One common side is enough: the shape is the convex hull of its corners, so no part of it can
    // reach back into the box. The converse does not hold, so a false result still needs the edge
    // tests.
    if (all) return true;
  }
  return false;
}

// Whether a segment crosses the unit square -1..1 of the plane z = 0, strictly inside it.
bool Line_in_unit_square(vector_type a, vector_type b) {
  float dz = b.z - a.z;
  // A segment parallel to the plane, even one lying in it, counts as no crossing, which also
  // avoids dividing by zero.
  if (dz == 0.0f) return false;
  // The fraction of the way from a to b where z is 0: from z = -1 to z = 3, dz is 4 and t is 0.25.
  float t = -a.z / dz;
  // The small margin accepts an end that rounding has left just short of the plane. The negated
  // form also rejects a t that is not a number.
  if (!(-1e-6f < t && t < 1.000001f)) return false;
  float x = a.x + t * (b.x - a.x);
  float y = a.y + t * (b.y - a.y);
  return -1.0f < x && x < 1.0f && -1.0f < y && y < 1.0f;
}

bool Box_edges_in_extent_box(const vector_type* corners, const float* extent) {
  for (const auto& edge : kBoxEdges)
    if (Line_in_extent_box(corners[edge[0]], corners[edge[1]], extent)) return true;
  return false;
}

// The extent box's corners mapped into a frame.
void Extent_corners_in_frame(vector_type corners[2][2][2], const float* extent, const coord_axes_type* axes) {
  // In the bounds' own frame the square becomes -1..1 at z = 0 and the box becomes the unit cube,
  // so the reverse tests can use fixed limits. This holds only if axes is the frame the corners
  // were made from.
  Make_bounding_box_from_extent_box(corners, extent);
  Transform_bounding_box_to_axes(corners, axes);
}

bool Square_in_extent_box(const vector_type square[2][2], const coord_axes_type* axes, const float* extent) {
  const vector_type* corners = Flat(square);
  // The cheap answers come first: a corner inside settles it as true, and a separating side
  // settles it as false, before any edge is tried.
  if (Any_corner_in(corners, kSquareCorners, extent)) return true;
  if (All_beyond_one_side(corners, kSquareCorners, extent)) return false;
  for (const auto& edge : kSquareEdges)
    if (Line_in_extent_box(corners[edge[0]], corners[edge[1]], extent)) return true;
  // A thin box can pierce the middle of the square without touching its edges. With a square -1..1
  // at z = 0 and a box -0.1..0.1 in x and y and -1..1 in z, only the box's upright edges, crossing
  // at x and y of ±0.1, reveal the overlap.
  vector_type mapped[2][2][2];
  Extent_corners_in_frame(mapped, extent, axes);
  for (const auto& edge : kBoxEdges)
    if (Line_in_unit_square(Flat(mapped)[edge[0]], Flat(mapped)[edge[1]])) return true;
  return false;
}

bool Box_in_extent_box(const vector_type box[2][2][2], const coord_axes_type* axes, const float* extent) {
  const vector_type* corners = Flat(box);
  if (Any_corner_in(corners, kBoxCorners, extent)) return true;
  if (All_beyond_one_side(corners, kBoxCorners, extent)) return false;
  vector_type mapped[2][2][2];
  Extent_corners_in_frame(mapped, extent, axes);
  // Catches an extent box lying wholly within the bounds, where no edge of either one meets the
  // other.
  if (Any_corner_in(Flat(mapped), kBoxCorners, unit_extent_box)) return true;
  if (Box_edges_in_extent_box(corners, extent)) return true;
  // Edges are tested both ways because an edge of one box may pass through the faces of the other
  // while none of the other's edges enter the first.
  return Box_edges_in_extent_box(Flat(mapped), unit_extent_box);
}

// Some corner lies strictly beyond every side of the box.
bool Corners_surround(const vector_type* corners, int count, const float* extent) {
  // Different corners may serve different sides, so this says that the extent of the corners
  // strictly contains the box, not that the shape itself does. A square lying flat at z = 0 fails
  // for a box -1..1 in z, having no corner below it.
  for (int side = 0; side < kExtentBoxSize; ++side) {
    int axis = side / 2;
    bool low = side % 2 == 0;
    bool some = false;
    for (int n = 0; n < count && !some; ++n) {
      float value = Component(corners[n], axis);
      some = low ? value < extent[side] : value > extent[side];
    }
    if (!some) return false;
  }
  return true;
}

}  // namespace

void Make_bounds(bounding_type* bounds, bounding_kind_type kind, const trans_type* trans) {
  // The kind is stored first and for every value; for kinds without corners trans is not read and
  // the corner storage is left as it was.
  bounds->kind = kind;
  switch (kind) {
    case square_bounds:
      Make_bounding_square_from_trans(bounds->square, trans);
      return;
    case box_bounds:
      Make_bounding_box_from_trans(bounds->box, trans);
      return;
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      return;
  }
  Bad_kind();
}

// The axes act as half-widths: with origin (5, 0, 0), x axis (2, 0, 0) and y axis (0, 1, 0),
// corner [1][0] is (7, -1, 0).
void Make_bounding_square_from_trans(vector_type square[2][2], const trans_type* trans) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) square[i][j] = trans->origin + trans->x_axis * Sign(i) + trans->y_axis * Sign(j);
}

void Make_bounding_box_from_trans(vector_type box[2][2][2], const trans_type* trans) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        box[i][j][k] = trans->origin + trans->x_axis * Sign(i) + trans->y_axis * Sign(j) + trans->z_axis * Sign(k);
}

// Index 0 picks the low limit and 1 the high one, the same order as the corners made from a
// transformation, so kBoxEdges fits both.
void Make_bounding_box_from_extent_box(vector_type box[2][2][2], const float* extent) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) box[i][j][k] = {extent[i], extent[2 + j], extent[4 + k]};
}

bounding_kind_type To_finite_bounding_kind(bounding_kind_type kind) {
  switch (kind) {
    case unbounded_plane:
      return square_bounds;
    case unbounded_solid:
      return box_bounds;
    case no_bounds:
    case square_bounds:
    case box_bounds:
      return kind;
  }
  Bad_kind();
  return kind;
}

trans_type Bounds_to_trans(const bounding_type* bounds) {
  switch (bounds->kind) {
    case square_bounds: {
      const auto& c = bounds->square;
      // Neighbouring corners differ by twice an axis, so half the difference recovers it. The
      // centre is the midpoint of two opposite corners.
      vector_type x = (c[1][0] - c[0][0]) * 0.5f;
      vector_type y = (c[0][1] - c[0][0]) * 0.5f;
      // A square keeps no z axis, so a perpendicular one is rebuilt. Its length follows from the
      // other two: axes (2, 0, 0) and (0, 3, 0) give (0, 0, 6), whatever z axis the square was
      // made with.
      return {(c[0][0] + c[1][1]) * 0.5f, x, y, Cross_product(x, y)};
    }
    case box_bounds: {
      const auto& c = bounds->box;
      // Reads five of the eight corners, so the result matches the others only while the box is a
      // parallelepiped, as the affine construction from a transformation makes it.
      return {(c[0][0][0] + c[1][1][1]) * 0.5f, (c[1][0][0] - c[0][0][0]) * 0.5f, (c[0][1][0] - c[0][0][0]) * 0.5f,
              (c[0][0][1] - c[0][0][0]) * 0.5f};
    }
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      return null_trans;
  }
  Bad_kind();
  return null_trans;
}

void Transform_bounds(bounding_type* bounds, const trans_type* trans) { Map_bounds(bounds, trans, Transform_point); }

void Transform_bounds_from_axes(bounding_type* bounds, const coord_axes_type* axes) {
  Map_bounds(bounds, axes, Transform_point_from_axes);
}

void Transform_bounds_to_axes(bounding_type* bounds, const coord_axes_type* axes) {
  Map_bounds(bounds, axes, Transform_point_to_axes);
}

void Transform_bounding_square(vector_type square[2][2], const trans_type* trans) {
  Map_corners(Flat(square), kSquareCorners, trans, Transform_point);
}

void Transform_bounding_square_from_axes(vector_type square[2][2], const coord_axes_type* axes) {
  Map_corners(Flat(square), kSquareCorners, axes, Transform_point_from_axes);
}

void Transform_bounding_square_to_axes(vector_type square[2][2], const coord_axes_type* axes) {
  Map_corners(Flat(square), kSquareCorners, axes, Transform_point_to_axes);
}

void Transform_bounding_box(vector_type box[2][2][2], const trans_type* trans) {
  Map_corners(Flat(box), kBoxCorners, trans, Transform_point);
}

void Transform_bounding_box_from_axes(vector_type box[2][2][2], const coord_axes_type* axes) {
  Map_corners(Flat(box), kBoxCorners, axes, Transform_point_from_axes);
}

void Transform_bounding_box_to_axes(vector_type box[2][2][2], const coord_axes_type* axes) {
  Map_corners(Flat(box), kBoxCorners, axes, Transform_point_to_axes);
}

void Extend_extent_box_to_bounding_square(float* extent, const vector_type square[2][2]) {
  Extend_by_corners(extent, Flat(square), kSquareCorners);
}

void Extend_extent_box_to_bounding_box(float* extent, const vector_type box[2][2][2]) {
  Extend_by_corners(extent, Flat(box), kBoxCorners);
}

// A kind without corners gives a count of 0, so the extent box keeps its value.
void Extend_extent_box_to_bounds(float* extent, const bounding_type* bounds) {
  Extend_by_corners(extent, Corners(bounds), Corner_count(bounds->kind));
}

bool Bounds_in_extent_box(const bounding_type* bounds, const coord_axes_type* axes, const float* extent) {
  // The axes matter only to the plane, square and box cases, which need the bounds' own frame; the
  // other two are decided by kind alone.
  switch (bounds->kind) {
    case no_bounds:
      return false;
    case unbounded_solid:
      return true;
    case unbounded_plane:
      return Plane_in_extent_box(axes, extent);
    case square_bounds:
      return Square_in_extent_box(bounds->square, axes, extent);
    case box_bounds:
      return Box_in_extent_box(bounds->box, axes, extent);
  }
  Bad_kind();
  return false;
}

bool Bounds_surround_extent_box(const bounding_type* bounds, const float* extent) {
  switch (bounds->kind) {
    case no_bounds:
      return false;
    case unbounded_plane:
    case unbounded_solid:
      return true;
    case square_bounds:
      return Corners_surround(Flat(bounds->square), kSquareCorners, extent);
    case box_bounds:
      return Corners_surround(Flat(bounds->box), kBoxCorners, extent);
  }
  Bad_kind();
  return false;
}
