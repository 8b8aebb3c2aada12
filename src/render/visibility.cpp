// Visibility: culling by edges, pyramid edge rays and one corner; apparent sizes; centring for the octrees.
#include "render/visibility.h"

#include <cmath>
#include <iterator>

#include "render/video_settings.h"
#include "foundation/console.h"
#include "foundation/errors.h"
#include "render/kind_names.h"

namespace {

// Ray parameters at or below this do not count as a hit.
constexpr float kMinHitDistance = 1e-6f;

// Below this cosine the ray runs along the square's plane.
constexpr float kMinCosine = 1e-6f;

// A z axis whose cosine with the x and y axes is at most this counts as the square's normal.
constexpr float kSquareTolerance = 1e-6f;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The edges of square bounds as flat corner indices (i * 2 + j).
constexpr int kSquareEdges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};

// The edges of box bounds as flat corner indices (i * 4 + j * 2 + k).
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The printed names of the visibilities, in enum order.
constexpr const char* kVisibilityNames[] = {"completely_visible", "completely_invisible", "partially_visible"};
static_assert(std::size(kVisibilityNames) == partially_visible + 1);

float Component(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Whether a side plane of the frustum cuts one of the edges.
template <size_t N>
bool Edge_cut(const vector_type* corners, const int (&edges)[N][2], const frustum_type* frustum) {
  for (const auto& edge : edges) {
    line_type line = To_line(corners[edge[0]], corners[edge[1]]);
    if (Frustum_clips_line(frustum, &line)) return true;
  }
  return false;
}

// Whether a pyramid edge ray meets the square or box.
bool Pyramid_edge_meets(const bounding_type& bounds, const trans_type* t, const pyramid_type* pyramid) {
  coord_axes_type axes;
  if (bounds.kind == box_bounds) Trans_to_axes(&axes, t);
  for (vector_type corner : pyramid->corner) {
    bool meets = bounds.kind == square_bounds ? Square_clips_ray(bounds.square, t, corner)
                                              : Axes_clips_ray(&axes, corner);
    if (meets) return true;
  }
  return false;
}

// Square or box bounds: cut by a side or pierced by a pyramid edge is partial; otherwise the bounds are
// wholly on one side, and their first corner tells which.
visibility_type Corners_in_pyramid(const bounding_type& bounds, const trans_type* t, const pyramid_type* pyramid) {
  const vector_type* corners = bounds.kind == square_bounds ? &bounds.square[0][0] : &bounds.box[0][0][0];
  bool cut = bounds.kind == square_bounds ? Edge_cut(corners, kSquareEdges, &pyramid->frustum)
                                          : Edge_cut(corners, kBoxEdges, &pyramid->frustum);
  if (cut || Pyramid_edge_meets(bounds, t, pyramid)) return partially_visible;
  return Point_in_frustum(corners[0], &pyramid->frustum) ? completely_visible : completely_invisible;
}

// Whether p + s·d, on the face of axis, has its other two coordinates within [-1, 1].
bool On_face(vector_type p, vector_type d, float s, int axis) {
  vector_type hit = p + d * s;
  for (int other = 0; other < 3; ++other)
    if (other != axis && std::fabs(Component(hit, other)) > 1.0f) return false;
  return true;
}

// The normal of the square's plane, with the length of t's z axis (unit length when a flattening placement
// made the z axis zero). A sheared or unevenly scaled placement leaves the z axis off the normal; the x and y
// axes always span the plane.
vector_type Square_normal(const trans_type& t) {
  float z_length = Vector_length(t.z_axis);
  auto square_to = [&t, z_length](vector_type axis) {
    return std::fabs(Dot_product(t.z_axis, axis)) <= kSquareTolerance * z_length * Vector_length(axis);
  };
  if (z_length > 0.0f && square_to(t.x_axis) && square_to(t.y_axis)) return t.z_axis;
  vector_type n = Cross_product(t.x_axis, t.y_axis);
  float length = Vector_length(n);
  if (!(length > 0.0f) || !std::isfinite(length)) return t.z_axis;
  if (!(z_length > 0.0f)) return n * (1.0f / length);
  float scale = z_length / length;
  return n * (Dot_product(n, t.z_axis) < 0.0f ? -scale : scale);
}

// The coordinate that the plane with normal n is least steep in: z on ties, then y.
int Dropped_axis(vector_type n) {
  float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  if (z >= x && z >= y) return 2;
  return y >= x ? 1 : 0;
}

// v without one coordinate.
vector2_type Drop(vector_type v, int axis) {
  if (axis == 0) return {v.y, v.z};
  if (axis == 1) return {v.x, v.z};
  return {v.x, v.y};
}

// Even-odd test of a point against a quadrilateral, in the plane of two coordinates.
bool Inside_quad(vector2_type q, const vector2_type (&quad)[4]) {
  bool inside = false;
  for (int a = 0, b = 3; a < 4; b = a++) {
    vector2_type pa = quad[a], pb = quad[b];
    if ((pa.y > q.y) != (pb.y > q.y) && q.x < (pb.x - pa.x) * (q.y - pa.y) / (pb.y - pa.y) + pa.x) inside = !inside;
  }
  return inside;
}

// The apparent angle of a half-diagonal r whose centre lies at o, as a fraction of the field of view.
float Angular_size(float r, vector_type o, float field_of_view) {
  return float(2.0 * std::atan2(double(r), double(Vector_length(o))) * kDegreesPerRadian / field_of_view);
}

}  // namespace

