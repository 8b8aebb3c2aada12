// The convex-solid natives against an independent reference computed here in double precision: exact
// distances between solids and from spheres to solids (boxes, slanted boxes with parallelogram faces and
// tetrahedra), overlap by separating axes, and solids and spheres swept in a straight line whose time of
// impact is known, on hand-built and on random solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_shape_support.h"

namespace {

constexpr int32_t kCpClosestCp = 250, kCpClosestSphere = 251, kSpherePassesSphere = 253, kCpPassesCp = 255,
                  kCpSphereOverlap = 256, kCpCpOverlap = 258;

// A point or direction in double precision.
struct dvec {
  double x = 0, y = 0, z = 0;
  dvec operator+(dvec o) const { return {x + o.x, y + o.y, z + o.z}; }
  dvec operator-(dvec o) const { return {x - o.x, y - o.y, z - o.z}; }
  dvec operator*(double s) const { return {x * s, y * s, z * s}; }
};
dvec D(vector_type v) { return {v.x, v.y, v.z}; }
vector_type F(dvec v) { return {float(v.x), float(v.y), float(v.z)}; }
double Dot(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
dvec Cross(dvec a, dvec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(dvec v) { return std::sqrt(Dot(v, v)); }
dvec Unit(dvec v) { return v * (1 / Length(v)); }

// A convex solid: its vertices and its faces as loops of vertex indices, counter-clockwise from outside.
struct solid_type {
  std::vector<dvec> vertices;
  std::vector<std::vector<int>> loops;
};

// The unit cube's faces as loops of its vertices (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1) (1,1,1) (0,1,1).
const std::vector<std::vector<int>> kBoxLoops = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

// Rotation by angle about axis, applied to v.
dvec Rotate(dvec v, dvec axis, double angle) {
  dvec k = Unit(axis);
  double c = std::cos(angle), s = std::sin(angle);
  return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

// A box of the given size, turned by angle about axis around its centre, centred at centre.
solid_type Box(dvec centre, dvec size = {1, 1, 1}, dvec axis = {0, 0, 1}, double angle = 0) {
  solid_type box{{}, kBoxLoops};
  for (int k = 0; k < 8; k++) {
    dvec corner = {((k == 1 || k == 2 || k == 5 || k == 6) ? 0.5 : -0.5) * size.x,
                   ((k == 2 || k == 3 || k == 6 || k == 7) ? 0.5 : -0.5) * size.y, (k >= 4 ? 0.5 : -0.5) * size.z};
    box.vertices.push_back(centre + Rotate(corner, axis, angle));
  }
  return box;
}

// A tetrahedron of four points, its faces turned to face outward.
solid_type Tetrahedron(std::array<dvec, 4> p) {
  solid_type t{{p.begin(), p.end()}, {}};
  const int faces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};  // loop, then the other vertex
  for (const auto& f : faces) {
    dvec n = Cross(p[f[1]] - p[f[0]], p[f[2]] - p[f[1]]);
    if (Dot(n, p[f[3]] - p[f[0]]) > 0) t.loops.push_back({f[0], f[2], f[1]});
    else t.loops.push_back({f[0], f[1], f[2]});
  }
  return t;
}

// A square of side 1 at height z over [x0, x0 + 1] x [y0, y0 + 1], one face up and one down.
solid_type Flat_square(double x0, double y0, double z) {
  return {{{x0, y0, z}, {x0 + 1, y0, z}, {x0 + 1, y0 + 1, z}, {x0, y0 + 1, z}}, {{0, 1, 2, 3}, {0, 3, 2, 1}}};
}

std::vector<dvec> Face_points(const solid_type& s, size_t f) {
  std::vector<dvec> points;
  for (int v : s.loops[f]) points.push_back(s.vertices[size_t(v)]);
  return points;
}

dvec Face_normal(const std::vector<dvec>& face) { return Unit(Cross(face[1] - face[0], face[2] - face[1])); }

// Its edges, each once, as pairs of vertex indices.
std::vector<std::pair<int, int>> Edges(const solid_type& s) {
  std::vector<std::pair<int, int>> edges;
  for (const auto& loop : s.loops) {
    for (size_t i = 0; i < loop.size(); i++) {
      int a = loop[i], b = loop[(i + 1) % loop.size()];
      if (std::find(edges.begin(), edges.end(), std::make_pair(b, a)) == edges.end() &&
          std::find(edges.begin(), edges.end(), std::make_pair(a, b)) == edges.end()) {
        edges.push_back({a, b});
      }
    }
  }
  return edges;
}

// The nearest point of segment a-b to p.
dvec Nearest_on_segment(dvec p, dvec a, dvec b) {
  dvec d = b - a;
  double t = Dot(d, d) > 0 ? std::clamp(Dot(p - a, d) / Dot(d, d), 0.0, 1.0) : 0.0;
  return a + d * t;
}

// The distance between segments p1-p2 and q1-q2.
double Segment_distance(dvec p1, dvec p2, dvec q1, dvec q2) {
  dvec d1 = p2 - p1, d2 = q2 - q1, r = p1 - q1;
  double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  double denom = a * e - b * b;
  double s = denom > 1e-12 * a * e ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
  double t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1) {
    t = 1;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
  return Length((p1 + d1 * s) - (q1 + d2 * t));
}

// The nearest point of a convex polygon to p.
dvec Nearest_on_face(dvec p, const std::vector<dvec>& face) {
  dvec n = Face_normal(face);
  dvec q = p - n * Dot(p - face[0], n);
  bool inside = true;
  for (size_t i = 0; i < face.size(); i++) {
    dvec a = face[i], b = face[(i + 1) % face.size()];
    if (Dot(Cross(b - a, q - a), n) < 0) inside = false;
  }
  if (inside) return q;
  dvec best = face[0];
  for (size_t i = 0; i < face.size(); i++) {
    dvec c = Nearest_on_segment(p, face[i], face[(i + 1) % face.size()]);
    if (Length(c - p) < Length(best - p)) best = c;
  }
  return best;
}

// The nearest point of the solid's surface to p.
dvec Nearest_on_surface(dvec p, const solid_type& s) {
  dvec best = s.vertices[0];
  for (size_t f = 0; f < s.loops.size(); f++) {
    dvec c = Nearest_on_face(p, Face_points(s, f));
    if (Length(c - p) < Length(best - p)) best = c;
  }
  return best;
}

// How far p lies outside the solid's face planes (at most 0 inside).
double Outside_by(dvec p, const solid_type& s) {
  double most = -1e300;
  for (size_t f = 0; f < s.loops.size(); f++) {
    std::vector<dvec> face = Face_points(s, f);
    most = std::max(most, Dot(p - face[0], Face_normal(face)));
  }
  return most;
}

// The distance between two disjoint solids: vertex against face both ways, and edge against edge.
double Solid_distance(const solid_type& a, const solid_type& b) {
  double best = 1e300;
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (dvec v : from->vertices) {
      for (size_t f = 0; f < to->loops.size(); f++) {
        best = std::min(best, Length(Nearest_on_face(v, Face_points(*to, f)) - v));
      }
    }
  }
  for (auto [a1, a2] : Edges(a)) {
    for (auto [b1, b2] : Edges(b)) {
      best = std::min(best, Segment_distance(a.vertices[size_t(a1)], a.vertices[size_t(a2)], b.vertices[size_t(b1)],
                                             b.vertices[size_t(b2)]));
    }
  }
  return best;
}

// The separating-axis candidates of two solids: their face normals and the products of their edge directions.
std::vector<dvec> Axes(const solid_type& a, const solid_type& b) {
  std::vector<dvec> axes;
  for (const solid_type* s : {&a, &b}) {
    for (size_t f = 0; f < s->loops.size(); f++) axes.push_back(Face_normal(Face_points(*s, f)));
  }
  for (auto [a1, a2] : Edges(a)) {
    for (auto [b1, b2] : Edges(b)) {
      dvec n = Cross(a.vertices[size_t(a2)] - a.vertices[size_t(a1)], b.vertices[size_t(b2)] - b.vertices[size_t(b1)]);
      if (Length(n) > 1e-9) axes.push_back(Unit(n));
    }
  }
  return axes;
}

// The least, over the samples of b's path by motion, of the largest gap between the solids' projections on
// the axes: positive when they stay apart, negative by at least the overlap when they meet.
double Least_gap(const solid_type& a, const solid_type& b, dvec motion = {}, int samples = 0) {
  struct extent_type {
    double gap_ab, gap_ba, rate;  // b's low minus a's high, a's low minus b's high, and b's speed along the axis
  };
  std::vector<extent_type> extents;
  for (dvec n : Axes(a, b)) {
    double lo_a = 1e300, hi_a = -1e300, lo_b = 1e300, hi_b = -1e300;
    for (dvec v : a.vertices) lo_a = std::min(lo_a, Dot(v, n)), hi_a = std::max(hi_a, Dot(v, n));
    for (dvec v : b.vertices) lo_b = std::min(lo_b, Dot(v, n)), hi_b = std::max(hi_b, Dot(v, n));
    extents.push_back({lo_b - hi_a, lo_a - hi_b, Dot(motion, n)});
  }
  double least = 1e300;
  for (int k = 0; k <= samples; k++) {
    double t = samples ? double(k) / samples : 0, gap = -1e300;
    for (const extent_type& e : extents) gap = std::max({gap, e.gap_ab + t * e.rate, e.gap_ba - t * e.rate});
    least = std::min(least, gap);
  }
  return least;
}

class ConvexReference : public nativetest::NativeTest {
 protected:
  void Open(long locals) {
    Open_native_frame(locals);
    next_ = 1;
  }
  void Put(const solid_type& s) {
    std::vector<vector_type> vertices;
    for (dvec v : s.vertices) vertices.push_back(F(v));
    std::vector<std::pair<int, int>> edges = Edges(s);
    std::vector<int32_t> edge_numbers, faces;
    for (auto [a, b] : edges) edge_numbers.insert(edge_numbers.end(), {a + 1, b + 1});
    for (const auto& loop : s.loops) {
      for (size_t i = 0; i < loop.size(); i++) {
        std::pair<int, int> e = {loop[i], loop[(i + 1) % loop.size()]};
        auto forward = std::find(edges.begin(), edges.end(), e);
        auto backward = std::find(edges.begin(), edges.end(), std::make_pair(e.second, e.first));
        faces.push_back(forward != edges.end() ? int32_t(forward - edges.begin()) + 1
                                               : -(int32_t(backward - edges.begin()) + 1));
      }
      faces.push_back(0);
    }
    Put_handle(nativetest::Vector_array(vertices));
    Put_handle(nativetest::Integer_array(edge_numbers, {int32_t(edges.size()), 2}));
    Put_handle(nativetest::Integer_array(faces));
  }
  void Put(float s) { Set_local_scalar(next_++, s); }
  void Put(vector_type v) {
    Set_local_vector(next_, v);
    next_ += 3;
  }
  // A transformation record that moves by offset.
  void Put_move(vector_type offset) {
    Set_local_integer(next_++, 0);
    Put(x_vector);
    Put(y_vector);
    Put(z_vector);
    Put(offset);
  }
  void Put_handle(int32_t h) {
    owned_.push_back(h);
    Set_local_handle(next_++, h);
  }
  void Finish() {
    Pop_stack_frame();
    for (int32_t& h : owned_) {
      if (h) Free_handle(&h);
    }
    owned_.clear();
  }
  bool Boolean_of(int32_t row) {
    Exec_native_method(row);
    Finish();
    return Pop_boolean_operand();
  }
  std::pair<dvec, dvec> Points_of(int32_t row) {
    Exec_native_method(row);
    Finish();
    int32_t result = Pop_handle_operand();
    std::pair<dvec, dvec> points = {D(Get_handle_vector(result, 4)), D(Get_handle_vector(result, 7))};
    Free_handle(&result);
    return points;
  }

  std::pair<dvec, dvec> Closest(const solid_type& a, const solid_type& b) {
    Open(6);
    Put(a);
    Put(b);
    return Points_of(kCpClosestCp);
  }
  // The overlap answer, and the plane handed back.
  bool Overlap(const solid_type& a, const solid_type& b, vector_type* normal, vector_type* point) {
    Open(18);
    Put(a);
    Put(b);
    Put(*normal);
    Put(*point);
    Exec_native_method(kCpCpOverlap);
    *normal = Get_local_vector(13);
    *point = Get_local_vector(16);
    Finish();
    return Pop_boolean_operand();
  }
  // Whether b moving by motion touches a.
  bool Sweep_hits(const solid_type& a, const solid_type& b, dvec motion) {
    Open(6 + 26);
    Put(a);
    Put(b);
    Put_move(zero_vector);
    Put_move(F(motion));
    return Boolean_of(kCpPassesCp);
  }

  long next_ = 1;
  std::vector<int32_t> owned_;
};

// Whether the plane leaves one solid on each side (within tol).
bool Plane_separates(dvec n, dvec p, const solid_type& a, const solid_type& b, double tol) {
  double lo_a = 1e300, hi_a = -1e300, lo_b = 1e300, hi_b = -1e300;
  for (dvec v : a.vertices) lo_a = std::min(lo_a, Dot(v - p, n)), hi_a = std::max(hi_a, Dot(v - p, n));
  for (dvec v : b.vertices) lo_b = std::min(lo_b, Dot(v - p, n)), hi_b = std::max(hi_b, Dot(v - p, n));
  return (hi_a <= tol && lo_b >= -tol) || (hi_b <= tol && lo_a >= -tol);
}

std::string Where(dvec v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A random box of sides 0.3 to 1.5 at centre, turned at random.
solid_type Random_box(std::mt19937& random, dvec centre) {
  std::uniform_real_distribution<double> side(0.3, 1.5), unit(-1, 1), angle(0, 6.283);
  return Box(centre, {side(random), side(random), side(random)}, {unit(random), unit(random), unit(random) + 0.01},
             angle(random));
}

// A random box sheared at random about its centre: its faces are parallelograms with unequal angles.
solid_type Random_slanted_box(std::mt19937& random, dvec centre) {
  std::uniform_real_distribution<double> shear(-0.7, 0.7);
  solid_type box = Random_box(random, centre);
  for (;;) {
    double m[3][3] = {{1, shear(random), shear(random)}, {shear(random), 1, shear(random)},
                      {shear(random), shear(random), 1}};
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det < 0.3) continue;  // keeps the faces turned outward
    for (dvec& v : box.vertices) {
      dvec d = v - centre;
      v = centre + dvec{Dot({m[0][0], m[0][1], m[0][2]}, d), Dot({m[1][0], m[1][1], m[1][2]}, d),
                        Dot({m[2][0], m[2][1], m[2][2]}, d)};
    }
    return box;
  }
}

solid_type Random_tetrahedron(std::mt19937& random, dvec centre) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::array<dvec, 4> p;
  for (dvec& q : p) q = centre + dvec{unit(random), unit(random), unit(random)};
  return Tetrahedron(p);
}

// A tetrahedron too thin to have a well-defined inside.
bool Thin(const solid_type& s) {
  if (s.vertices.size() != 4) return false;
  dvec a = s.vertices[0];
  return std::fabs(Dot(s.vertices[1] - a, Cross(s.vertices[2] - a, s.vertices[3] - a))) < 0.05;
}

TEST_F(ConvexReference, ClosestApproachOfHandBuiltSolids) {
  const double h = std::sqrt(0.5);
  const dvec kAnywhere = {1e9, 0, 0};  // the nearest points are not unique
  struct case_type {
    const char* name;
    solid_type a, b;
    double distance;
    dvec on_a, on_b;
  };
  const case_type cases[] = {
      {"faces 1 apart", Box({0.5, 0.5, 0.5}), Box({2.5, 0.5, 0.5}), 1, kAnywhere, kAnywhere},
      {"parallel edges", Box({0.5, 0.5, 0.5}), Box({2.5, 2.5, 0.5}), std::sqrt(2.0), kAnywhere, kAnywhere},
      {"corners", Box({0.5, 0.5, 0.5}), Box({2.5, 2.5, 2.5}), std::sqrt(3.0), {1, 1, 1}, {2, 2, 2}},
      {"a turned edge facing a face", Box({0.5, 0.5, 0.5}), Box({1.5 + h, 0.5, 0.5}, {1, 1, 1}, {0, 0, 1}, M_PI / 4),
       0.5, kAnywhere, kAnywhere},
      {"crossed ridges", Box({0, 0, 0}, {1, 1, 1}, {0, 1, 0}, M_PI / 4),
       Box({0, 0, 2 * h + 0.25}, {1, 1, 1}, {1, 0, 0}, M_PI / 4), 0.25, {0, 0, h}, {0, 0, h + 0.25}},
      {"touching faces", Box({0.5, 0.5, 0.5}), Box({1.5, 0.7, 0.2}), 0, kAnywhere, kAnywhere},
      {"a flat square above", Box({0.5, 0.5, 0.5}), Flat_square(0.25, 0.25, 1.75), 0.75, kAnywhere, kAnywhere},
      {"a point beside", Box({0.5, 0.5, 0.5}), {{{0.5, -2, 0.5}}, {}}, 2, {0.5, 0, 0.5}, {0.5, -2, 0.5}},
      {"a point beyond a sharp corner", Tetrahedron({{{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, 1}}}),
       {{{4.5, -0.3, -0.2}}, {}}, std::sqrt(0.38), {4, 0, 0}, {4.5, -0.3, -0.2}},
      {"a corner beyond a sharp corner", Tetrahedron({{{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, 1}}}),
       Tetrahedron({{{4.5, -0.3, -0.2}, {5.5, -0.3, -0.2}, {4.5, -1.3, -0.2}, {4.5, -0.3, -1.2}}}), std::sqrt(0.38),
       {4, 0, 0}, {4.5, -0.3, -0.2}},
  };
  for (const case_type& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool swapped : {false, true}) {
      auto [pa, pb] = swapped ? Closest(c.b, c.a) : Closest(c.a, c.b);
      if (swapped) std::swap(pa, pb);
      EXPECT_NEAR(Length(pa - pb), c.distance, 2e-5);
      EXPECT_LE(Outside_by(pa, c.a), 2e-5) << Where(pa);
      if (!c.b.loops.empty()) {
        EXPECT_LE(Outside_by(pb, c.b), 2e-5) << Where(pb);
      }
      if (c.on_a.x == kAnywhere.x) continue;
      EXPECT_LT(Length(pa - c.on_a), 2e-5) << Where(pa);
      EXPECT_LT(Length(pb - c.on_b), 2e-5) << Where(pb);
    }
  }
}

