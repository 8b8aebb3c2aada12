// The NURBS natives. Working arrays live in vectors owned by the call; the CMesh and the tessellator are
// local, so every exit path frees them.
#include "natives/exec_native_nurbs.h"

#include <deque>
#include <memory>
#include <vector>

#include "foundation/errors.h"
#include "modeller/trimmed_nurbs_client.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "modeller/cmesh.h"
#include "modeller/nurbs_mesh.h"
#include "natives/exec_native_meshes.h"
#include "natives/native_arrays.h"
#include "interpreter/native_object.h"

namespace {

// Used only by the trimmed native. Exec_NURBS_mesh hands its own digits parameter to the modeller
// instead.
constexpr int32_t kTrimmedDigits = 4;  // the triangle collector's significant digits

// Takes the handle by value and passes the address of that copy, so anything written back through
// the pointer stays here and the caller's variable keeps its old value. The signature lets it
// serve both as the destroy hook of nurbs_curve_class and as the deleter of the unique_ptr in
// Exec_new_NURBS_curve.
void Destroy_curve(void* handle) { trimmed_nurbs_destroy_nurbs_curve(&handle); }

// Each native that calls through the client table first passes the entry it will use, before it
// reads any parameter. Callers cast the function pointer to const void*, so one test serves
// entries of different signatures.
void Require_kit_entry(const void* entry) {
  if (!entry) OVError(kErrInternal, 0, __FILE__, __LINE__, "Trimmed nurbs support not loaded -- internal error.");
}

// The first count scalars of an array as doubles; reading past its end stops the run.
std::vector<double> Weights(int32_t h, int32_t count) {
  // The count is converted to an unsigned size, so it must not be negative. Callers pass an
  // array's own count or a number of control points.
  std::vector<double> values(static_cast<size_t>(count));
  for (size_t i = 0; i < values.size(); i++) values[i] = Scalar_element(h, int64_t(i));
  return values;
}

// Takes the length from the array itself, so unlike a direct call of Weights it cannot ask for
// more elements than there are.
std::vector<double> Doubles(int32_t h) { return Weights(h, Array_count(h, 0)); }

// The control points as x, y, z doubles.
std::vector<double> Points(int32_t h) {
  std::vector<double> values(size_t(Array_count(h, 0)) * 3);
  // The index counts points, not doubles: 4 points give 12 doubles, i runs from 0 to 3, and the
  // last pass fills places 9 to 11.
  for (size_t i = 0; i < values.size() / 3; i++) {
    vector_type p = Vector_element(h, int64_t(i));
    values[3 * i] = p.x;
    values[3 * i + 1] = p.y;
    values[3 * i + 2] = p.z;
  }
  return values;
}

// (knots u − order u) × (knots v − order v) = control points, in 64 bits.
bool Net_matches(int32_t order_u, int32_t order_v, int32_t knots_u, int32_t knots_v, int32_t points) {
  // With order 3 and 7 knots along u, and order 2 and 5 knots along v, the net is 4 × 3, so
  // exactly 12 control points match.
  return (int64_t(knots_u) - order_u) * (int64_t(knots_v) - order_v) == points;
}

// The storage of one curve description.
struct curve_storage_type {
  // A BoundaryCurve holds only pointers into these vectors, so the storage must outlive every use
  // of the curve. Points take three doubles each, weights one.
  std::vector<double> points, weights, knots;
};

// Fills a curve from applet arrays: counts from the arrays, one weight per control point, all knots.
void PopulateBoundaryCurve(int32_t order, int32_t knots, int32_t points, int32_t weights, BoundaryCurve* curve,
                           std::deque<curve_storage_type>* storage) {
  // A deque does not move its elements when it grows at the end, so curves filled earlier keep
  // valid pointers while later ones are added.
  curve_storage_type& s = storage->emplace_back();
  s.points = Points(points);
  // The point count decides how many weights are read: a shorter weight array stops the run, and
  // surplus weights in a longer one are ignored.
  s.weights = Weights(weights, int32_t(s.points.size() / 3));
  s.knots = Doubles(knots);
  *curve = {order, int32_t(s.weights.size()), s.points.data(), s.weights.data(), int32_t(s.knots.size()),
            s.knots.data()};
}

// Each vertex is nine doubles in a row: position at 0 to 2, texture at 3 to 5, normal at 6 to 8.
// Only the normal takes the sign, which is 1 or -1.
_POINT Mesh_point(const double* v, double normal_sign) {
  _POINT p{};
  for (int k = 0; k < 3; k++) {
    p.position[k] = v[k];
    p.texture[k] = v[3 + k];
    p.normal[k] = normal_sign * v[6 + k];
  }
  return p;
}

}  // namespace

