#include "raytrace/planar_tracer.h"

#include <cmath>
#include <initializer_list>

#include "foundation/errors.h"
#include "foundation/transform.h"
#include "modeller/geometry.h"
#include "raytrace/last_hit.h"
#include "raytrace/quadric_tracer.h"
#include "raytrace/ray_outline.h"

namespace {

// Whether a direction runs parallel to z = 0: its z below 1e-6, and below 1e-6 of its length when shorter than
// 1 (a large shape's frame shortens every direction, so a head-on ray may have a z of 1e-6 or less).
bool Runs_parallel(vector_type d) {
  constexpr float kParallel = 1e-6f;
  if (!(std::fabs(d.z) < kParallel)) return false;
  if (d.z == 0.0f) return true;
  const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  return length >= 1.0 || std::fabs(d.z) < kParallel * length;
}

// Where the ray crosses z = 0 inside the span (bounds count): false when it runs parallel or crosses outside.
bool Plane_crossing(const ray_type& ray, float t_min, float t_max, float* t, float* x, float* y) {
  const vector_type o = ray.origin, d = ray.direction;
  if (Runs_parallel(d)) return false;
  *t = -o.z / d.z;
  if (*t < t_min || *t > t_max) return false;
  *x = o.x + *t * d.x;
  *y = o.y + *t * d.y;
  return true;
}

// Whether (x, y) lies in the longitude sweep. Its end is left out, so that sectors of one disk or ring that
// meet share out the longitudes (as the table rounds them) between them: each goes to the sector it starts.
bool Sweep_ok(float x, float y, float start, float end) {
  if (start == 0.0f && end == 360.0f) return true;
  const float f = Longitude(x, y);
  if (start < end) return start <= f && f < end;
  return f >= start || f < end;
}

// A point held to the grid that corners are held to in the frame around a shape (its declaration's unit cube):
// far coarser than the rounding with which separate shapes place a corner they share, far finer than a pixel.
vector_type On_grid(vector_type p, float grid) {
  return {std::nearbyint(p.x / grid) * grid, std::nearbyint(p.y / grid) * grid, std::nearbyint(p.z / grid) * grid};
}

// Whether the rule's ray passes through the outline of the corners, given in the shape's own coordinates.
bool Rule_holds(const flat_rule_type& rule, std::initializer_list<vector_type> local_corners) {
  vector_type corners[4];
  int count = 0;
  for (vector_type p : local_corners) {
    Transform_point(&p, rule.placing);
    corners[count++] = On_grid(p, rule.grid);
  }
  return Ray_through_outline(rule.ray, corners, count);
}

// Whether a crossing lies inside a shape, from its margin (positive inside, in the shape's units; scale turns
// the rule's band into them, and rounding widens it by that of the shape's own coordinates of the crossing): a
// clear margin by its sign, one within the band by the rule. Without a rule, the edge itself counts as inside
// or not as its shape's bounds say.
template <class Rule>
bool Inside(float margin, float t, float scale, const flat_rule_type* rule, bool edge_counts, Rule by_rule,
            float rounding = 0.0f) {
  if (!rule) return edge_counts ? margin >= 0.0f : margin > 0.0f;
  const float band = (rule->band + rule->band_per_t * std::fabs(t)) * scale + rounding;
  if (margin > band) return true;
  if (margin < -band) return false;
  return by_rule();
}

// The margin of a point of the unit triangle (-1, -1), (1, -1), (-1, 1), and of the unit square.
float Triangle_margin(float x, float y) { return std::fmin(std::fmin(x + 1.0f, y + 1.0f), -(x + y)); }
float Square_margin(float x, float y) { return std::fmin(1.0f - std::fabs(x), 1.0f - std::fabs(y)); }

bool In_unit_triangle(float x, float y, float t, const flat_rule_type* rule) {
  return Inside(Triangle_margin(x, y), t, 1.0f, rule, false,
                [&] { return Rule_holds(*rule, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}); });
}

// The larger of the lengths of the rows that make x and y under a frame: how many of its units a unit of the
// coordinates it maps from may be.
float In_plane_scale(const trans_type& t) {
  const float x = t.x_axis.x * t.x_axis.x + t.y_axis.x * t.y_axis.x + t.z_axis.x * t.z_axis.x;
  const float y = t.x_axis.y * t.x_axis.y + t.y_axis.y * t.y_axis.y + t.z_axis.y * t.z_axis.y;
  return std::sqrt(std::fmax(x, y));
}

// Whether the rule's ray passes through a polygon's triangle: its corners, (0, 0), (1, 0) and (0, 1) of its
// frame, carried into the polygon's coordinates (its vertices' points may since have been bound to another
// polygon's geometry).
bool Rule_holds_triangle(const flat_rule_type& rule, const triangle_type& triangle) {
  trans_type frame;
  Inverse_trans(&frame, &triangle.frame_inverse);
  vector_type corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (vector_type& corner : corners) Transform_point(&corner, &frame);
  return Rule_holds(rule, {corners[0], corners[1], corners[2]});
}