// A random solid of the kind numbered 0 (box), 1 (slanted box) or 2 (tetrahedron).
solid_type Random_solid(int kind, std::mt19937& random, dvec centre) {
  if (kind == 0) return Random_box(random, centre);
  if (kind == 1) return Random_slanted_box(random, centre);
  return Random_tetrahedron(random, centre);
}

// The pair found must be as close as the two solids and lie on them, whatever the shape of their faces.
TEST_F(ConvexReference, ClosestApproachOfRandomSolidsIsTheirDistance) {
  std::mt19937 random(113);
  std::uniform_real_distribution<double> place(-3, 3);
  int checked[3] = {0, 0, 0};
  for (int trial = 0; trial < 900; trial++) {
    int kind = trial % 3;  // the kind of b; a is a box, a slanted box or a tetrahedron in turn
    solid_type a = Random_solid(trial / 3 % 3, random, {0, 0, 0});
    solid_type b = Random_solid(kind, random, {place(random), place(random), place(random)});
    if (Thin(a) || Thin(b) || Least_gap(a, b) < 0.05) continue;
    checked[kind]++;
    double reference = Solid_distance(a, b);
    auto [pa, pb] = Closest(a, b);
    EXPECT_NEAR(Length(pa - pb), reference, 1e-4 * (1 + reference)) << trial;
    EXPECT_LE(Outside_by(pa, a), 1e-4) << trial << " " << Where(pa);
    EXPECT_LE(Outside_by(pb, b), 1e-4) << trial << " " << Where(pb);
  }
  for (int n : checked) EXPECT_GT(n, 80);
}