const engine_object_class_type nurbs_curve_class = {"NURBS curve", Destroy_curve};

namespace {

// Destroys the curve an object holds from an earlier "new", if any.
void Release_previous_curve(int32_t object) {
  // Exec_new_NURBS_curve calls this only once the new curve exists, so a failed creation does not
  // cost the object its old one.
  if (void* old = Release_native_object(object, &nurbs_curve_class)) Destroy_curve(old);
}

}  // namespace

// Runs while the tessellation call in Exec_trimmed_NURBS_mesh is in progress. The user pointer is
// the address of that function's local sink, so it must not be kept after the call.
void AddTriangle(CallbackTriangle* triangle, void* user) {
  const trimmed_triangle_sink_type* sink = static_cast<const trimmed_triangle_sink_type*>(user);
  // Exactly one of normals and winding is turned. For a face normal of (0, 0, 1), flip keeps it
  // and adds the corners as p1, p3, p2; without flip it becomes (0, 0, -1) and the corners stay
  // p1, p2, p3. The vertex normals take the same sign as the face normal, so the two keep
  // agreeing.
  double sign = sink->flip ? 1.0 : -1.0;
  _POINT p1 = Mesh_point(triangle->vertices[0], sign), p2 = Mesh_point(triangle->vertices[1], sign);
  _POINT p3 = Mesh_point(triangle->vertices[2], sign);
  // The CMesh reads the normal its winding must agree with from the reference's position.
  _POINT face{};
  for (int k = 0; k < 3; k++) face.position[k] = face.normal[k] = sign * triangle->faceNormal[k];
  if (sink->flip) {
    sink->mesh->AddTriangle(p1, p3, p2, face);
  } else {
    sink->mesh->AddTriangle(p1, p2, p3, face);
  }
}

void Copy_cooked_mesh(const CMesh& cmesh, bool ignore_texture, bool ignore_normals, mesh_type* mesh) {
  for (int32_t i = 0; i < cmesh.pointCount; i++) {
    const _POINT& p = cmesh.points[i];
    // The modeller works in doubles and the scene mesh in floats, so precision is dropped here,
    // after cooking, and not before.
    vector_type position{float(p.position[0]), float(p.position[1]), float(p.position[2])};
    vector_type normal{float(p.normal[0]), float(p.normal[1]), float(p.normal[2])};
    vector_type texture{float(p.texture[0]), float(p.texture[1]), float(p.texture[2])};
    Add_mesh_vertex(mesh, position, ignore_normals ? vector_type{} : normal, ignore_texture ? position : texture,
                    vector_type{});
  }
  for (int32_t i = 0; i < cmesh.edgeCount; i++) Add_mesh_edge(mesh, cmesh.edges[i].high, cmesh.edges[i].low);
  for (int32_t i = 0; i < cmesh.triangleCount; i++) {
    const int32_t* t = cmesh.triangles[i].edgeNumbers;
    Add_mesh_face(mesh, true);
    // Negating the edge numbers and swapping the last two belong together: they run the same loop
    // the other way round. Edges 5, 6, 7 become -5, -7, -6; changing only the signs or only the
    // order would break the loop.
    Add_mesh_edge_index(mesh, -t[0]);
    Add_mesh_edge_index(mesh, -t[2]);
    Add_mesh_edge_index(mesh, -t[1]);
  }
}