// The sum of the magnitudes of the terms that make the x and y of a point or vector under a frame (with its
// origin's, given, for a point).
float In_plane_terms(const trans_type& t, vector_type p, float origin_terms) {
  const vector_type columns[3] = {t.x_axis, t.y_axis, t.z_axis};
  const float components[3] = {p.x, p.y, p.z};
  float sum = origin_terms;
  for (int i = 0; i < 3; i++) sum += (std::fabs(columns[i].x) + std::fabs(columns[i].y)) * std::fabs(components[i]);
  return sum;
}

constexpr float kRounding = 1.0f / 16384;  // of the terms that make a coordinate

// The first triangle hit in list order, its distance and point in the triangle's frame.
triangle_type* First_triangle_hit(const ray_type& ray, const flat_rule_type* rule, float t_min, float t_max,
                                  triangle_type* triangles, float* t, float* x, float* y) {
  for (triangle_type* triangle = triangles; triangle; triangle = triangle->next) {
    ray_type local = ray;
    Transform_ray(&local, &triangle->frame_inverse);
    if (!Plane_crossing(local, t_min, t_max, t, x, y)) continue;
    const float margin = std::fmin(std::fmin(*x, *y), 1.0f - *x - *y);
    const float scale = rule ? In_plane_scale(triangle->frame_inverse) : 1.0f;
    const float rounding = rule ? Triangle_rounding(triangle->frame_inverse, ray, *t) : 0.0f;
    if (Inside(margin, *t, scale, rule, true, [&] { return Rule_holds_triangle(*rule, *triangle); }, rounding))
      return triangle;
  }
  return nullptr;
}

float Polygon_hit(ray_type ray, const flat_rule_type* rule, float t_min, float t_max, triangle_type* triangles,
                  bool shaded) {
  float t, x, y;
  const triangle_type* hit = First_triangle_hit(ray, rule, t_min, t_max, triangles, &t, &x, &y);
  if (!hit) return kMissDistance;
  Fill_triangle_blends(hit, x, y, shaded ? &last_ray_normal_interpolation : nullptr, &last_ray_texture_interpolation,
                       &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation);
  return t;
}

float Component(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The largest magnitude of a coordinate of the corners of the unit square that a frame places.
float Square_reach(const trans_type& t) {
  float reach = 0;
  for (int axis = 0; axis < 3; axis++)
    reach = std::fmax(reach, std::fabs(Component(t.origin, axis)) + std::fabs(Component(t.x_axis, axis)) +
                                 std::fabs(Component(t.y_axis, axis)));
  return reach;
}

// The length of the longer of the frame's first two axes: the half-width of the unit square it places.
float Square_span(const trans_type& t) { return std::fmax(Vector_length(t.x_axis), Vector_length(t.y_axis)); }

// A shape's span holds at least this many steps of its corner grid, made finer at most this many times.
constexpr float kStepsAcrossShape = 64;
constexpr float kFinerCornerGrids = 8;

// The distance to the face of the given side on an axis when it lies inside the span and the other two
// coordinates of its point are inside the cube (all strict), else the miss distance.
float Cube_face(const ray_type& ray, int axis, float face, float t_min, float t_max) {
  const float t = (face - Component(ray.origin, axis)) / Component(ray.direction, axis);
  if (!(t_min < t && t < t_max)) return kMissDistance;
  const vector_type p = ray.origin + ray.direction * t;
  for (int other = 0; other < 3; ++other) {
    if (other != axis && !(std::fabs(Component(p, other)) < 1.0f)) return kMissDistance;
  }
  return t;
}

// The last counting face over the axes not skipped: exit faces, or entry faces.
float Cube_faces(const ray_type& ray, float t_min, float t_max, bool exit, const bool skip[3]) {
  float result = kMissDistance;
  for (int axis = 0; axis < 3; ++axis) {
    const float d = Component(ray.direction, axis);
    if (d == 0.0f || skip[axis]) continue;
    const float face = (d > 0.0f) == exit ? 1.0f : -1.0f;
    const float t = Cube_face(ray, axis, face, t_min, t_max);
    if (t != kMissDistance) result = t;
  }
  return result;
}

// Where a ray that passes through the inside of the cube enters and leaves it, by the distances between the
// planes of each pair of faces; false when it misses the cube or only touches its boundary. At an edge or a
// corner no single face counts the point (their bounds are strict), so these distances stand in there.
// leaving_axes gets a bit for each axis whose exit face the ray leaves through.
bool Cube_passage(const ray_type& ray, float* entering, float* leaving, int* leaving_axes) {
  float near = -kMissDistance, far = kMissDistance;
  float exits[3] = {kMissDistance, kMissDistance, kMissDistance};
  for (int axis = 0; axis < 3; ++axis) {
    const float d = Component(ray.direction, axis), o = Component(ray.origin, axis);
    if (d == 0.0f) {
      if (!(std::fabs(o) < 1.0f)) return false;
      continue;
    }
    const float entry = ((d > 0.0f ? -1.0f : 1.0f) - o) / d;
    exits[axis] = ((d > 0.0f ? 1.0f : -1.0f) - o) / d;
    near = std::fmax(near, entry);
    far = std::fmin(far, exits[axis]);
  }
  if (!(near < far)) return false;
  *entering = near;
  *leaving = far;
  *leaving_axes = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (exits[axis] == far) *leaving_axes |= 1 << axis;
  return true;
}

bool In_span(float t, float t_min, float t_max) { return t_min < t && t < t_max; }

// The axes a ray starting on the cube may not leave through: that of the face it lies on when it heads back
// out through that face. A ray heading inside leaves through the opposite face, also when its start rounds to
// just outside the cube.
void Start_faces(const ray_type& ray, bool skip[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    const float o = std::fabs(Component(ray.origin, axis));
    const bool dominant = o >= std::fabs(Component(ray.origin, (axis + 1) % 3)) &&
                          o >= std::fabs(Component(ray.origin, (axis + 2) % 3));
    const bool towards_start =
        o != 0.0f && (Component(ray.direction, axis) > 0.0f) == (Component(ray.origin, axis) > 0.0f);
    skip[axis] = dominant && towards_start;
  }
}

}  // namespace