TEST_F(ConvexReference, OverlapOfRandomSolidsMatchesTheSeparatingAxes) {
  std::mt19937 random(115);
  std::uniform_real_distribution<double> place(-1.8, 1.8);
  int decided[2] = {0, 0};
  for (int trial = 0; trial < 600; trial++) {
    bool boxes = trial % 3 != 2;
    dvec where = {place(random), place(random), place(random)};
    solid_type a = boxes ? Random_box(random, {0, 0, 0}) : Random_tetrahedron(random, {0, 0, 0});
    solid_type b = trial % 3 == 0 ? Random_box(random, where) : Random_tetrahedron(random, where);
    if (Thin(a) || Thin(b)) continue;
    double gap = Least_gap(a, b);
    if (std::fabs(gap) < 1e-3) continue;
    bool expected = gap < 0;
    decided[expected]++;
    vector_type normal = zero_vector, point = zero_vector;
    ASSERT_EQ(Overlap(a, b, &normal, &point), expected) << trial << " gap " << gap;
    // Any of the candidate axes, cached, gives the same answer.
    std::vector<dvec> axes = Axes(a, b);
    vector_type cached_axis = F(axes[size_t(trial) % axes.size()]), cached_point = {1, 1, 1};
    EXPECT_EQ(Overlap(a, b, &cached_axis, &cached_point), expected) << trial << " with a cached axis";
    if (expected) {
      EXPECT_EQ(normal, zero_vector) << trial;
      EXPECT_EQ(point, zero_vector) << trial;
      continue;
    }
    EXPECT_TRUE(Plane_separates(D(normal), D(point), a, b, 1e-4)) << trial << " " << Where(D(normal));
    // The plane handed back, passed in again, still answers that they are apart.
    vector_type again_normal = normal, again_point = point;
    EXPECT_FALSE(Overlap(a, b, &again_normal, &again_point)) << trial;
    EXPECT_TRUE(Plane_separates(D(again_normal), D(again_point), a, b, 1e-4)) << trial;
  }
  EXPECT_GT(decided[0], 50);
  EXPECT_GT(decided[1], 50);
}