void Exec_NURBS_mesh() {
  long c = 1;
  // Every getter moves the counter on, so the reads must stay in parameter order. Declarators in
  // one declaration are initialised left to right, which makes these pairs well ordered; as
  // arguments of one function call they would not be.
  int32_t order_u = Get_integer_param(&c), order_v = Get_integer_param(&c);
  int32_t knots_u = Get_handle_param(&c), knots_v = Get_handle_param(&c);
  int32_t points = Get_handle_param(&c), weights = Get_handle_param(&c);
  int32_t digits = Get_integer_param(&c);
  bool subdivide = Get_boolean_param(&c);
  int32_t granularity = Get_integer_param(&c);
  float tolerance = Get_scalar_param(&c);
  bool ignore_texture = Get_boolean_param(&c), ignore_normals = Get_boolean_param(&c);
  bool smooth = Get_boolean_param(&c), mend = Get_boolean_param(&c), closed = Get_boolean_param(&c);
  int32_t mapping = Get_integer_param(&c);
  int32_t ku = Array_count(knots_u, 0), kv = Array_count(knots_v, 0);
  int32_t n = Array_count(points, 0), w = Array_count(weights, 0);
  if (digits < 1) Runtime_error("NURBS require significant digits be at least 1.");
  if (granularity < 1) Runtime_error("NURBS require granularity be at least 1.");
  if (order_u < 2) Runtime_error("NURBS require orderU be greater than or equal to 2.");
  if (order_v < 2) Runtime_error("NURBS require orderV be greater than or equal to 2.");
  if (!Net_matches(order_u, order_v, ku, kv, n)) {
    Runtime_error("NURBS have invalid number of control points: (# knotU - orderU) * (# knotV - orderV) = # control points.");
  }
  // Weights are optional here, and an empty array means none. The trimmed native has no such
  // choice.
  if (w != 0 && w != n) Runtime_error("NURBS requires that number of weights equal number of control points or be none.");
  std::vector<double> us = Doubles(knots_u), vs = Doubles(knots_v), xyz = Points(points);
  // The modeller takes one block of four doubles per point: x, y, z and weight. Point 2, for
  // example, fills places 8 to 11.
  std::vector<double> net(size_t(n) * 4);
  for (size_t i = 0; i < size_t(n); i++) {
    for (int k = 0; k < 3; k++) net[4 * i + size_t(k)] = xyz[3 * i + size_t(k)];
    // Without weights every point gets 1.0, which makes the surface non-rational. The coordinates
    // are stored as given, not multiplied by the weight.
    net[4 * i + 3] = w != 0 ? Scalar_element(weights, int64_t(i)) : 1.0;
  }
  // This constructor takes control point counts per direction, hence knots minus order, where the
  // trimmed surface record takes the knot counts themselves. The finished mesh is read from its
  // cmesh member below.
  Nurbs nurbs(order_u, order_v, ku - order_u, kv - order_v, us.data(), vs.data(), net.data(), digits, subdivide,
              granularity, tolerance, smooth, mend, ignore_texture, ignore_normals, mapping);
  mesh_owner_type owner;
  Copy_cooked_mesh(*nurbs.cmesh, ignore_texture, ignore_normals, owner.mesh);
  Hand_mesh_to_scene(&owner, smooth, mend, closed);
}

namespace {

// The loop arrays of a trimmed surface: orders, knots, control points and weights, element j for curve j.
struct loop_arrays_type {
  // Serves two levels. For the outer loop, and for one inner loop, element j describes a curve;
  // for the inner parameter as a whole, each element is itself an array, and Inner_loop steps down
  // to it.
  int32_t orders, knots, points, weights;
};

// The checks that a loop's four arrays are as long as its orders; the messages name the outer or inner loop.
void Check_loop_arrays(const loop_arrays_type& a, const char* const messages[3]) {
  // The orders array sets the expected length. For the inner arrays, the lengths compared are
  // numbers of loops, not of curves within a loop.
  int32_t orders = Array_count(a.orders, 0);
  if (Array_count(a.knots, 0) != orders) Runtime_error(messages[0]);
  if (Array_count(a.points, 0) != orders) Runtime_error(messages[1]);
  if (Array_count(a.weights, 0) != orders) Runtime_error(messages[2]);
}

// The order matters: Check_loop_arrays uses entry 0 for knots, 1 for control points and 2 for
// weights.
constexpr const char* kOuterLoopMessages[3] = {
    "Trimmed NURBS require that the number outer loop order and the number of outer loop knot be equal.",
    "Trimmed NURBS require that the number of outer loop order and the number of outer loop control points be equal.",
    "Trimmed NURBS require that the number of outer loop order and the number of outer loop weights be equal.",
};
constexpr const char* kInnerLoopMessages[3] = {
    "Trimmed NURBS require that the number inner loop order and the number of inner loop knot be equal.",
    "Trimmed NURBS require that the number of inner loop order and the number of inner loop control points be equal.",
    "Trimmed NURBS require that the number of inner loop order and the number of inner loop weights be equal.",
};

// The curves of one loop, curve j from element j of each array.
std::vector<BoundaryCurve> Loop_curves(const loop_arrays_type& a, std::deque<curve_storage_type>* storage) {
  // Sized once before filling, so the address of each curve stays put while PopulateBoundaryCurve
  // writes to it.
  std::vector<BoundaryCurve> curves(size_t(Array_count(a.orders, 0)));
  for (size_t j = 0; j < curves.size(); j++) {
    int64_t e = int64_t(j);
    PopulateBoundaryCurve(Integer_element(a.orders, e), Handle_element(a.knots, e), Handle_element(a.points, e),
                          Handle_element(a.weights, e), &curves[j], storage);
  }
  return curves;
}

// Element i of each inner loop array: the arrays of inner loop i.
loop_arrays_type Inner_loop(const loop_arrays_type& inner, int64_t i) {
  return {Handle_element(inner.orders, i), Handle_element(inner.knots, i), Handle_element(inner.points, i),
          Handle_element(inner.weights, i)};
}

}  // namespace

