// The collision natives over shapes placed by rotated, unevenly scaled and nested model frames, checked
// against the surfaces themselves solved in double precision: a ray hits or misses each primitive kind as
// its surface does, at the point where the caller's ray meets it and with the world normal turned against
// the ray; touching shapes meet on the traced surface; the nearest vertices are where the frames put them.
// Rays near a silhouette or a rim, where float rounding may decide either way, are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "collision_query_support.h"
#include "interpreter/native_names.h"
#include "interpreter/native_binding.h"

namespace {

using namespace collisiontest;

constexpr int32_t kBlock = 59, kPolygon = 57, kMesh = 62;

struct dvec {
  double x = 0, y = 0, z = 0;
};
dvec operator+(dvec a, dvec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
dvec operator-(dvec a, dvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
dvec operator*(dvec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
dvec Cross(dvec a, dvec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(dvec a) { return std::sqrt(Dot(a, a)); }
dvec Unit(dvec a) { return a * (1 / Length(a)); }
dvec D(vector_type v) { return {v.x, v.y, v.z}; }

// An affine frame as the applet's model globals give it: origin and the images of the three unit axes.
struct frame_type {
  vector_type origin, x, y, z;
};
const frame_type kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A rotation by degrees about an axis, then the axes scaled, then a move.
frame_type Frame(vector_type axis, float degrees, vector_type scale, vector_type origin) {
  const dvec k = Unit(D(axis));
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  auto turn = [&](dvec v) { return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c)); };
  auto f = [](dvec v, float m) { return vector_type{float(v.x * m), float(v.y * m), float(v.z * m)}; };
  return {origin, f(turn({1, 0, 0}), scale.x), f(turn({0, 1, 0}), scale.y), f(turn({0, 0, 1}), scale.z)};
}

// The composite map of a chain of frames, outermost first, in double; its linear part's inverse.
struct affine_type {
  dvec origin, col[3];
  dvec Point(dvec p) const { return origin + Vector(p); }
  dvec Vector(dvec v) const { return col[0] * v.x + col[1] * v.y + col[2] * v.z; }
  // Rows of the inverse linear part.
  dvec inv[3];
  dvec Inverse_vector(dvec v) const { return {Dot(inv[0], v), Dot(inv[1], v), Dot(inv[2], v)}; }
  dvec Inverse_point(dvec p) const { return Inverse_vector(p - origin); }
  // A normal of the model space taken into world space: the inverse transpose.
  dvec Normal(dvec n) const { return inv[0] * n.x + inv[1] * n.y + inv[2] * n.z; }
  void Invert() {
    const double det = Dot(col[0], Cross(col[1], col[2]));
    inv[0] = Cross(col[1], col[2]) * (1 / det);
    inv[1] = Cross(col[2], col[0]) * (1 / det);
    inv[2] = Cross(col[0], col[1]) * (1 / det);
  }
};

affine_type Compose(const std::vector<frame_type>& chain) {
  affine_type m{{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}};
  for (const frame_type& f : chain) {
    affine_type next = m;
    next.origin = m.Point(D(f.origin));
    next.col[0] = m.Vector(D(f.x));
    next.col[1] = m.Vector(D(f.y));
    next.col[2] = m.Vector(D(f.z));
    m = next;
  }
  m.Invert();
  return m;
}

// A surface in the model space of its primitive: a function whose sign changes across it, grown by delta,
// and whether a point on it lies inside its rims, widened by delta.
struct surface_type_d {
  std::function<double(dvec, double)> level;
  std::function<bool(dvec, double)> inside;
};

dvec Other_axis(dvec n) { return std::fabs(n.x) < 0.9 ? Unit(Cross(n, {1, 0, 0})) : Unit(Cross(n, {0, 1, 0})); }

surface_type_d Sphere_d(dvec c, double r) {
  return {[=](dvec p, double d) { return Length(p - c) - r - d; }, [](dvec, double) { return true; }};
}
// Open surfaces of revolution from e1 to e2 with the radius going from r1 to r2.
surface_type_d Tapered_d(dvec e1, dvec e2, double r1, double r2) {
  const dvec a = e2 - e1;
  auto along = [=](dvec p) { return Dot(p - e1, a) / Dot(a, a); };
  return {[=](dvec p, double d) {
            const double s = along(p);
            return Length(p - e1 - a * s) - (r1 + (r2 - r1) * s) - d;
          },
          [=](dvec p, double d) {
            const double s = along(p), m = d / Length(a);
            return s >= -m && s <= 1 + m;
          }};
}
surface_type_d Torus_d(dvec c, dvec n, double inner, double outer) {
  const dvec k = Unit(n);
  const double big = (inner + outer) / 2, tube = (outer - inner) / 2;
  return {[=](dvec p, double d) {
            const dvec q = p - c;
            const double z = Dot(q, k), rho = Length(q - k * z);
            return std::sqrt((rho - big) * (rho - big) + z * z) - tube - d;
          },
          [](dvec, double) { return true; }};
}
surface_type_d Block_d(dvec corner, dvec e1, dvec e2, dvec e3) {
  affine_type box{corner, {e1, e2, e3}, {}};
  box.Invert();
  auto norm = [=](dvec p) {
    const dvec u = box.Inverse_point(p);
    return std::fmax(std::fabs(2 * u.x - 1), std::fmax(std::fabs(2 * u.y - 1), std::fabs(2 * u.z - 1)));
  };
  return {[=](dvec p, double d) { return norm(p) - 1 - d; }, [](dvec, double) { return true; }};
}
surface_type_d Disk_d(dvec c, dvec n, double r) {
  const dvec k = Unit(n);
  return {[=](dvec p, double) { return Dot(p - c, k); },
          [=](dvec p, double d) {
            const dvec q = p - c;
            return Length(q - k * Dot(q, k)) <= r + d;
          }};
}
surface_type_d Triangle_d(dvec v1, dvec v2, dvec v3) {
  const dvec n = Unit(Cross(v2 - v1, v3 - v1));
  return {[=](dvec p, double) { return Dot(p - v1, n); },
          [=](dvec p, double d) {
            for (auto [a, b] : {std::pair{v1, v2}, std::pair{v2, v3}, std::pair{v3, v1}}) {
              const dvec edge = Unit(b - a);
              if (Dot(Cross(edge, p - a), n) < -d) return false;
            }
            return true;
          }};
}

dvec Gradient(const surface_type_d& s, dvec p) {
  constexpr double h = 1e-6;
  return {(s.level(p + dvec{h, 0, 0}, 0) - s.level(p - dvec{h, 0, 0}, 0)) / (2 * h),
          (s.level(p + dvec{0, h, 0}, 0) - s.level(p - dvec{0, h, 0}, 0)) / (2 * h),
          (s.level(p + dvec{0, 0, h}, 0) - s.level(p - dvec{0, 0, h}, 0)) / (2 * h)};
}

// A flat polygon given by its outline (not closed): inside by crossings in its plane, widened or narrowed by
// the distance to its nearest edge.
surface_type_d Polygon_d(std::vector<dvec> outline) {
  dvec n{0, 0, 0};
  for (size_t i = 0; i < outline.size(); i++) n = n + Cross(outline[i], outline[(i + 1) % outline.size()]);
  n = Unit(n);
  const dvec u = Other_axis(n), v = Cross(n, u), o = outline[0];
  return {[=](dvec p, double) { return Dot(p - o, n); },
          [=](dvec p, double d) {
            const double px = Dot(p - o, u), py = Dot(p - o, v);
            bool in = false;
            double edge = 1e300;
            for (size_t i = 0; i < outline.size(); i++) {
              const dvec a = outline[i] - o, b = outline[(i + 1) % outline.size()] - o;
              const double ax = Dot(a, u), ay = Dot(a, v), bx = Dot(b, u), by = Dot(b, v);
              if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) in = !in;
              const double ex = bx - ax, ey = by - ay;
              const double f = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
              edge = std::fmin(edge, std::hypot(px - ax - f * ex, py - ay - f * ey));
            }
            return d >= 0 ? in || edge <= d : in && edge > -d;
          }};
}

// A closed tetrahedron: the largest of its faces' outward plane distances.
surface_type_d Tetrahedron_d(std::vector<dvec> v) {
  const dvec centre = (v[0] + v[1] + v[2] + v[3]) * 0.25;
  std::vector<std::pair<dvec, dvec>> planes;
  for (int skip = 0; skip < 4; skip++) {
    std::vector<dvec> f;
    for (int i = 0; i < 4; i++) {
      if (i != skip) f.push_back(v[size_t(i)]);
    }
    dvec n = Unit(Cross(f[1] - f[0], f[2] - f[0]));
    if (Dot(n, f[0] - centre) < 0) n = n * -1;
    planes.push_back({f[0], n});
  }
  return {[=](dvec p, double d) {
            double level = -1e300;
            for (const auto& [point, normal] : planes) level = std::fmax(level, Dot(p - point, normal));
            return level - d;
          },
          [](dvec, double) { return true; }};
}

// The first crossing of the surface along the model-space ray after t_min, or a negative value.
double First_crossing(const surface_type_d& s, dvec o, dvec d, double delta, double t_max) {
  constexpr int kSteps = 20000;
  const double t_min = 1e-4, step = (t_max - t_min) / kSteps;
  auto f = [&](double t) { return s.level(o + d * t, delta); };
  double t0 = t_min, f0 = f(t0);
  for (int i = 1; i <= kSteps; i++) {
    const double t1 = t_min + step * i, f1 = f(t1);
    if ((f0 < 0) != (f1 < 0)) {
      double lo = t0, hi = t1, flo = f0;
      for (int k = 0; k < 80; k++) {
        const double mid = (lo + hi) / 2, fm = f(mid);
        if ((fm < 0) == (flo < 0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      const double t = (lo + hi) / 2;
      if (s.inside(o + d * t, delta)) return t;
    }
    t0 = t1;
    f0 = f1;
  }
  return -1;
}

// The expected answer for a world ray; clear is false where a slightly grown or shrunk surface, or a ray
// nearly in the plane of a flat one, would answer otherwise.
struct expected_type {
  bool clear = false;
  bool hit = false;
  dvec point, normal;
  double t_near = 0, t_far = 0;  // where along the ray the grown and the shrunk surface are hit
};

expected_type Expect(const surface_type_d& s, const affine_type& m, dvec origin, dvec direction, double margin) {
  const dvec o = m.Inverse_point(origin), d = m.Inverse_vector(direction);
  constexpr double kTMax = 40;
  expected_type e;
  const double t = First_crossing(s, o, d, 0, kTMax);
  const double t_grown = First_crossing(s, o, d, margin, kTMax);
  const double t_shrunk = First_crossing(s, o, d, -margin, kTMax);
  e.hit = t >= 0;
  if ((t_grown >= 0) != e.hit || (t_shrunk >= 0) != e.hit) return e;
  e.t_near = std::fmin(t_grown, t_shrunk);
  e.t_far = std::fmax(t_grown, t_shrunk);
  if (!e.hit) {
    e.clear = true;
    return e;
  }
  const dvec p = o + d * t;
  e.point = origin + direction * t;
  e.normal = Unit(m.Normal(Gradient(s, p)));
  if (Dot(e.normal, direction) > 0) e.normal = e.normal * -1;
  // Grazing rays, and hits beside a crease (a box's edge), are left to rounding.
  if (std::fabs(Dot(e.normal, Unit(direction))) < 0.05) return e;
  const dvec local = Unit(Gradient(s, p)), tangent = Other_axis(local), across = Cross(local, tangent);
  for (dvec side : {tangent, across, tangent * -1, across * -1}) {
    if (Dot(Unit(Gradient(s, p + side * 2e-3)), local) < 0.999) return e;
  }
  e.clear = true;
  return e;
}

struct answer_type {
  bool hit = false;
  dvec point, normal;
};

std::vector<answer_type> Answers(const std::string& out) {
  std::vector<answer_type> answers;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string flag;
    answer_type a;
    words >> flag >> a.point.x >> a.point.y >> a.point.z >> a.normal.x >> a.normal.y >> a.normal.z;
    a.hit = flag == "TRUE";
    answers.push_back(a);
  }
  return answers;
}

// A small generator of its own, so that the rays are the same everywhere.
struct seeded_type {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0 / 16777216.0);
  }
  double Between(double a, double b) { return a + (b - a) * Next(); }
  dvec On_sphere() {
    for (;;) {
      const dvec v{Between(-1, 1), Between(-1, 1), Between(-1, 1)};
      const double l = Length(v);
      if (l > 0.1 && l <= 1) return v * (1 / l);
    }
  }
};

struct primitive_case_type {
  const char* what;
  int32_t row;
  std::vector<vector_type> vectors;
  std::vector<float> scalars;
  std::function<surface_type_d()> surface;
  vector_type centre;  // where the rays aim, in model space
  float size;          // how far around it they aim
};

struct chain_case_type {
  const char* what;
  std::vector<frame_type> chain;  // outermost first; each frame a shape nested in the one before
};

class RayCrossCheck : public CollisionQueryTest {
 protected:
  void SetUp() override {
    CollisionQueryTest::SetUp();
    Native_var(integer_decl, "trans", trans_data);
    x_axis_ = b.Var(vector_decl, "x_axis");
    y_axis_ = b.Var(vector_decl, "y_axis");
    z_axis_ = b.Var(vector_decl, "z_axis");
    origin_ = b.Var(vector_decl, "origin");
    natives_[kSphere] = sphere_;
    natives_[kTriangle] = triangle_;
    natives_[kCylinder] = Native_shape("cylinder", kCylinder, 2, 3);
    natives_[kCone] = Native_shape("cone", kCone, 2, 4);
    natives_[kDisk] = Native_shape("disk", kDisk, 2, 3);
    natives_[kTorus] = Native_shape("torus", kTorus, 2, 6);
    natives_[kBlock] = Native_shape("block", kBlock, 4, 0);
    natives_[kPolygon] = b.Begin_native_code(shape, "polygon", kPolygon);
    b.Param(array_decl);
    b.Param(array_decl);
    b.End_code();
    // "mesh": vertices, edges, faces, normals, texture points, then smooth, mend and closed.
    natives_[kMesh] = b.Begin_native_code(shape, "mesh", kMesh);
    for (int i = 0; i < 5; i++) b.Param(array_decl);
    for (int i = 0; i < 3; i++) b.Param(boolean_decl);
    b.End_code();
    // The tetrahedron's six edges, made once by the program.
    mesh_edges_ = b.Var(array_decl, "edges");
    std::vector<stmt_type*> fill{b.Dim(mesh_edges_, b.New_array(integer_array_dim, b.Bounds({{1, 6}, {1, 2}})))};
    const int32_t ends[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    for (int e = 0; e < 6; e++) {
      for (int k = 0; k < 2; k++) {
        fill.push_back(b.Assign(integer_assign, b.Element(integer_array_deref, b.Id(mesh_edges_), {b.Int(e + 1), b.Int(k + 1)}),
                                b.Int(ends[e][k])));
      }
    }
    for (stmt_type* stmt : fill) b.Main({stmt});
    facets_ = Native_var(integer_decl, "facets", kNativeModelKinds + facets_data);
    b.Main({b.Assign(x_axis_, V({1, 0, 0})), b.Assign(y_axis_, V({0, 1, 0})), b.Assign(z_axis_, V({0, 0, 1})),
            b.Assign(origin_, V({0, 0, 0}))});
  }

  // A picture drawn with the facet count given (0: curved shapes traced exactly), as the ray queries need.
  void Draw_picture(int32_t facet_count) {
    b.Main({b.Assign(facets_, b.Int(facet_count)), b.Call(picture_, {})});
  }

  // The primitives in a shape whose body takes the innermost frame, inside shapes that take the outer ones.
  decl_type* Placed(const primitive_case_type& p, const std::vector<frame_type>& chain) {
    return Placed(std::vector<primitive_case_type>{p}, chain);
  }
  decl_type* Placed(const std::vector<primitive_case_type>& primitives, const std::vector<frame_type>& chain) {
    decl_type* inner = nullptr;
    for (size_t level = chain.size(); level-- > 0;) {
      const frame_type& f = chain[level];
      decl_type* decl = b.Begin_code(shape, "placed");
      b.Body({b.Assign(origin_, V(f.origin)), b.Assign(x_axis_, V(f.x)), b.Assign(y_axis_, V(f.y)),
              b.Assign(z_axis_, V(f.z))});
      if (inner) {
        b.Body({b.Call(inner, {})});
      } else {
        for (const primitive_case_type& p : primitives) b.Body({Primitive_call(p)});
      }
      b.End_code();
      inner = decl;
    }
    return inner;
  }
  stmt_type* Primitive_call(const primitive_case_type& p) {
    if (p.row == kPolygon) {
      // The outline closed by its first vertex, and no texture points.
      expr_type* outline = b.Array_of(vector_array_expr, {V(p.vectors[0]), V(p.vectors[1]), V(p.vectors[2]),
                                                          V(p.vectors[3]), V(p.vectors[4]), V(p.vectors[5]),
                                                          V(p.vectors[0])});
      return b.Call(natives_[kPolygon], {outline, b.Nil(nil_array)});
    }
    if (p.row == kMesh) {
      // Four faces as signed edge numbers, each closed by 0.
      std::vector<expr_type*> faces;
      for (int32_t f : {1, 2, 3, 0, 1, 5, -4, 0, 2, 6, -5, 0, 3, 4, -6}) faces.push_back(b.Int(f));
      expr_type* vertices =
          b.Array_of(vector_array_expr, {V(p.vectors[0]), V(p.vectors[1]), V(p.vectors[2]), V(p.vectors[3])});
      expr_type* face_list = b.Array_of(integer_array_expr, {faces[0], faces[1], faces[2], faces[3], faces[4],
                                                             faces[5], faces[6], faces[7], faces[8], faces[9],
                                                             faces[10], faces[11], faces[12], faces[13], faces[14]});
      return b.Call(natives_[kMesh], {vertices, b.Id(mesh_edges_), face_list, b.Nil(nil_array), b.Nil(nil_array),
                                      b.Bool(false), b.Bool(false), b.Bool(true)});
    }
    std::vector<expr_type*> a;
    for (vector_type v : p.vectors) a.push_back(V(v));
    for (float s : p.scalars) a.push_back(b.Scalar(s));
    decl_type* native = natives_[p.row];
    switch (a.size()) {
      case 3: return b.Call(native, {a[0], a[1], a[2]});
      case 4: return b.Call(native, {a[0], a[1], a[2], a[3]});
      case 5: return b.Call(native, {a[0], a[1], a[2], a[3], a[4]});
      case 6: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5]});
      case 7: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
      default: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    }
  }

