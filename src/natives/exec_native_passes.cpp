// The interpenetration and swept-collision natives: sphere and polyhedron overlap, the separating-plane
// search with its cached axis, and the swept tests of moving corners, centres and edges.
#include "natives/exec_native_passes.h"

#include <algorithm>

#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/convex_polyhedron.h"
#include "render/surface_data.h"

namespace {

// The starting minimum of the cached-axis projections.
constexpr float kProjectionMinStart = 32767.0f;

// The transformation that applies `first` inverted, then `then`.
trans_type Relative_motion(const trans_type& first, const trans_type& then) {
  trans_type motion;
  Inverse_trans(&motion, &first);
  Transform_trans(&motion, &then);
  return motion;
}

vector_type Moved(vector_type point, const trans_type& motion) {
  Transform_point(&point, &motion);
  return point;
}

// The short segment that stands for a still sphere of radius r at c.
vector_type Still_sphere_end(vector_type c, float r) {
  float e = float(double(r) * 0.001);
  return c + vector_type{e, e, e};
}

// A separating plane: its normal and a point on it.
struct plane_type {
  vector_type normal;  // the plane's normal
  vector_type point;   // a point on the plane
};

// The projections of the vertices on an axis: the maximum starts at 0, the minimum at 32767.
void Project(const convex_polyhedron_type& p, vector_type axis, float* low, float* high) {
  *low = kProjectionMinStart;
  *high = 0.0f;
  for (vector_type v : p.vertices) {
    float d = Dot_product(v, axis);
    *low = std::min(*low, d);
    *high = std::max(*high, d);
  }
}

// Whether the cached plane still separates: the projections on its axis are apart or only meet (solids that
// touch count as apart, as they do for a face plane), and its point lies between them.
bool Cached_plane_separates(const convex_polyhedron_type& a, const convex_polyhedron_type& b, plane_type cached) {
  vector_type n = Normalize(cached.normal);
  float low_a, high_a, low_b, high_b;
  Project(a, n, &low_a, &high_a);
  Project(b, n, &low_b, &high_b);
  float at = Dot_product(cached.point, n);
  return (high_a <= at && at <= low_b) || (high_b <= at && at <= low_a);
}

// A face of `faces` whose plane leaves every vertex of `others` on its outer side or on it.
bool Face_separates(const convex_polyhedron_type& faces, const convex_polyhedron_type& others, plane_type* plane) {
  return For_each_face(faces, [&](size_t, size_t marker) {
    vector_type n = GetFaceNormal(faces, marker - 2);
    vector_type v = Entry_second_vertex(faces, marker - 1);
    float d = Dot_product(n, v);
    for (vector_type q : others.vertices) {
      if (!(Dot_product(n, q) >= d)) return false;
    }
    *plane = {n, v};
    return true;
  });
}

bool Some_vertex_inside(const convex_polyhedron_type& vertices, const convex_polyhedron_type& solid) {
  return std::any_of(vertices.vertices.begin(), vertices.vertices.end(),
                     [&](vector_type v) { return IsPointInBounds(v, solid); });
}

// Whether the plane n·x = d0 has every vertex of a on or above it and every vertex of b but the edge's
// ends on or below it.
bool Plane_splits(const convex_polyhedron_type& a, const convex_polyhedron_type& b, vector_type n, float d0,
                  vector_type e0, vector_type e1) {
  for (vector_type q : a.vertices) {
    if (!(Dot_product(n, q) >= d0)) return false;
  }
  for (vector_type q : b.vertices) {
    if (q == e0 || q == e1) continue;
    if (!(Dot_product(n, q) <= d0)) return false;
  }
  return true;
}

// A plane through an edge of b and a vertex of a that separates them.
bool Edge_plane_separates(const convex_polyhedron_type& a, const convex_polyhedron_type& b, plane_type* plane) {
  for (const auto& edge : b.edges) {
    vector_type e0 = b.vertices[edge[0]], e1 = b.vertices[edge[1]];
    for (vector_type r : a.vertices) {
      vector_type n = Cross_product(Normalize(e0 - e1), Normalize(r - e1));
      if (n == zero_vector) continue;
      NormalizeInPlace(&n);
      if (Plane_splits(a, b, n, Dot_product(n, r), e0, e1)) {
        *plane = {n, r};
        return true;
      }
    }
  }
  return false;
}

// The separating-plane search; false when the polyhedra interpenetrate.
bool Find_separating_plane(const convex_polyhedron_type& a, const convex_polyhedron_type& b, plane_type cached,
                           plane_type* plane) {
  if (cached.normal != zero_vector && cached.point != zero_vector && Cached_plane_separates(a, b, cached)) {
    *plane = cached;
    return true;
  }
  if (Face_separates(a, b, plane) || Face_separates(b, a, plane)) return true;
  if (Some_vertex_inside(b, a)) return false;
  return Edge_plane_separates(a, b, plane);
}

// Whether point p of the swept quadrilateral's plane lies inside or on each of its four sides.
bool Inside_quadrilateral(const std::array<vector_type, 4>& corners, vector_type normal, vector_type p) {
  vector_type center = GetMeshCenter(corners.data(), corners.size());
  for (size_t k = 0; k < corners.size(); k++) {
    vector_type from = corners[k], to = corners[(k + 1) % corners.size()];
    vector_type side_normal = NormalizeOrZero(Cross_product(to - from, normal));
    side_normal = Vector_away(side_normal, center - from);
    if (Dot_product(side_normal, p) > Dot_product(side_normal, from)) return false;
  }
  return true;
}

// Whether an edge of a crosses the quadrilateral swept by edge e0-e1 of b under the motion.
bool Swept_edge_hits(const convex_polyhedron_type& a, vector_type e0, vector_type e1, const trans_type& motion) {
  vector_type m0 = Moved(e0, motion), m1 = Moved(e1, motion);
  vector_type normal = NormalizeOrZero(Cross_product(m0 - m1, e0 - m0));
  std::array<vector_type, 4> corners = {e0, e1, m1, m0};
  for (const auto& edge : a.edges) {
    vector_type s = a.vertices[edge[0]], e = a.vertices[edge[1]];
    float t = 1.0f;
    if (!DoesRayHitPlane(s, e - s, e0, normal, &t)) continue;
    if (Inside_quadrilateral(corners, normal, s + t * (e - s))) return true;
  }
  return false;
}

// Whether the centre's path from c to c' crosses a face within its edges widened by r.
bool Centre_path_hits(const convex_polyhedron_type& p, vector_type c, vector_type moved, float r) {
  return For_each_face(p, [&](size_t first, size_t marker) {
    vector_type n = GetFaceNormal(p, marker - 2);
    float t = 1.0f;
    if (!DoesRayHitPlane(c, moved - c, Entry_second_vertex(p, marker - 2), n, &t)) return false;
    vector_type crossing = c + t * (moved - c);
    for (size_t j = first; j < marker; j++) {
      vector_type edge_normal = GetEdgeNormal(p, j, n);
      if (Dot_product(edge_normal, crossing) > Dot_product(edge_normal, Entry_second_vertex(p, j)) + r) return false;
    }
    return true;
  });
}

}  // namespace