TEST_F(ConvexReference, HandBuiltOverlaps) {
  const double h = std::sqrt(0.5);
  struct case_type {
    const char* name;
    solid_type a, b;
    bool overlap;
  };
  const case_type cases[] = {
      {"crossed ridges apart", Box({0, 0, 0}, {1, 1, 1}, {0, 1, 0}, M_PI / 4),
       Box({0, 0, 2 * h + 0.01}, {1, 1, 1}, {1, 0, 0}, M_PI / 4), false},
      {"crossed ridges overlapping", Box({0, 0, 0}, {1, 1, 1}, {0, 1, 0}, M_PI / 4),
       Box({0, 0, 2 * h - 0.01}, {1, 1, 1}, {1, 0, 0}, M_PI / 4), true},
      {"nested", Box({0, 0, 0}, {3, 3, 3}), Box({0.2, 0.1, 0}, {1, 1, 1}, {1, 2, 3}, 0.7), true},
      {"nesting", Box({0.2, 0.1, 0}, {1, 1, 1}, {1, 2, 3}, 0.7), Box({0, 0, 0}, {3, 3, 3}), true},
      {"a bar through a box, no corner inside", Box({0, 0, 0}), Box({0, 0, 0}, {0.2, 0.2, 5}, {0, 0, 1}, 0.3), true},
      {"touching faces", Box({0.5, 0.5, 0.5}), Box({1.5, 0.7, 0.2}), false},
      {"a flat square on the top face", Box({0.5, 0.5, 0.5}), Flat_square(0.25, 0.25, 1), false},
      {"a flat square through the box", Box({0.5, 0.5, 0.5}), Flat_square(0.25, 0.25, 0.5), true},
  };
  for (const case_type& c : cases) {
    vector_type normal = zero_vector, point = zero_vector;
    EXPECT_EQ(Overlap(c.a, c.b, &normal, &point), c.overlap) << c.name;
    if (!c.overlap) {
      EXPECT_TRUE(Plane_separates(D(normal), D(point), c.a, c.b, 1e-5)) << c.name;
    }
  }
}