  decl_type* x_axis_ = nullptr;
  decl_type* y_axis_ = nullptr;
  decl_type* z_axis_ = nullptr;
  decl_type* origin_ = nullptr;
  decl_type* natives_[64] = {};
  decl_type* facets_ = nullptr;
  decl_type* mesh_edges_ = nullptr;
};

// An L in a tilted plane: the corners (0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2) of its own axes.
std::vector<vector_type> Polygon_outline() {
  const vector_type o{-1, -1, 0.1f}, u{1, 0, 0.3f}, v{0, 1, -0.2f};
  std::vector<vector_type> outline;
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}) outline.push_back(o + u * x + v * y);
  return outline;
}

const std::vector<primitive_case_type>& Primitives() {
  static const std::vector<primitive_case_type> cases = {
      {"sphere", kSphere, {{0.5f, -0.25f, 0.25f}}, {1.25f, 0, 360, -90, 90},
       [] { return Sphere_d({0.5, -0.25, 0.25}, 1.25); }, {0.5f, -0.25f, 0.25f}, 1.5f},
      {"cylinder", kCylinder, {{-1, 0, -0.5f}, {1, 0.5f, 1}}, {0.75f, 0, 360},
       [] { return Tapered_d({-1, 0, -0.5}, {1, 0.5, 1}, 0.75, 0.75); }, {0, 0.25f, 0.25f}, 1.5f},
      {"cone", kCone, {{0, -1, 0}, {0.5f, 1, 0.5f}}, {1, 0.4f, 0, 360},
       [] { return Tapered_d({0, -1, 0}, {0.5, 1, 0.5}, 1, 0.4); }, {0.25f, 0, 0.25f}, 1.5f},
      {"torus", kTorus, {{0, 0, 0.5f}, {0.3f, 0.2f, 1}}, {0.5f, 1.5f, 0, 360, 0, 360},
       [] { return Torus_d({0, 0, 0.5}, {0.3, 0.2, 1}, 0.5, 1.5); }, {0, 0, 0.5f}, 1.6f},
      {"block", kBlock, {{-1, -0.5f, -0.75f}, {2, 0, 0}, {0.25f, 1, 0}, {0, 0.25f, 1.5f}}, {},
       [] { return Block_d({-1, -0.5, -0.75}, {2, 0, 0}, {0.25, 1, 0}, {0, 0.25, 1.5}); }, {0.1f, 0.1f, 0.1f},
       1.5f},
      {"disk", kDisk, {{0.25f, 0, 0}, {0.2f, 1, 0.4f}}, {1.25f, 0, 360},
       [] { return Disk_d({0.25, 0, 0}, {0.2, 1, 0.4}, 1.25); }, {0.25f, 0, 0}, 1.5f},
      {"triangle", kTriangle, {{-1, -1, 0.25f}, {1.5f, -0.5f, -0.25f}, {0, 1.25f, 0.5f}}, {},
       [] { return Triangle_d({-1, -1, 0.25}, {1.5, -0.5, -0.25}, {0, 1.25, 0.5}); }, {0.2f, -0.1f, 0.2f}, 1.2f},
      {"L-shaped polygon", kPolygon, Polygon_outline(), {},
       [] {
         std::vector<dvec> outline;
         for (vector_type v : Polygon_outline()) outline.push_back(D(v));
         return Polygon_d(outline);
       },
       {-0.1f, -0.1f, 0.19f}, 1.2f},
      {"tetrahedral mesh", kMesh, {{-1, -1, -0.5f}, {1.5f, -0.75f, -0.25f}, {0, 1.25f, -0.5f}, {0.1f, 0, 1.5f}}, {},
       [] { return Tetrahedron_d({{-1, -1, -0.5}, {1.5, -0.75, -0.25}, {0, 1.25, -0.5}, {0.1, 0, 1.5}}); },
       {0.15f, -0.125f, 0.06f}, 1.2f},
  };
  return cases;
}