visibility_type Bounds_visibility(bounding_type bounds, const trans_type* t, viewport_type* viewport) {
  return Viewport_visibility(bounds, t, viewport, is_projection_perspective());
}

visibility_type Viewport_visibility(bounding_type bounds, const trans_type* t, const viewport_type* viewport,
                                    bool backend_perspective) {
  if (!Check_perspective(viewport->kind)) return partially_visible;
  return backend_perspective ? Bounds_in_pyramid(bounds, t, &viewport->pyramid) : completely_visible;
}

visibility_type Bounds_in_pyramid(bounding_type bounds, const trans_type* t, const pyramid_type* pyramid) {
  switch (bounds.kind) {
    case no_bounds:
      return completely_visible;
    case unbounded_plane:
    case unbounded_solid:
      return partially_visible;
    case square_bounds:
    case box_bounds:
      return Corners_in_pyramid(bounds, t, pyramid);
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return partially_visible;
}

bool Axes_clips_ray(const coord_axes_type* axes, vector_type direction) {
  vector_type p = zero_vector;
  vector_type d = direction;
  Transform_point_to_axes(&p, axes);
  Transform_vector_to_axes(&d, axes);
  bool inside = std::fabs(p.x) < 1.0f && std::fabs(p.y) < 1.0f && std::fabs(p.z) < 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    float di = Component(d, axis);
    if (di == 0.0f) continue;
    float face = (di > 0.0f) == inside ? 1.0f : -1.0f;
    float s = (face - Component(p, axis)) / di;
    if (s > kMinHitDistance && s < 1e38f && On_face(p, d, s, axis)) return true;
  }
  return false;
}

bool Square_clips_ray(const vector_type corners[2][2], const trans_type* t, vector_type direction) {
  vector_type n = Square_normal(*t);
  float k = Dot_product(n, direction);
  // The cosine, whatever the lengths: a flat shape's frame has a z axis as short as its rounding.
  if (k == 0.0f || std::fabs(k) < kMinCosine * Vector_length(n) * Vector_length(direction)) return false;
  float s = Dot_product(n, t->origin) / k;
  if (s < kMinHitDistance) return false;
  int axis = Dropped_axis(n);
  const vector2_type quad[4] = {Drop(corners[0][0], axis), Drop(corners[1][0], axis), Drop(corners[1][1], axis),
                                Drop(corners[0][1], axis)};
  return Inside_quad(Drop(direction * s, axis), quad);
}

float Visual_size(bounding_kind_type kind, trans_type t, projection_type* projection) {
  if (!Check_perspective(projection->kind)) return 0.0f;
  float field_of_view = Effective_field_of_view(projection);
  switch (kind) {
    case square_bounds:
      return Angular_size(Vector_length(t.x_axis + t.y_axis), t.origin, field_of_view);
    case box_bounds:
      return Angular_size(Vector_length(t.x_axis + t.y_axis + t.z_axis), t.origin, field_of_view);
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      break;
  }
  return 180.0f / field_of_view;
}

trans_type Center_object(trans_type t, const trans_type* m, projection_type* projection) {
  t.origin = zero_vector;
  Transform_trans(&t, m);
  if (!Check_perspective(projection->kind)) return t;
  float r = Vector_length(t.x_axis + t.y_axis + t.z_axis);
  double third = Effective_field_of_view(projection) / 3.0 / kDegreesPerRadian;
  t.origin = {0.0f, float(r / std::tan(third)), 0.0f};
  return t;
}

void Write_visibility(visibility_type visibility) {
  char buffer[24];
  OVPrintf("%s", Copy_kind_name(buffer, kVisibilityNames, visibility));
}
