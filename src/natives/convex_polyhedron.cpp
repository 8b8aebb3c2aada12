// Convex polyhedra: loading and checking the applet's arrays, and the shared geometric utilities.
#include "natives/convex_polyhedron.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "interpreter/native_params.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "natives/native_arrays.h"
#include "render/surface_data.h"

namespace {

// The array's elements along its first dimension and the entry of its first element (0 and 0 for nil).
long Element_count(int32_t array) { return Array_count(array, 0); }
long First_entry(int32_t array) { return array == 0 ? 0 : Get_handle_heap_index(array, 1); }

// Entries +3 and -3 both give index 2. The entry must not be a marker, because FACE_END passes
// through GetFaceIndex unchanged and would be taken for an edge index.
int32_t Edge_of(const convex_polyhedron_type& p, size_t i) { return std::abs(GetFaceIndex(p.faces[i])); }

// The sign is read from the raw entry, since GetFaceIndex turns both +1 and -1 into 0 and so loses
// the first edge's direction.
bool Reversed(const convex_polyhedron_type& p, size_t i) { return p.faces[i] < 0; }

// A vertex number from 1 as an index from 0; the least integer has none and becomes -1, out of range as 0 is.
int32_t Vertex_index(int32_t number) { return number == INT32_MIN ? -1 : number - 1; }

// Where the foot of point lies along from-to: 0 at from, 1 at to (NaN for a segment of no length).
float Segment_parameter(vector_type point, vector_type from, vector_type to) {
  vector_type d = to - from;
  return Dot_product(point - from, d) / Dot_product(d, d);
}

// The point at parameter s of from-to, clamped to the segment: from itself at or below 0 (and for NaN), to
// itself at or above 1.
vector_type Point_at(vector_type from, vector_type to, float s) {
  if (s <= 0.0f || std::isnan(s)) return from;
  if (s >= 1.0f) return to;
  return from + s * (to - from);
}

// A difference of two points in double precision.
struct dvec {
  double x, y, z;
};
dvec Difference(vector_type a, vector_type b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }
double Dot(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Segments whose directions' squared sine is below this count as parallel.
constexpr double kParallel = 1e-12;

double Clamp_unit(double s) { return s < 0 ? 0 : s > 1 ? 1 : s; }

}  // namespace

void LoadMeshVertArray(int32_t array, std::vector<vector_type>* vertices) {
  long count = Element_count(array), first = First_entry(array);
  vertices->resize(count);
  for (long k = 0; k < count; k++) (*vertices)[k] = Get_handle_vector(array, first + 3 * k);
}

void LoadMeshEdgeArray(int32_t array, std::vector<std::array<int32_t, 2>>* edges) {
  long count = Element_count(array), first = First_entry(array);
  edges->resize(count);
  for (long k = 0; k < count; k++) {
    (*edges)[k] = {Vertex_index(Get_handle_integer(array, first + 2 * k)),
                   Vertex_index(Get_handle_integer(array, first + 2 * k + 1))};
  }
}

void LoadMeshFaceArray(int32_t array, std::vector<int32_t>* faces) {
  long count = Element_count(array), first = First_entry(array);
  faces->resize(count);
  for (long k = 0; k < count; k++) {
    int32_t entry = Get_handle_integer(array, first + k);
    (*faces)[k] = entry == 0 ? FACE_END : entry;
  }
}

void Check_convex_polyhedron(const convex_polyhedron_type& p) {
  int64_t vertices = int64_t(p.vertices.size()), edges = int64_t(p.edges.size());
  for (const auto& edge : p.edges) {
    for (int32_t v : edge) {
      if (v < 0 || v >= vertices) Runtime_error("A convex polyhedron's edge names a vertex it does not have.");
    }
  }
  size_t face_start = 0;
  for (size_t i = 0; i < p.faces.size(); i++) {
    if (p.faces[i] == FACE_END) {
      // An empty face stops here too, as i then equals face_start. GetFaceNormal reads two
      // neighbouring entries, so its callers count on this minimum.
      if (i - face_start < 2) Runtime_error("A convex polyhedron's face has fewer than two edges.");
      face_start = i + 1;
    } else if (std::llabs(int64_t(p.faces[i])) > edges) {
      // Edge numbers count from 1, so a magnitude equal to the edge count is valid. It is taken in
      // 64 bits because INT32_MIN has no positive counterpart in 32.
      Runtime_error("A convex polyhedron's face names an edge it does not have.");
    }
  }
}

void Load_convex_polyhedron(long* counter, convex_polyhedron_type* polyhedron) {
  LoadMeshVertArray(Get_handle_param(counter), &polyhedron->vertices);
  LoadMeshEdgeArray(Get_handle_param(counter), &polyhedron->edges);
  LoadMeshFaceArray(Get_handle_param(counter), &polyhedron->faces);
  // The check waits for all three arrays: edges are tested against the vertex count, and faces
  // against the edge count.
  Check_convex_polyhedron(*polyhedron);
}

int32_t GetFaceIndex(int32_t entry) {
  if (entry == FACE_END) return FACE_END;
  return entry <= 0 ? entry + 1 : entry - 1;
}

vector_type Entry_first_vertex(const convex_polyhedron_type& p, size_t i) {
  return p.vertices[p.edges[Edge_of(p, i)][0]];
}

vector_type Entry_second_vertex(const convex_polyhedron_type& p, size_t i) {
  return p.vertices[p.edges[Edge_of(p, i)][1]];
}

vector_type Entry_start(const convex_polyhedron_type& p, size_t i) {
  return Reversed(p, i) ? Entry_second_vertex(p, i) : Entry_first_vertex(p, i);
}

vector_type Entry_end(const convex_polyhedron_type& p, size_t i) {
  return Reversed(p, i) ? Entry_first_vertex(p, i) : Entry_second_vertex(p, i);
}

vector_type NormalizeOrZero(vector_type v) {
  float squared = Dot_product(v, v);
  // The negated comparison also sends a NaN square to the zero vector, as well as a vector so
  // short that its square underflows to 0.
  if (!(squared > 0.0f)) return zero_vector;
  return v * (1.0f / std::sqrt(squared));
}

vector_type GetMeshCenter(const vector_type* vertices, size_t n) {
  vector_type sum = zero_vector;
  for (size_t k = 0; k < n; k++) sum += vertices[k];
  return sum * (1.0f / float(n));
}

// Entries i and i + 1 must belong to the same face. The order in which the face walks its edges
// decides which side the normal points to; parallel edges give the zero vector.
vector_type GetFaceNormal(const convex_polyhedron_type& p, size_t i) {
  vector_type d1 = Entry_end(p, i) - Entry_start(p, i);
  vector_type d2 = Entry_end(p, i + 1) - Entry_start(p, i + 1);
  return NormalizeOrZero(Cross_product(d1, d2));
}

// For a face walked counterclockwise as seen from the tip of its normal, this points away from the
// face: direction (1, 0, 0) with normal (0, 0, 1) gives (0, -1, 0).
vector_type GetEdgeNormal(const convex_polyhedron_type& p, size_t j, vector_type face_normal) {
  return NormalizeOrZero(Cross_product(Entry_end(p, j) - Entry_start(p, j), face_normal));
}

bool DoesRayHitPlane(vector_type origin, vector_type direction, vector_type plane_point, vector_type normal,
                     float* t) {
  float denominator = Dot_product(normal, direction);
  // A ray parallel to the plane is a miss, even when it lies in the plane, and so is a zero
  // normal.
  if (denominator == 0.0f) return false;
  // Solves normal · (origin + hit · direction) = normal · plane_point. For the plane z = 2, origin
  // (0, 0, 0) and direction (0, 0, 4), hit is 2 / 4 = 0.5.
  float hit = (Dot_product(normal, plane_point) - Dot_product(normal, origin)) / denominator;
  if (hit < 0.0f || hit >= *t) return false;
  *t = hit;
  return true;
}

bool IsPointInBounds(vector_type point, const convex_polyhedron_type& p) {
  vector_type center = GetMeshCenter(p.vertices.data(), p.vertices.size());
  // A visit returns true when the point is strictly beyond that face's plane, which ends the walk.
  // The test relies on a convex shape with outward normals.
  return !For_each_face(p, [&](size_t, size_t i) {
    vector_type n = GetFaceNormal(p, i - 2);
    vector_type v = Entry_first_vertex(p, i - 1);
    // The centre cancels out of the comparison, which amounts to n · (point - v) > 0.
    return Dot_product(n, point - center) > Dot_product(n, v - center);
  });
}

bool DoesCornerHitFace(const convex_polyhedron_type& p, vector_type corner, const trans_type& t) {
  vector_type moved = corner;
  Transform_point(&moved, &t);
  vector_type path = moved - corner;
  return For_each_face(p, [&](size_t first, size_t i) {
    vector_type n = GetFaceNormal(p, i - 2);
    // Limits the hit to 0 <= hit < 1: meeting the plane at the corner's start counts, meeting it
    // only at the end does not.
    float hit = 1.0f;
    if (!DoesRayHitPlane(corner, path, Entry_first_vertex(p, i - 1), n, &hit)) return false;
    vector_type crossing = corner + hit * path;
    for (size_t j = first; j < i; j++) {
      vector_type edge_normal = GetEdgeNormal(p, j, n);
      // Being outside one edge rules the face out; a crossing exactly on an edge passes.
      if (Dot_product(edge_normal, crossing) > Dot_product(edge_normal, Entry_second_vertex(p, j))) return false;
    }
    return true;
  });
}

vector_type Closest_point_face_approach(vector_type point, const convex_polyhedron_type& p, size_t first,
                                        size_t last) {
  vector_type n = GetFaceNormal(p, first);
  vector_type v = Entry_first_vertex(p, first);
  vector_type q = point - Dot_product(point - v, n) * n;
  bool inside = true;
  // Here last is the face's final entry, not its marker, so the loop includes it.
  for (size_t j = first; j <= last; j++) {
    vector_type edge_normal = GetEdgeNormal(p, j, n);
    vector_type w = Entry_first_vertex(p, j);
    if (!(Dot_product(edge_normal, q) > Dot_product(edge_normal, w))) continue;
    inside = false;
    // Beyond this edge: the foot on its line is the nearest point of the face when it lies on the edge.
    vector_type foot = q - Dot_product(q - w, edge_normal) * edge_normal;
    float along = Segment_parameter(foot, w, Entry_second_vertex(p, j));
    // The foot can miss this edge while a later one holds it, so the loop goes on. An edge of no
    // length gives NaN and fails the test.
    if (along >= 0.0f && along <= 1.0f) return foot;
  }
  if (inside) return q;
  // Beyond a corner: the nearest point of the boundary.
  vector_type best = q;
  float best_distance = std::numeric_limits<float>::infinity();
  for (size_t j = first; j <= last; j++) {
    vector_type from = Entry_first_vertex(p, j), to = Entry_second_vertex(p, j);
    vector_type nearest = Point_at(from, to, Segment_parameter(q, from, to));
    // Measuring from q instead of point picks the same winner: the edges lie in the plane, and the
    // step from point to q is perpendicular to it.
    float distance = Vector_length(nearest - q);
    if (distance < best_distance) {
      best = nearest;
      best_distance = distance;
    }
  }
  return best;
}

void Line_closest_approach(vector_type p1, vector_type p2, vector_type q1, vector_type q2, vector_type* a,
                           vector_type* b) {
  vector_type u = Normalize(p2 - p1), w = Normalize(q2 - q1);
  vector_type n = Cross_product(u, w);
  float n_squared = Dot_product(n, n);
  if (std::sqrt(n_squared) > 0.0f) {
    // The mutually nearest points of the two lines, when both lie on their segments.
    vector_type d = q1 - p1;
    // Both directions have unit length, so s and t are distances along the segments. They solve d
    // = s·u - t·w + k·n; the product with w × n removes the t and k terms.
    float s = Dot_product(d, Cross_product(w, n)) / n_squared;
    float t = Dot_product(d, Cross_product(u, n)) / n_squared;
    if (s > 0.0f && s <= Vector_length(p2 - p1) && t > 0.0f && t <= Vector_length(q2 - q1)) {
      *a = p1 + s * u;
      *b = q1 + t * w;
      return;
    }
  }
  // Otherwise a segment's end is involved: clamp one parameter, then the other against it, in double.
  dvec d1 = Difference(p2, p1), d2 = Difference(q2, q1), r = Difference(p1, q1);
  // These are the terms of |r + s·d1 - t·d2|², the squared distance to be minimised with s and t
  // in 0..1.
  double e11 = Dot(d1, d1), e22 = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r);
  double s = 0, t = 0;
  if (e11 > 0 && e22 > 0) {
    double e12 = Dot(d1, d2), denominator = e11 * e22 - e12 * e12;
    // For nearly parallel segments the quotient is unreliable, so s is fixed at 0 and the next
    // line finds the matching t. Scaling by e11 * e22 makes the test depend on the angle, not the
    // lengths.
    s = denominator > kParallel * e11 * e22 ? Clamp_unit((e12 * f - c * e22) / denominator) : 0;
    t = (e12 * s + f) / e22;
    if (t < 0) {
      t = 0;
      // Moving t to an end makes the earlier s stale, so s is solved again for that end: -c / e11
      // for q1, (e12 - c) / e11 for q2.
      s = Clamp_unit(-c / e11);
    } else if (t > 1) {
      t = 1;
      s = Clamp_unit((e12 - c) / e11);
    }
  } else if (e22 > 0) {
    // p1-p2 is a single point here, so only t is free; the next branch is the opposite case. If
    // neither has length, both parameters stay 0.
    t = Clamp_unit(f / e22);
  } else if (e11 > 0) {
    s = Clamp_unit(-c / e11);
  }
  *a = Point_at(p1, p2, float(s));
  *b = Point_at(q1, q2, float(t));
}

size_t GetNumFaces(const std::vector<int32_t>& faces, size_t count) {
  size_t n = 0;
  // A count beyond the table stops at its end, and a run without a closing marker adds nothing.
  for (size_t i = 0; i < count && i < faces.size(); i++) n += faces[i] == FACE_END;
  return n;
}

trans_type Get_trans_param(long* counter) {
  ++*counter;
  trans_type t;
  t.x_axis = Get_vector_param(counter);
  t.y_axis = Get_vector_param(counter);
  t.z_axis = Get_vector_param(counter);
  t.origin = Get_vector_param(counter);
  return t;
}

sphere_type Get_sphere_param(long* counter) {
  // Taken in its own statement, so that the radius is read before the centre.
  float radius = Get_scalar_param(counter);
  return {radius, Get_vector_param(counter)};
}