const std::vector<chain_case_type>& Chains() {
  static const std::vector<chain_case_type> chains = {
      {"unmoved", {kUnit}},
      {"turned and moved", {Frame({1, 1, 0}, 40, {1, 1, 1}, {1, -2, 0.5f})}},
      {"scaled unevenly", {Frame({0, 0.3f, 1}, 25, {2, 0.5f, 1.5f}, {-1, 0.5f, 2})}},
      {"nested: turned, then scaled unevenly, then turned",
       {Frame({0, 1, 0}, 30, {1, 1, 1}, {2, 0, -1}), Frame({0, 0, 1}, 0, {0.5f, 2, 1.25f}, {0, 1, 0}),
        Frame({1, 0, 0}, 50, {1, 1, 1}, {0.25f, 0, 0})}},
  };
  return chains;
}

struct asked_type {
  std::string what;
  dvec origin, direction;
  expected_type expected;
  surface_type_d surface;
  affine_type frame;
};

// How near an answer must come: the surface grown and shrunk by margin must agree on hit or miss and the hit
// lie between theirs, within point (times 1 + its distance from the world origin) of the surface's own, with
// a normal within cos of its and within beside_cos of the surface's normal beside the point found.
struct tolerance_type {
  double margin, point, cos, beside_cos;
};