void Exec_trimmed_NURBS_mesh() {
  Require_kit_entry(reinterpret_cast<const void*>(trimmed_nurbs.tesselate_trimmed_nurbs));
  long c = 1;
  int32_t order_u = Get_integer_param(&c), order_v = Get_integer_param(&c);
  int32_t knots_u = Get_handle_param(&c), knots_v = Get_handle_param(&c);
  int32_t points = Get_handle_param(&c), weights = Get_handle_param(&c);
  // A braced list is evaluated left to right, so the four handles land in orders, knots, points
  // and weights in parameter order.
  loop_arrays_type outer{Get_handle_param(&c), Get_handle_param(&c), Get_handle_param(&c), Get_handle_param(&c)};
  loop_arrays_type inner{Get_handle_param(&c), Get_handle_param(&c), Get_handle_param(&c), Get_handle_param(&c)};
  int32_t digits = Get_integer_param(&c);
  double tolerance1 = Get_scalar_param(&c), tolerance2 = Get_scalar_param(&c), tolerance3 = Get_scalar_param(&c);
  bool ignore_texture = Get_boolean_param(&c), ignore_normals = Get_boolean_param(&c);
  bool smooth = Get_boolean_param(&c), mend = Get_boolean_param(&c), closed = Get_boolean_param(&c);
  bool flip = Get_boolean_param(&c);
  int32_t mapping = Get_integer_param(&c);
  vector_type start = Get_vector_param(&c), end = Get_vector_param(&c);
  int32_t ku = Array_count(knots_u, 0), kv = Array_count(knots_v, 0), n = Array_count(points, 0);
  if (digits < 1) Runtime_error("NURBS require significant digits be at least 1.");
  if (order_u < 2) Runtime_error("Trimmed NURBS require orderU be greater than or equal to 2.");
  if (order_v < 2) Runtime_error("Trimmed NURBS require orderV be greater than or equal to 2.");
  if (!Net_matches(order_u, order_v, ku, kv, n)) {
    Runtime_error(
        "Trimmed NURBS have invalid number of control points: (# knotU - orderU) * (# knotV - orderV) = # control "
        "points.");
  }
  if (Array_count(weights, 0) != n) {
    Runtime_error("Trimmed NURBS requires that number of weights equal number of control points.");
  }
  Check_loop_arrays(outer, kOuterLoopMessages);
  Check_loop_arrays(inner, kInnerLoopMessages);

  std::vector<double> us = Doubles(knots_u), vs = Doubles(knots_v), xyz = Points(points);
  std::vector<double> ws = Weights(weights, n);
  std::deque<curve_storage_type> storage;
  std::vector<BoundaryCurve> outer_curves = Loop_curves(outer, &storage);
  std::vector<std::vector<BoundaryCurve>> inner_curves(size_t(Array_count(inner.orders, 0)));
  std::vector<TrimLoop> loops(inner_curves.size());
  for (size_t i = 0; i < loops.size(); i++) {
    inner_curves[i] = Loop_curves(Inner_loop(inner, int64_t(i)), &storage);
    // The loop record borrows the curve vector's buffer, so inner_curves must stay unchanged until
    // the tessellation returns. An inner loop of 4 curves gives a count of 4 and a pointer to the
    // first.
    loops[i] = {int32_t(inner_curves[i].size()), inner_curves[i].data()};
  }
  // The record copies no arrays: it points into the vectors above, which all live until the
  // function ends.
  TrimmedNURBS surface{order_u, order_v, ku, kv, us.data(), vs.data(), n, xyz.data(), ws.data(),
                       int32_t(outer_curves.size()), outer_curves.data(), int32_t(loops.size()), loops.data()};

  CMesh cmesh(kTrimmedDigits, false, false, true, true);
  trimmed_triangle_sink_type sink{&cmesh, flip};
  int32_t error = 0;
  // Triangles reach cmesh through AddTriangle during this call. The mapping follows once they are
  // all in, and cooking comes last because Copy_cooked_mesh reads the cooked points, edges and
  // triangles.
  trimmed_nurbs.tesselate_trimmed_nurbs(AddTriangle, &surface, &error, tolerance1, tolerance2, tolerance3, &sink);
  cmesh.ApplyMapping(mapping, start.x, start.y, start.z, end.x, end.y, end.z);
  cmesh.CookMesh();
  mesh_owner_type owner;
  Copy_cooked_mesh(cmesh, ignore_texture, ignore_normals, owner.mesh);
  Hand_mesh_to_scene(&owner, smooth, mend, closed);
}