// The nearest point of a solid to a sphere outside it is exact; the sphere's point faces it.
TEST_F(ConvexReference, SpheresOutsideRandomSolids) {
  std::mt19937 random(251);
  std::uniform_real_distribution<double> place(-2.5, 2.5), radius(0.05, 2);
  int decided[2] = {0, 0};
  for (int trial = 0; trial < 900; trial++) {
    solid_type solid = Random_solid(trial % 3, random, {0, 0, 0});
    if (Thin(solid)) continue;
    dvec c = {place(random), place(random), place(random)};
    if (Outside_by(c, solid) < 0.01) continue;
    dvec nearest = Nearest_on_surface(c, solid);
    double r = radius(random), distance = Length(nearest - c);
    Open(7);
    Put(solid);
    Put(float(r));
    Put(F(c));
    auto [on_sphere, on_solid] = Points_of(kCpClosestSphere);
    if (r < distance) {  // an overlapping sphere is paired with the face whose distance is nearest its radius
      EXPECT_LT(Length(on_solid - nearest), 1e-4) << trial << " " << Where(on_solid) << " " << Where(nearest);
      EXPECT_LT(Length(on_sphere - (c + Unit(nearest - c) * r)), 1e-4) << trial;
    }
    if (std::fabs(distance - r) < 1e-3) continue;
    decided[r > distance]++;
    Open(7);
    Put(solid);
    Put(float(r));
    Put(F(c));
    EXPECT_EQ(Boolean_of(kCpSphereOverlap), r > distance) << trial;
  }
  EXPECT_GT(decided[0], 150);
  EXPECT_GT(decided[1], 150);
}