// A polygon flat only to the rounding of its corners tilts a little in its frame, whose depth is stretched to a
// unit; the large depths of rays there then enter the triangle's x and y, far beyond the rounding of the
// polygon's own.
float Triangle_rounding(const trans_type& frame_inverse, const ray_type& ray, float t) {
  const float origin_terms = std::fabs(frame_inverse.origin.x) + std::fabs(frame_inverse.origin.y);
  return kRounding * (In_plane_terms(frame_inverse, ray.origin, origin_terms) +
                      std::fabs(t) * In_plane_terms(frame_inverse, ray.direction, 0));
}

void Fill_triangle_blend(interpolation_type* blend, float w, float y, vector_type first, vector_type second,
                         vector_type third) {
  blend->t = w;
  blend->u = y;
  blend->v = y;
  blend->A = second;
  blend->B = first;
  blend->C = third;
  blend->D = first;
}

float Triangle_weight(float x, float y) { return y < 1.0f ? x / (1.0f - y) : 0.0f; }

void Fill_triangle_blends(const triangle_type* triangle, float x, float y, interpolation_type* normal,
                          interpolation_type* texture, interpolation_type* u_axis, interpolation_type* v_axis) {
  const float w = Triangle_weight(x, y);
  vertex_geometry_type* const* g = triangle->vertex_data;
  if (normal) Fill_triangle_blend(normal, w, y, g[0]->normal, g[1]->normal, g[2]->normal);
  Fill_triangle_blend(texture, w, y, g[0]->texture, g[1]->texture, g[2]->texture);
  Fill_triangle_blend(u_axis, w, y, g[0]->u_tangent, g[1]->u_tangent, g[2]->u_tangent);
  Fill_triangle_blend(v_axis, w, y, g[0]->v_tangent, g[1]->v_tangent, g[2]->v_tangent);
}

flat_rule_type Flat_rule(const ray_type& ray, const coord_axes_type& axes, float grid) {
  constexpr float kBandFloor = 1.0f / 1024;  // of a shape 2 across
  const trans_type& inverse = axes.inverse;
  const float start = In_plane_terms(inverse, ray.origin, std::fabs(inverse.origin.x) + std::fabs(inverse.origin.y));
  const float offsets = 4.0f * grid * In_plane_scale(inverse);
  const float band_per_t = kRounding * In_plane_terms(inverse, ray.direction, 0);
  return {ray, &axes.trans, kBandFloor + kRounding * start + offsets, band_per_t, grid};
}

void Set_corner_grids(ray_object_inst_type* members) {
  float reach = 0, smallest = kMissDistance;
  for (const ray_object_inst_type* m = members; m; m = m->next) {
    if (!Ruled_flat_kind(m->kind)) continue;
    reach = std::fmax(reach, Square_reach(m->object_axes.trans));
    smallest = std::fmin(smallest, Square_span(m->object_axes.trans));
  }
  int exponent = 0;
  if (reach > 0 && reach < 1) std::frexp(reach, &exponent);
  float grid = std::ldexp(kCornerGrid, exponent);
  // A shape across few steps of the grid would have its outline bent by it (a small shape near the eye beside a
  // vast one): finer steps, still some of the rounding of the corners apart.
  const float finest = grid / kFinerCornerGrids;
  while (grid > finest && grid * kStepsAcrossShape > smallest) grid /= 2;
  for (ray_object_inst_type* m = members; m; m = m->next)
    if (Ruled_flat_kind(m->kind)) m->corner_grid = grid;
}