void Eval_sphere_sphere_interpenetrating() {
  long counter = 1;
  sphere_type s1 = Get_sphere_param(&counter);
  sphere_type s2 = Get_sphere_param(&counter);
  float r1 = s1.radius, r2 = s2.radius;
  vector_type c1 = s1.center, c2 = s2.center;
  Push_boolean_operand(r1 + r2 > Vector_length(c1 - c2));
}

void Eval_convexpolyhedron_sphere_interpenetrating() {
  long counter = 1;
  convex_polyhedron_type p;
  Load_convex_polyhedron(&counter, &p);
  sphere_type sphere = Get_sphere_param(&counter);
  float r = sphere.radius;
  vector_type c = sphere.center;
  vector_type center = GetMeshCenter(p.vertices.data(), p.vertices.size());
  bool hit = r > Vector_length(center - c) || For_each_face(p, [&](size_t first, size_t marker) {
    return r > Vector_length(c - Closest_point_face_approach(c, p, first, marker - 1));
  });
  Push_boolean_operand(hit);
}

void Eval_convexpolyhedra_interpenetrating() {
  long counter = 1;
  convex_polyhedron_type a, b;
  Load_convex_polyhedron(&counter, &a);
  Load_convex_polyhedron(&counter, &b);
  plane_type cached;
  cached.normal = Get_vector_param(&counter);
  cached.point = Get_vector_param(&counter);
  long normal_local = counter;
  plane_type plane = {zero_vector, zero_vector};
  bool separated = Find_separating_plane(a, b, cached, &plane);
  if (!separated) plane = {zero_vector, zero_vector};
  Set_local_vector(normal_local, plane.normal);
  Set_local_vector(normal_local + 3, plane.point);
  Push_boolean_operand(!separated);
}