class RayCrossCheckRuns : public RayCrossCheck {
 protected:
  // Asks seeded rays of each primitive under each chain of frames, then checks the answers.
  void Check_rays(const std::vector<primitive_case_type>& primitives, int32_t facet_count, tolerance_type tolerance) {
    Draw_picture(facet_count);
    seeded_type random{20261216u};
    std::vector<asked_type> asked;
    for (const primitive_case_type& p : primitives) {
      for (const chain_case_type& c : Chains()) {
        decl_type* shape = Placed(p, c.chain);
        const affine_type m = Compose(c.chain);
        const surface_type_d s = p.surface();
        const dvec centre = m.Point(D(p.centre));
        const double reach = p.size * Length(m.Vector({1, 1, 1})) / std::sqrt(3.0);
        for (int ray = 0; ray < 16; ray++) {
          asked_type a;
          a.what = std::string(p.what) + ", " + c.what + ", ray " + std::to_string(ray);
          // Most rays from outside at a target near the shape; every fourth from near the shape's centre.
          const dvec target = centre + random.On_sphere() * (reach * random.Between(0, 1.1));
          const bool from_centre = ray % 4 == 3;
          const dvec origin = from_centre ? centre + random.On_sphere() * (0.05 * reach)
                                          : centre + random.On_sphere() * (reach * random.Between(2.5, 4));
          dvec direction = (target - origin) * random.Between(0.3, 2.5);
          if (from_centre) direction = random.On_sphere() * random.Between(0.3, 2.5);
          const vector_type o{float(origin.x), float(origin.y), float(origin.z)};
          const vector_type d{float(direction.x), float(direction.y), float(direction.z)};
          a.origin = D(o);
          a.direction = D(d);
          a.expected = Expect(s, m, a.origin, a.direction, tolerance.margin);
          a.surface = s;
          a.frame = m;
          if (!a.expected.clear) continue;
          Ray_hits(o, d, shape);
          asked.push_back(a);
        }
      }
    }
    const std::vector<answer_type> answers = Answers(Output());
    ASSERT_EQ(answers.size(), asked.size());
    int hits = 0;
    for (size_t i = 0; i < asked.size(); i++) {
      const asked_type& a = asked[i];
      const answer_type& got = answers[i];
      SCOPED_TRACE(a.what);
      ASSERT_EQ(got.hit, a.expected.hit);
      if (!got.hit) {
        EXPECT_LT(Length(got.point - a.origin), 1e-3) << "a miss hands back the origin";
        EXPECT_LT(Length(got.normal - a.direction), 1e-3) << "and the direction";
        continue;
      }
      hits++;
      const dvec e = a.expected.point, n = a.expected.normal;
      // Any surface between the grown and the shrunk one is met between their hits, on the ray.
      const double t = Dot(got.point - a.origin, a.direction) / Dot(a.direction, a.direction);
      const double slack = 1e-3 * (1 + Length(e)) / Length(a.direction);
      EXPECT_LT(Length(a.origin + a.direction * t - got.point), 1e-3 * (1 + Length(e))) << "on the ray";
      EXPECT_GE(t, a.expected.t_near - slack);
      EXPECT_LE(t, a.expected.t_far + slack);
      EXPECT_LT(Length(got.point - e), tolerance.point * (1 + Length(e)))
          << "expected " << e.x << " " << e.y << " " << e.z;
      EXPECT_GT(Dot(Unit(got.normal), n), tolerance.cos) << "expected normal " << n.x << " " << n.y << " " << n.z;
      // Where facets stand in for the surface, the surface's normal beside the point found.
      const dvec beside = Unit(a.frame.Normal(Gradient(a.surface, a.frame.Inverse_point(got.point))));
      EXPECT_GT(std::fabs(Dot(Unit(got.normal), beside)), tolerance.beside_cos);
      EXPECT_LT(Dot(got.normal, a.direction), 0) << "the normal faces against the ray";
    }
    EXPECT_GT(hits, int(asked.size()) / 4) << "the rays must hit often enough to check something";
    EXPECT_GT(int(asked.size()) - hits, int(asked.size()) / 8);
  }
};