float Plane_intersection(ray_type ray, float t_min, float t_max) {
  float t, x, y;
  return Plane_crossing(ray, t_min, t_max, &t, &x, &y) ? t : kMissDistance;
}

float Disk_intersection(ray_type ray, float t_min, float t_max, float long_start, float long_end) {
  float t, x, y;
  if (!Plane_crossing(ray, t_min, t_max, &t, &x, &y)) return kMissDistance;
  if (static_cast<double>(x) * x + static_cast<double>(y) * y > 1.0) return kMissDistance;
  return Sweep_ok(x, y, long_start, long_end) ? t : kMissDistance;
}

float Ring_intersection(ray_type ray, float t_min, float t_max, float inner, float long_start, float long_end) {
  float t, x, y;
  if (!Plane_crossing(ray, t_min, t_max, &t, &x, &y)) return kMissDistance;
  const float r2 = static_cast<float>(static_cast<double>(x) * x + static_cast<double>(y) * y);
  if (r2 < inner * inner || r2 > 1.0f) return kMissDistance;
  return Sweep_ok(x, y, long_start, long_end) ? t : kMissDistance;
}

float Triangle_intersection(ray_type ray, float t_min, float t_max, const flat_rule_type* rule) {
  float t, x, y;
  return Plane_crossing(ray, t_min, t_max, &t, &x, &y) && In_unit_triangle(x, y, t, rule) ? t : kMissDistance;
}

float Parallelogram_intersection(ray_type ray, float t_min, float t_max, const flat_rule_type* rule) {
  float t, x, y;
  if (!Plane_crossing(ray, t_min, t_max, &t, &x, &y)) return kMissDistance;
  return Inside(Square_margin(x, y), t, 1.0f, rule, false, [&] {
    return Rule_holds(*rule, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  }) ? t : kMissDistance;
}

float Polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                    const flat_rule_type* rule) {
  return Polygon_hit(ray, rule, t_min, t_max, triangles, false);
}

float Shaded_polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                           const flat_rule_type* rule) {
  return Polygon_hit(ray, rule, t_min, t_max, triangles, true);
}

float Shaded_triangle_intersection(ray_type ray, float t_min, float t_max, const triangle_normals_type* normals,
                                   const flat_rule_type* rule) {
  float t, x, y;
  if (!Plane_crossing(ray, t_min, t_max, &t, &x, &y) || !In_unit_triangle(x, y, t, rule)) return kMissDistance;
  const float s = static_cast<float>(0.5 - 0.5 * static_cast<double>(y));
  interpolation_type* blend = &last_ray_normal_interpolation;
  blend->t = (x + 1.0f) / (1.0f - y);
  blend->u = s;
  blend->v = s;
  blend->A = normals->normals[2];
  blend->B = normals->normals[0];
  blend->C = normals->normals[2];
  blend->D = normals->normals[1];
  return t;
}

float Unit_cube_intersection(ray_type ray, float t_min, float t_max, intersection_type which) {
  switch (which) {
    case closest_hit: {
      const bool none[3] = {false, false, false};
      float exit = Cube_faces(ray, t_min, t_max, true, none), entry = Cube_faces(ray, t_min, t_max, false, none);
      float entering, leaving;
      int leaving_axes;
      if ((exit == kMissDistance || entry == kMissDistance) &&
          Cube_passage(ray, &entering, &leaving, &leaving_axes)) {
        if (entry == kMissDistance && In_span(entering, t_min, t_max)) entry = entering;
        if (exit == kMissDistance && In_span(leaving, t_min, t_max)) exit = leaving;
      }
      return std::fmin(exit, entry);
    }
    case second_closest_hit: {
      bool skip[3];
      Start_faces(ray, skip);
      const float exit = Cube_faces(ray, t_min, t_max, true, skip);
      float entering, leaving;
      int leaving_axes;
      if (exit != kMissDistance || !Cube_passage(ray, &entering, &leaving, &leaving_axes)) return exit;
      for (int axis = 0; axis < 3; ++axis)
        if ((leaving_axes & (1 << axis)) && !skip[axis] && In_span(leaving, t_min, t_max)) return leaving;
      return kMissDistance;
    }
  }
  OVError(kErrBadCase, 0, "renderer/nonplanar_tracer", 0, nullptr);
  return 0.0f;
}