void Eval_sphere_passes_through_sphere() {
  long counter = 1;
  sphere_type s1 = Get_sphere_param(&counter);
  sphere_type s2 = Get_sphere_param(&counter);
  float r1 = s1.radius, r2 = s2.radius;
  vector_type c1 = s1.center, c2 = s2.center;
  vector_type motion = Get_vector_param(&counter);
  vector_type a, b;
  Line_closest_approach(c1, c1 + motion, c2, Still_sphere_end(c2, r2), &a, &b);
  Push_boolean_operand(r1 + r2 > Vector_length(a - b));
}

void Eval_sphere_passes_through_cp() {
  long counter = 1;
  convex_polyhedron_type p;
  Load_convex_polyhedron(&counter, &p);
  sphere_type sphere = Get_sphere_param(&counter);
  float r = sphere.radius;
  vector_type c = sphere.center;
  trans_type t1 = Get_trans_param(&counter);
  trans_type t2 = Get_trans_param(&counter);
  bool reverse = Get_boolean_param(&counter);
  trans_type m1 = reverse ? Relative_motion(t1, t2) : Relative_motion(t2, t1);
  trans_type m2 = reverse ? Relative_motion(t2, t1) : Relative_motion(t1, t2);
  vector_type still_end = Still_sphere_end(c, r);
  bool hit = std::any_of(p.vertices.begin(), p.vertices.end(), [&](vector_type v) {
    vector_type a, b;
    Line_closest_approach(c, still_end, v, Moved(v, m1), &a, &b);
    return r >= Vector_length(a - b);
  });
  Push_boolean_operand(hit || Centre_path_hits(p, c, Moved(c, m2), r));
}

void Eval_cp_passes_through_cp() {
  long counter = 1;
  convex_polyhedron_type a, b;
  Load_convex_polyhedron(&counter, &a);
  Load_convex_polyhedron(&counter, &b);
  trans_type t1 = Get_trans_param(&counter);
  trans_type t2 = Get_trans_param(&counter);
  trans_type m1 = Relative_motion(t1, t2);
  trans_type m2 = Relative_motion(t2, t1);
  auto corner_hits = [](const convex_polyhedron_type& solid, const convex_polyhedron_type& corners,
                        const trans_type& motion) {
    return std::any_of(corners.vertices.begin(), corners.vertices.end(),
                       [&](vector_type v) { return DoesCornerHitFace(solid, v, motion); });
  };
  bool hit = corner_hits(a, b, m1) || corner_hits(b, a, m2) ||
             std::any_of(b.edges.begin(), b.edges.end(), [&](const std::array<int32_t, 2>& edge) {
               return Swept_edge_hits(a, b.vertices[edge[0]], b.vertices[edge[1]], m1);
             });
  Push_boolean_operand(hit);
}