// Sphere 1 moves in a straight line past still sphere 2; they meet when its centre's path comes within
// r1 + r2 of the still centre. The still sphere stands as a segment 0.0017 r2 long along (1, 1, 1), so paths
// that come that close to touching are left undecided.
TEST_F(ConvexReference, SweptSpheresHitWhenThePathComesWithinTheirRadii) {
  std::mt19937 random(253);
  std::uniform_real_distribution<double> place(-4, 4), radius(0.1, 1.5), reach(0.3, 2), jitter(-1.5, 1.5);
  int decided[2] = {0, 0};
  for (int trial = 0; trial < 600; trial++) {
    dvec c1 = {place(random), place(random), place(random)}, c2 = {place(random), place(random), place(random)};
    dvec motion = (c2 - c1) * reach(random) + dvec{jitter(random), jitter(random), jitter(random)};
    if (trial % 4 == 0) motion = dvec{1, 1, 1} * Dot(c2 - c1, dvec{1, 1, 1}) * (reach(random) / 3);  // along it
    double r1 = radius(random), r2 = radius(random);
    double distance = Length(Nearest_on_segment(c2, c1, c1 + motion) - c2);
    if (std::fabs(distance - (r1 + r2)) < 0.002 * r2 + 1e-4) continue;
    bool expected = distance < r1 + r2;
    decided[expected]++;
    Open(11);
    Put(float(r1));
    Put(F(c1));
    Put(float(r2));
    Put(F(c2));
    Put(F(motion));
    EXPECT_EQ(Boolean_of(kSpherePassesSphere), expected) << trial << " distance " << distance << " radii " << r1 + r2;
  }
  EXPECT_GT(decided[0], 100);
  EXPECT_GT(decided[1], 100);
}

