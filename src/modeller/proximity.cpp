// Nearest and farthest corners of bounds, and nearest points by rays into the bounds' unit frame.
#include "modeller/proximity.h"

#include <cmath>
#include <initializer_list>

namespace {

// Bounds_intersection returns this for a miss and also uses it as its starting upper limit.
// Take_nearer_hit compares with it exactly, so both must share the one constant.
constexpr float kNoHit = 1e38f;

// The corners of a square or box in visiting order (last index fastest).
struct corner_list_type {
  // These point into the caller's array, so a list must not outlive the bounds it was made from. A
  // square fills only the first four.
  const vector_type* corners[8];  // the corners
  int count;                      // 4 or 8
};

// The order decides ties, since Best_corner keeps the earliest of equally good corners.
corner_list_type Corners(const vector_type square[2][2]) {
  return {{&square[0][0], &square[0][1], &square[1][0], &square[1][1]}, 4};
}

corner_list_type Corners(const vector_type box[2][2][2]) {
  return {{&box[0][0][0], &box[0][0][1], &box[0][1][0], &box[0][1][1], &box[1][0][0], &box[1][0][1], &box[1][1][0],
           &box[1][1][1]},
          8};
}

// The corner whose measure is best (better(a, b): a strictly better than b); *best holds its measure.
template <class Measure, class Better>
vector_type Best_corner(const corner_list_type& list, Measure measure, Better better, float* best) {
  // Starting from corner 0 means the incoming *best is never read, and the result is a real corner
  // even when all measures are negative.
  vector_type chosen = *list.corners[0];
  *best = measure(chosen);
  for (int k = 1; k < list.count; ++k) {
    float value = measure(*list.corners[k]);
    // The comparison is strict, so a later corner with an equal measure does not replace the
    // chosen one.
    if (better(value, *best)) {
      *best = value;
      chosen = *list.corners[k];
    }
  }
  return chosen;
}

// Distances are measured from the origin, so the corners must be given relative to the query
// point.
float Squared_distance(vector_type p) { return Dot_product(p, p); }
bool Less(float a, float b) { return a < b; }
bool Greater(float a, float b) { return a > b; }

// Compares squared distances, which order the corners the same way, and takes a single root at the
// end: corner (3, 4, 0) measures 25 and reports 5.
vector_type Nearest_corner(const corner_list_type& list, float* distance) {
  vector_type corner = Best_corner(list, Squared_distance, Less, distance);
  *distance = std::sqrt(*distance);
  return corner;
}

vector_type Farthest_corner(const corner_list_type& list, float* distance) {
  vector_type corner = Best_corner(list, Squared_distance, Greater, distance);
  *distance = std::sqrt(*distance);
  return corner;
}

template <class Better>
vector_type Corner_in_direction(const corner_list_type& list, vector_type direction, Better better, float* distance) {
  // With a unit direction the dot product is a signed distance along it: corner (0, 0, -2) seen
  // along (0, 0, 5) measures -2. The direction is a copy, so the caller's stays as it was.
  NormalizeInPlace(&direction);
  return Best_corner(list, [direction](vector_type p) { return Dot_product(p, direction); }, better, distance);
}

// Dispatches a corner query on the kind of the bounds; kinds without corners give zero.
template <class Query>
vector_type Bounds_query(const bounding_type* bounds, float* distance, Query query) {
  // For squares and boxes the query itself writes *distance; the other kinds fall out of the
  // switch to the zero result.
  switch (bounds->kind) {
    case square_bounds:
      return query(Corners(bounds->square));
    case box_bounds:
      return query(Corners(bounds->box));
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      break;
  }
  *distance = 0.0f;
  return zero_vector;
}

// Takes the hit of the ray along the unit direction when it is nearer than *distance.
void Take_nearer_hit(vector_type direction, const trans_type* inverse, float* distance, vector_type* point) {
  // The direction has unit length, so t can be compared with a distance and direction * t is the
  // hit point.
  float t = Bounds_intersection(direction, inverse);
  // *distance must already hold the best so far. For bounds without corners it is 0, which no
  // positive t can beat, so the zero result stands.
  if (t != kNoHit && t > 0.0f && t < *distance) {
    *distance = t;
    *point = direction * t;
  }
}

float Axis(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

vector_type Closest_bounding_square_vertex(const vector_type square[2][2], float* distance) {
  return Nearest_corner(Corners(square), distance);
}

vector_type Farthest_bounding_square_vertex(const vector_type square[2][2], float* distance) {
  return Farthest_corner(Corners(square), distance);
}

vector_type Closest_bounding_box_vertex(const vector_type box[2][2][2], float* distance) {
  return Nearest_corner(Corners(box), distance);
}

vector_type Farthest_bounding_box_vertex(const vector_type box[2][2][2], float* distance) {
  return Farthest_corner(Corners(box), distance);
}

// Closest here means the smallest signed projection, so the corner may lie behind the origin and
// *distance may be negative.
vector_type Closest_bounding_square_vertex_in_direction(const vector_type square[2][2], vector_type direction,
                                                        float* distance) {
  return Corner_in_direction(Corners(square), direction, Less, distance);
}

vector_type Farthest_bounding_square_vertex_in_direction(const vector_type square[2][2], vector_type direction,
                                                         float* distance) {
  return Corner_in_direction(Corners(square), direction, Greater, distance);
}

vector_type Closest_bounding_box_vertex_in_direction(const vector_type box[2][2][2], vector_type direction,
                                                     float* distance) {
  return Corner_in_direction(Corners(box), direction, Less, distance);
}

// Unlike the square version, this reads *distance on entry as a floor that a projection must
// exceed, so the caller must set it. With a floor of 5 and a largest projection of 3, the result
// is the zero vector and *distance stays 5.
vector_type Farthest_bounding_box_vertex_in_direction(const vector_type box[2][2][2], vector_type direction,
                                                      float* distance) {
  NormalizeInPlace(&direction);
  corner_list_type list = Corners(box);
  vector_type chosen = zero_vector;
  for (int k = 0; k < list.count; ++k) {
    float projection = Dot_product(*list.corners[k], direction);
    if (projection > *distance) {
      *distance = projection;
      chosen = *list.corners[k];
    }
  }
  return chosen;
}

vector_type Closest_bounds_vertex(const bounding_type* bounds, float* distance) {
  return Bounds_query(bounds, distance, [distance](const corner_list_type& list) {
    return Nearest_corner(list, distance);
  });
}

vector_type Farthest_bounds_vertex(const bounding_type* bounds, float* distance) {
  return Bounds_query(bounds, distance, [distance](const corner_list_type& list) {
    return Farthest_corner(list, distance);
  });
}

vector_type Closest_bounds_vertex_in_direction(const bounding_type* bounds, vector_type direction, float* distance) {
  return Bounds_query(bounds, distance, [direction, distance](const corner_list_type& list) {
    return Corner_in_direction(list, direction, Less, distance);
  });
}

// The box case hands the caller's *distance on as the floor to beat, while the square case
// overwrites it. Routing boxes through Bounds_query and Corner_in_direction would drop that floor.
vector_type Farthest_bounds_vertex_in_direction(const bounding_type* bounds, vector_type direction, float* distance) {
  switch (bounds->kind) {
    case square_bounds:
      return Farthest_bounding_square_vertex_in_direction(bounds->square, direction, distance);
    case box_bounds:
      return Farthest_bounding_box_vertex_in_direction(bounds->box, direction, distance);
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      break;
  }
  *distance = 0.0f;
  return zero_vector;
}

// Moves a ray from the origin into the frame where the bounds are the cube from -1 to 1, then
// tries one face per axis and keeps the smallest positive t whose hit lies on that face.
float Bounds_intersection(vector_type direction, const trans_type* inverse) {
  ray_type ray = To_ray(&zero_vector, &direction);
  // Take_nearer_hit applies t to the untransformed direction, so the transformed one must keep the
  // scaling of the inverse and not be normalised here.
  Transform_ray(&ray, inverse);
  vector_type o = ray.origin;
  vector_type d = ray.direction;
  // The test is strict, so an origin exactly on a face counts as outside.
  bool inside = std::fabs(o.x) < 1.0f && std::fabs(o.y) < 1.0f && std::fabs(o.z) < 1.0f;
  float best = kNoHit;
  for (int axis = 0; axis < 3; ++axis) {
    float da = Axis(d, axis);
    // A ray parallel to this pair of faces cannot cross them, and the division below would be by
    // zero.
    if (da == 0.0f) continue;
    // From inside, the ray leaves through the face it heads for; from outside, it enters through
    // the one facing it. With o.x = -3 and d.x = 2 the face is -1 and t is 1; with o.x = 0 it is
    // +1 and t is 0.5.
    float face = inside ? (da > 0.0f ? 1.0f : -1.0f) : (da < 0.0f ? 1.0f : -1.0f);
    float t = (face - Axis(o, axis)) / da;
    // Drops hits at or behind the origin and those no nearer than the best; written as a negation,
    // it also drops a NaN.
    if (!(t > 0.0f && t < best)) continue;
    vector_type hit = o + d * t;
    bool within = true;
    // The face's own axis is left out, since rounding could put that coordinate just past 1 and
    // reject a valid hit. Edges count as part of the face.
    for (int other = 0; other < 3; ++other)
      if (other != axis) within = within && std::fabs(Axis(hit, other)) <= 1.0f;
    if (within) best = t;
  }
  return best;
}

vector_type Closest_bounds_point_in_direction(const bounding_type* bounds, const trans_type* trans,
                                              vector_type direction, float* distance) {
  // The corner query must run first: it sets the *distance that the ray hit has to beat, and that
  // value is a projection along the direction.
  vector_type point = Closest_bounds_vertex_in_direction(bounds, direction, distance);
  // The corner query normalised only its own copy; the ray needs a unit direction too, so that t
  // is a distance.
  NormalizeInPlace(&direction);
  trans_type inverse;
  Inverse_trans(&inverse, trans);
  Take_nearer_hit(direction, &inverse, distance, &point);
  return point;
}

// Starts from the nearest corner, then tries rays both ways along the three axes of trans. For a
// cube of half-size 1 centred at (0, 0, 5), with trans scaled and placed to match, the corners
// give about 4.24, and the ray along +z improves this to 4 at (0, 0, 4).
vector_type Closest_bounds_point(const bounding_type* bounds, const trans_type* trans, float* distance) {
  vector_type point = Closest_bounds_vertex(bounds, distance);
  trans_type inverse;
  Inverse_trans(&inverse, trans);
  for (vector_type axis : {trans->x_axis, trans->y_axis, trans->z_axis}) {
    // The axes may carry the size of the bounds, so each is normalised to make t a distance.
    vector_type direction = Normalize(axis);
    Take_nearer_hit(direction, &inverse, distance, &point);
    // The opposite direction needs its own ray because only hits with positive t count.
    Take_nearer_hit(-direction, &inverse, distance, &point);
  }
  return point;
}