void Exec_new_NURBS_curve() {
  Require_kit_entry(reinterpret_cast<const void*>(trimmed_nurbs.create_nurbs_curve));
  long c = 1;
  int32_t object = Get_memref_param(&c), order = Get_integer_param(&c);
  int32_t knots = Get_handle_param(&c), points = Get_handle_param(&c), weights = Get_handle_param(&c);
  int32_t k = Array_count(knots, 0), n = Array_count(points, 0), w = Array_count(weights, 0);
  if (order < 2) Runtime_error("NURBS curve requires order be greater than or equal to 2.");
  // A curve of order 4 with 9 knots needs 5 control points, and the next check then asks for 5
  // weights.
  if (int64_t(n) != int64_t(k) - order) Runtime_error("NURBS curve has invalid number of control points: (#knots - order)");
  if (w != n) Runtime_error("NURBS curve has invalid number of weights: (#knots - order)");
  std::vector<double> ks = Doubles(knots), xyz = Points(points), ws = Doubles(weights);
  BoundaryCurve curve{order, n, xyz.data(), ws.data(), k, ks.data()};
  void* handle = nullptr;
  // A false result and a null handle both count as failure, and the object still has its previous
  // curve at this point.
  if (!trimmed_nurbs.create_nurbs_curve(&curve, &handle) || !handle) Runtime_error("Failed to create NURBS curve.");
  std::unique_ptr<void, void (*)(void*)> owned(handle, Destroy_curve);  // until the object holds it
  Release_previous_curve(object);
  Set_native_object(object, handle, &nurbs_curve_class);
  // Gives up ownership without destroying; otherwise the curve just stored in the object would be
  // destroyed on return.
  owned.release();
}

void Exec_evaluate_NURBS_curve() {
  Require_kit_entry(reinterpret_cast<const void*>(trimmed_nurbs.evaluate_nurbs_curve));
  long c = 1;
  int32_t object = Get_memref_param(&c);
  double t = Get_scalar_param(&c);
  void* handle = Get_native_object(object, &nurbs_curve_class);
  Vector point{0.0, 0.0, 0.0};
  // The point is reset on failure because the call may already have written to it, so the applet
  // then gets a zero vector and no error.
  if (!trimmed_nurbs.evaluate_nurbs_curve(&handle, t, &point)) point = {0.0, 0.0, 0.0};
  Push_vector_operand({float(point.x), float(point.y), float(point.z)});
}

void Exec_free_NURBS_curve() {
  Require_kit_entry(reinterpret_cast<const void*>(trimmed_nurbs.destroy_nurbs_curve));
  long c = 1;
  // The handle is taken out of the object before the curve is destroyed, so the object is not left
  // referring to a dead curve.
  void* handle = Release_native_object(Get_memref_param(&c), &nurbs_curve_class);
  trimmed_nurbs.destroy_nurbs_curve(&handle);
}