// Traced exactly (no facets): every hit, point and normal as the surface itself gives them.
TEST_F(RayCrossCheckRuns, RaysHitOrMissEachPrimitiveAsItsSurfaceDoes) {
  Check_rays(Primitives(), 0, {2e-3, 1e-3, 0.999, 0.999});
}

// The curved kinds traced from their facets: near the surface, in world units, under every frame.
TEST_F(RayCrossCheckRuns, RaysThroughFacetsStayNearTheSurface) {
  std::vector<primitive_case_type> curved;
  for (const primitive_case_type& p : Primitives()) {
    if (p.row == kSphere || p.row == kCylinder || p.row == kCone || p.row == kTorus) curved.push_back(p);
  }
  Check_rays(curved, 8, {0.15, 1e30, -1, 0.85});
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Rays that start inside a closed shape leave it facing back inside; rays in a flat shape's plane, in the
// plane of a cube's face or along its edge (whose points do not count), without length or with non-finite
// parts find nothing.
TEST_F(RayCrossCheck, RaysFromInsideInAPlaneOrWithoutLengthAnswerAsTheSurfaceDoes) {
  const primitive_case_type& ball = Primitives()[0];
  const primitive_case_type& box = Primitives()[4];
  const primitive_case_type& disk = Primitives()[5];
  const std::vector<frame_type> scaled{Frame({0, 0.3f, 1}, 25, {2, 0.5f, 1.5f}, {-1, 0.5f, 2})};
  decl_type* round = Placed(ball, {kUnit});
  decl_type* squashed = Placed(ball, scaled);
  decl_type* brick = Placed(box, scaled);
  decl_type* flat = Placed(disk, {kUnit});
  primitive_case_type cube = box;
  cube.vectors = {{-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  decl_type* unit_cube = Placed(cube, {kUnit});
  const affine_type m = Compose(scaled);
  const vector_type ball_centre{0.5f, -0.25f, 0.25f};
  auto world = [&](vector_type p) {
    const dvec w = m.Point(D(p));
    return vector_type{float(w.x), float(w.y), float(w.z)};
  };
  struct ray_case_type {
    const char* what;
    decl_type* shape;
    vector_type origin, direction;
    bool hit;
  };
  const ray_case_type cases[] = {
      {"from the ball's centre", round, ball_centre, {0, 0, 2}, true},
      {"from the squashed ball's centre", squashed, world(ball_centre), {0.3f, -1, 0.2f}, true},
      {"from inside the brick", brick, world({0.1f, 0.1f, 0.1f}), {1, 0.5f, -0.25f}, true},
      {"in the disk's plane", flat, {5.25f, -1, 0}, {-1, 0.2f, 0}, false},
      {"in the plane of a cube's face", unit_cube, {-5, 0.5f, 1}, {1, 0, 0}, false},
      {"along a cube's edge", unit_cube, {-5, 1, 1}, {1, 0, 0}, false},
      {"without length, aimed nowhere", round, {0, 0, 5}, {0, 0, 0}, false},
      {"without length, inside", round, ball_centre, {0, 0, 0}, false},
      {"direction NaN", round, {0, 0, 5}, {kNaN, 0, -1}, false},
      {"origin infinite", round, {0, 0, kInf}, {0, 0, -1}, false},
  };
  Draw_picture(0);
  for (const ray_case_type& c : cases) Ray_hits(c.origin, c.direction, c.shape);
  const std::vector<answer_type> answers = Answers(Output());
  ASSERT_EQ(answers.size(), std::size(cases));
  const surface_type_d ball_surface = ball.surface(), box_surface = box.surface();
  for (size_t i = 0; i < answers.size(); i++) {
    const ray_case_type& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(answers[i].hit, c.hit);
    if (!c.hit || !answers[i].hit) continue;
    const expected_type e =
        Expect(c.shape == brick ? box_surface : ball_surface, c.shape == round ? Compose({kUnit}) : m,
               D(c.origin), D(c.direction), 0);
    ASSERT_TRUE(e.hit);
    EXPECT_LT(Length(answers[i].point - e.point), 1e-3 * (1 + Length(e.point)));
    EXPECT_GT(Dot(Unit(answers[i].normal), e.normal), 0.999) << "the inside of the surface, facing the origin";
    EXPECT_LT(Dot(answers[i].normal, D(c.direction)), 0);
  }
}

// Shapes touching under uneven scales: the crossing lies on the exactly traced brick's surface, with the
// brick's world normal there, whichever shape comes first.
TEST_F(RayCrossCheck, TouchingShapesMeetOnTheTracedSurfaceWithItsWorldNormal) {
  const primitive_case_type& ball = Primitives()[0];
  const primitive_case_type& box = Primitives()[4];
  std::vector<vector_type> ball_centres;
  for (const chain_case_type& c : Chains()) {
    const affine_type m = Compose(c.chain);
    decl_type* brick = Placed(box, c.chain);
    // The ball's centre on the brick's face u = 1, so that its edges cross the brick.
    const dvec face_centre = m.Point(D(box.vectors[0]) + D(box.vectors[1]) + D(box.vectors[2]) * 0.5 +
                                     D(box.vectors[3]) * 0.5);
    const vector_type at{float(face_centre.x), float(face_centre.y), float(face_centre.z)};
    frame_type moved = kUnit;
    moved.origin = at - ball.vectors[0];
    decl_type* round = Placed(ball, {moved});
    Shape_hits(round, brick);
    Shape_hits(brick, round);
    ball_centres.push_back(at);
  }
  const std::vector<answer_type> answers = Answers(Output());
  ASSERT_EQ(answers.size(), 2 * Chains().size());
  const surface_type_d surface = box.surface();
  for (size_t i = 0; i < answers.size(); i++) {
    SCOPED_TRACE(std::string(Chains()[i / 2].what) + (i % 2 == 0 ? ", ball first" : ", brick first"));
    ASSERT_TRUE(answers[i].hit);
    if (i % 2 == 0) {
      const affine_type m = Compose(Chains()[i / 2].chain);
      const dvec local = m.Inverse_point(answers[i].point);
      EXPECT_LT(std::fabs(surface.level(local, 0)), 1e-3) << "on the brick's surface";
      const dvec normal = Unit(m.Normal(Gradient(surface, local)));
      EXPECT_GT(std::fabs(Dot(Unit(answers[i].normal), normal)), 0.999) << "the brick's world normal there";
    } else {
      const double off = Length(answers[i].point - D(ball_centres[i / 2])) - ball.scalars[0];
      EXPECT_LT(std::fabs(off), 0.1) << "on the ball's facets";
    }
  }
}

// The vertex queries see a brick's corners where the nested, unevenly scaled frames put them.
TEST_F(RayCrossCheck, TheNearestCornerOfAPlacedBrickIsFoundInWorldCoordinates) {
  const primitive_case_type& box = Primitives()[4];
  seeded_type random{7u};
  std::vector<dvec> expected;
  for (const chain_case_type& c : Chains()) {
    decl_type* brick = Placed(box, c.chain);
    const affine_type m = Compose(c.chain);
    std::vector<dvec> corners;
    for (int i = 0; i < 8; i++) {
      corners.push_back(m.Point(D(box.vectors[0]) + D(box.vectors[1]) * (i & 1) + D(box.vectors[2]) * ((i >> 1) & 1) +
                                D(box.vectors[3]) * ((i >> 2) & 1)));
    }
    auto nearest = [&](std::function<double(dvec)> distance) {
      dvec best = corners[0];
      for (dvec corner : corners) {
        if (distance(corner) < distance(best)) best = corner;
      }
      return best;
    };
    for (int k = 0; k < 3; k++) {
      const dvec point = m.Point(D(box.centre)) + random.On_sphere() * 6;
      const dvec normal = random.On_sphere() * random.Between(0.5, 3);
      const vector_type p{float(point.x), float(point.y), float(point.z)};
      const vector_type n{float(normal.x), float(normal.y), float(normal.z)};
      b.Main({Closest_to_point(p, brick), b.Write_line(), Closest_to_plane(p, n, brick), b.Write_line()});
      expected.push_back(nearest([&](dvec q) { return Length(q - D(p)); }));
      expected.push_back(nearest([&](dvec q) { return std::fabs(Dot(q - D(p), D(n))); }));
    }
  }
  std::istringstream out(Output());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE(i);
    dvec got;
    ASSERT_TRUE(out >> got.x >> got.y >> got.z);
    EXPECT_LT(Length(got - expected[i]), 1e-3) << expected[i].x << " " << expected[i].y << " " << expected[i].z;
  }
}

// A crowd of spheres and bricks in one nested, unevenly scaled shape, enough to be walked through an octree:
// each ray reports the nearest of their surfaces.
TEST_F(RayCrossCheck, ARayThroughACrowdReportsTheNearestSurface) {
  seeded_type random{99u};
  std::vector<primitive_case_type> crowd;
  std::vector<surface_type_d> surfaces;
  std::vector<std::pair<dvec, double>> balls;  // a ball around each member, in model space
  for (int i = 0; i < 24; i++) {
    const vector_type at{float(random.Between(-3, 3)), float(random.Between(-3, 3)), float(random.Between(-3, 3))};
    const float size = float(random.Between(0.3, 0.8));
    primitive_case_type p{};
    p.what = "crowd member";
    if (i % 3 == 2) {
      p.row = kBlock;
      p.vectors = {at, {size, 0, 0}, {0, size * 1.5f, 0}, {size * 0.3f, 0, size}};
      surfaces.push_back(Block_d(D(at), {size, 0, 0}, {0, size * 1.5, 0}, {size * 0.3, 0, size}));
      balls.push_back({D(at), 3.0 * size});
    } else {
      p.row = kSphere;
      p.vectors = {at};
      p.scalars = {size, 0, 360, -90, 90};
      surfaces.push_back(Sphere_d(D(at), size));
      balls.push_back({D(at), size * 1.1});
    }
    crowd.push_back(p);
  }
  const std::vector<frame_type>& chain = Chains()[3].chain;
  decl_type* shape = Placed(crowd, chain);
  const affine_type m = Compose(chain);
  Draw_picture(0);
  std::vector<asked_type> asked;
  for (int ray = 0; ray < 60; ray++) {
    const dvec target = m.Point({random.Between(-3, 3), random.Between(-3, 3), random.Between(-3, 3)});
    const dvec origin = ray % 5 == 4 ? m.Point({random.Between(-3, 3), random.Between(-3, 3), random.Between(-3, 3)})
                                     : m.Point(D({0, 0, 0})) + random.On_sphere() * 15;
    const dvec direction = ray % 5 == 4 ? random.On_sphere() : (target - origin) * 0.1;
    asked_type a;
    a.what = "ray " + std::to_string(ray);
    a.origin = D({float(origin.x), float(origin.y), float(origin.z)});
    a.direction = D({float(direction.x), float(direction.y), float(direction.z)});
    // The nearest of the clear answers, when every member answers clearly and no two hits come close.
    a.expected.clear = true;
    std::vector<double> ts;
    const dvec o = m.Inverse_point(a.origin), d = m.Inverse_vector(a.direction);
    for (size_t k = 0; k < surfaces.size(); k++) {
      // A member whose ball the ray passes by is missed clearly.
      const dvec to = balls[k].first - o;
      const double along = std::fmax(0.0, Dot(to, d) / Dot(d, d));
      if (Length(to - d * along) > balls[k].second) continue;
      const expected_type e = Expect(surfaces[k], m, a.origin, a.direction, 2e-3);
      if (!e.clear) a.expected.clear = false;
      if (!e.hit) continue;
      const double t = Dot(e.point - a.origin, a.direction) / Dot(a.direction, a.direction);
      ts.push_back(t);
      if (!a.expected.hit || t < Dot(a.expected.point - a.origin, a.direction) / Dot(a.direction, a.direction)) {
        a.expected.hit = true;
        a.expected.point = e.point;
        a.expected.normal = e.normal;
      }
    }
    std::sort(ts.begin(), ts.end());
    if (ts.size() > 1 && (ts[1] - ts[0]) * Length(a.direction) < 1e-2) a.expected.clear = false;
    if (!a.expected.clear) continue;
    Ray_hits({float(a.origin.x), float(a.origin.y), float(a.origin.z)},
             {float(a.direction.x), float(a.direction.y), float(a.direction.z)}, shape);
    asked.push_back(a);
  }
  const std::vector<answer_type> answers = Answers(Output());
  ASSERT_EQ(answers.size(), asked.size());
  int hits = 0;
  for (size_t i = 0; i < asked.size(); i++) {
    const asked_type& a = asked[i];
    SCOPED_TRACE(a.what);
    ASSERT_EQ(answers[i].hit, a.expected.hit);
    if (!a.expected.hit) continue;
    hits++;
    const dvec e = a.expected.point;
    EXPECT_LT(Length(answers[i].point - e), 1e-3 * (1 + Length(e))) << e.x << " " << e.y << " " << e.z;
    EXPECT_GT(Dot(Unit(answers[i].normal), a.expected.normal), 0.999);
  }
  EXPECT_GT(hits, int(asked.size()) / 3);
}

// A clipping plane in a shape cuts what the rays see: through the removed half a ray meets the inside of
// the half kept.
TEST_F(RayCrossCheck, RaysSeeWhatAClippingPlaneInTheShapeLeaves) {
  decl_type* clip = Native_shape("clipping_plane", 67, 2, 0);
  decl_type* halved = b.Begin_code(shape, "halved");
  b.Body({b.Call(sphere_, {V({0, 0, 0}), b.Scalar(1), b.Scalar(0), b.Scalar(360), b.Scalar(-90), b.Scalar(90)}),
          b.Call(clip, {V({0, 0, 0}), V({0, 0, 1})})});
  b.End_code();
  Draw_picture(0);
  Ray_hits({0, 0, 5}, {0, 0, -1}, halved);
  Ray_hits({0, 0, -5}, {0, 0, 1}, halved);
  Ray_hits({0.6f, 0, 5}, {0, 0, -1}, halved);
  const std::vector<answer_type> answers = Answers(Output());
  ASSERT_EQ(answers.size(), 3u);
  const dvec points[] = {{0, 0, -1}, {0, 0, -1}, {0.6, 0, -0.8}};
  const dvec normals[] = {{0, 0, 1}, {0, 0, -1}, {-0.6, 0, 0.8}};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(answers[i].hit);
    EXPECT_LT(Length(answers[i].point - points[i]), 1e-3);
    EXPECT_GT(Dot(Unit(answers[i].normal), normals[i]), 0.999);
  }
}

}  // namespace
