// The closest-approach natives: brute force over the faces, edges and vertices of small hand-built solids.
#include "natives/exec_native_convex.h"

#include "interpreter/native_params.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/convex_polyhedron.h"
#include "render/surface_data.h"

namespace {

// The entries of elements 1 and 2 of a new vector row array.
constexpr long kFirstPointEntry = 4;
constexpr long kSecondPointEntry = 7;

// The closest pair found so far; it starts infinitely far apart.
struct closest_pair_type {
  vector_type a = zero_vector;                // the point on the first solid
  vector_type b = {1e38f, 1e38f, 1e38f};      // the point on the second solid

  // Takes the pair when it is strictly closer, so that ties keep the earlier pair.
  void Offer(vector_type pa, vector_type pb) {
    if (Vector_length(a - b) > Vector_length(pa - pb)) {
      a = pa;
      b = pb;
    }
  }
};

void Push_point_pair(vector_type first, vector_type second) {
  Eval_new_vector_row_array(1, 2);
  int32_t array = Peek_handle_operand();
  Set_handle_vector(array, kFirstPointEntry, first);
  Set_handle_vector(array, kSecondPointEntry, second);
}

// Offers, for each face of `faces` and each vertex of `vertices`, the face point and the vertex; swapped
// puts the vertex first.
void Offer_faces_against_vertices(const convex_polyhedron_type& faces, const convex_polyhedron_type& vertices,
                                  bool swapped, closest_pair_type* best) {
  For_each_face(faces, [&](size_t first, size_t marker) {
    for (vector_type v : vertices.vertices) {
      vector_type q = Closest_point_face_approach(v, faces, first, marker - 1);
      if (swapped) best->Offer(v, q);
      else best->Offer(q, v);
    }
    return false;
  });
}

}  // namespace

void Eval_sphere_closest_approach_sphere() {
  long counter = 1;
  sphere_type s1 = Get_sphere_param(&counter);
  sphere_type s2 = Get_sphere_param(&counter);
  float r1 = s1.radius, r2 = s2.radius;
  vector_type c1 = s1.center, c2 = s2.center;
  vector_type n = Normalize(c1 - c2);
  Push_point_pair(c1 - r1 * n, c2 + r2 * n);
}

void Eval_cp_closest_approach_sphere() {
  long counter = 1;
  convex_polyhedron_type p;
  Load_convex_polyhedron(&counter, &p);
  sphere_type sphere = Get_sphere_param(&counter);
  float r = sphere.radius;
  vector_type c = sphere.center;
  closest_pair_type best;
  For_each_face(p, [&](size_t first, size_t marker) {
    vector_type q = Closest_point_face_approach(c, p, first, marker - 1);
    best.Offer(c + r * Normalize(q - c), q);
    return false;
  });
  Push_point_pair(best.a, best.b);
}

void Eval_cp_closest_approach_cp() {
  long counter = 1;
  convex_polyhedron_type a, b;
  Load_convex_polyhedron(&counter, &a);
  Load_convex_polyhedron(&counter, &b);
  closest_pair_type best;
  for (const auto& ea : a.edges) {
    for (const auto& eb : b.edges) {
      vector_type pa, pb;
      Line_closest_approach(a.vertices[ea[0]], a.vertices[ea[1]], b.vertices[eb[0]], b.vertices[eb[1]], &pa, &pb);
      best.Offer(pa, pb);
    }
  }
  Offer_faces_against_vertices(a, b, false, &best);
  Offer_faces_against_vertices(b, a, true, &best);
  Push_point_pair(best.a, best.b);
}