// A cached axis on which the projections of the solids share more than a point does not separate them,
// wherever their vertices fall; projections apart or meeting do, and the cached plane comes back.
TEST_F(ConvexReference, ACachedAxisSeparatesOnlyProjectionsThatDoNotOverlap) {
  const solid_type tetrahedron = Tetrahedron({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  auto moved = [](solid_type s, dvec by) {
    for (dvec& v : s.vertices) v = v + by;
    return s;
  };
  struct case_type {
    const char* name;
    solid_type a, b;
    dvec axis, point;
    bool overlap;
  };
  const case_type cases[] = {
      {"a cube moved across the axis", Box({0.5, 0.5, 0.5}), Box({0.5, 1, 0.5}), {1, 0, 0}, {1, 0.5, 0.5}, true},
      {"a plate as wide as the cube", Box({0.5, 0.5, 0.5}), Box({0.5, 0.5, 0.5}, {1, 0.2, 0.2}), {1, 0, 0},
       {1, 0.5, 0.5}, true},
      {"the same tetrahedron", tetrahedron, tetrahedron, {1, 1, 1}, {0.5, 0.5, 0.5}, true},
      {"a tetrahedron moved across the axis", tetrahedron, moved(tetrahedron, {0.2, -0.2, 0}), {0, 0, 1},
       {0.5, 0.5, 0.5}, true},
      {"cubes meeting on the axis", Box({0.5, 0.5, 0.5}), Box({1.5, 0.8, 0.5}), {1, 0, 0}, {1, 0.5, 0.5}, false},
      {"cubes apart on the axis", Box({0.5, 0.5, 0.5}), Box({2.5, 0.8, 0.5}), {2, 0, 0}, {1.5, 0.5, 0.5}, false},
      {"tetrahedra apart on a slanted axis", tetrahedron, moved(tetrahedron, {1, 1, 1}), {1, 1, 1}, {0.6, 0.6, 0.6},
       false},
  };
  for (const case_type& c : cases) {
    ASSERT_EQ(Least_gap(c.a, c.b) < 0, c.overlap) << c.name;
    vector_type normal = F(c.axis), point = F(c.point);
    EXPECT_EQ(Overlap(c.a, c.b, &normal, &point), c.overlap) << c.name;
    EXPECT_EQ(normal, c.overlap ? zero_vector : F(c.axis)) << c.name;
    EXPECT_EQ(point, c.overlap ? zero_vector : F(c.point)) << c.name;
  }
}

// Box b moves by a motion towards box a; the time of impact is known.
TEST_F(ConvexReference, SweptBoxesHitWhenThePathReachesContact) {
  const double h = std::sqrt(0.5);
  const solid_type cube = Box({0.5, 0.5, 0.5});
  const solid_type turned = Box({2 + h, 0.5, 0.5}, {1, 1, 1}, {0, 0, 1}, M_PI / 4);  // leading edge at x = 2
  struct case_type {
    const char* name;
    solid_type a, b;
    dvec motion;
    bool hit;
  };
  const case_type cases[] = {
      {"stops short of the face", cube, Box({2.5, 0.5, 0.5}), {-0.999, 0, 0}, false},
      {"passes the face", cube, Box({2.5, 0.5, 0.5}), {-1.001, 0, 0}, true},
      {"passes right through", cube, Box({2.5, 0.5, 0.5}), {-5, 0, 0}, true},
      {"moves away", cube, Box({2.5, 0.5, 0.5}), {5, 0, 0}, false},
      {"misses beside by a hair", cube, Box({2.5, 1.501, 0.5}), {-5, 0, 0}, false},
      {"grazes beside", cube, Box({2.5, 1.499, 0.5}), {-5, 0, 0}, true},
      {"a smaller box stops short", cube, Box({2, 0.5, 0.5}, {0.2, 0.2, 0.2}), {-0.899, 0, 0}, false},
      {"a smaller box reaches the face", cube, Box({2, 0.5, 0.5}, {0.2, 0.2, 0.2}), {-0.901, 0, 0}, true},
      {"a larger box stops short", cube, Box({3, 0.5, 0.5}, {2, 2, 2}), {-0.999, 0, 0}, false},
      {"a larger box reaches the face", cube, Box({3, 0.5, 0.5}, {2, 2, 2}), {-1.001, 0, 0}, true},
      {"a turned edge stops short", cube, turned, {-0.99, 0, 0}, false},
      {"a turned edge reaches the face", cube, turned, {-1.01, 0, 0}, true},
      {"crossed ridges stop short", Box({0, 0, 0}, {1, 1, 1}, {0, 1, 0}, M_PI / 4),
       Box({0, 0, 2 * h + 0.5}, {1, 1, 1}, {1, 0, 0}, M_PI / 4), {0, 0, -0.49}, false},
      {"crossed ridges meet", Box({0, 0, 0}, {1, 1, 1}, {0, 1, 0}, M_PI / 4),
       Box({0, 0, 2 * h + 0.5}, {1, 1, 1}, {1, 0, 0}, M_PI / 4), {0, 0, -0.51}, true},
      {"starts touching, moves in", cube, Box({1.5, 0.5, 0.5}), {-0.5, 0, 0}, true},
  };
  for (const case_type& c : cases) {
    EXPECT_EQ(Sweep_hits(c.a, c.b, c.motion), c.hit) << c.name;
    EXPECT_EQ(Sweep_hits(c.b, c.a, c.motion * -1), c.hit) << c.name << ", the other moving";
  }
}

// Random boxes and tetrahedra moving in a straight line against the separating axes sampled along the path.
TEST_F(ConvexReference, SweptRandomSolidsMatchTheSampledPath) {
  std::mt19937 random(255);
  std::uniform_real_distribution<double> place(-3, 3), reach(0.3, 2), jitter(-1, 1);
  constexpr int kSamples = 400;
  int decided[2] = {0, 0};
  for (int trial = 0; trial < 300; trial++) {
    solid_type a = trial % 2 ? Random_box(random, {0, 0, 0}) : Random_tetrahedron(random, {0, 0, 0});
    dvec where = {place(random), place(random), place(random)};
    solid_type b = trial % 3 ? Random_box(random, where) : Random_tetrahedron(random, where);
    dvec motion = where * -reach(random) + dvec{jitter(random), jitter(random), jitter(random)};
    if (Thin(a) || Thin(b) || Least_gap(a, b) < 0.01) continue;
    double least = Least_gap(a, b, motion, kSamples);
    double slack = Length(motion) / kSamples;
    if (least > -1e-3 && least < slack + 1e-3) continue;
    bool expected = least < 0;
    decided[expected]++;
    EXPECT_EQ(Sweep_hits(a, b, motion), expected) << trial << " least gap " << least;
  }
  EXPECT_GT(decided[0], 50);
  EXPECT_GT(decided[1], 50);
}

}  // namespace
