// The closest-approach, interpenetration and swept-collision natives on a shared unit cube, and arrays
// with numbers out of range, which must stop the run before any table is read outside its bounds. Solids
// and spheres an applet can make hostile (no vertices, one or two, all equal or all in a plane, non-finite
// coordinates, radii and motions) must be answered without reading outside their tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/convex_polyhedron.h"

namespace {

using runtimetest::Ending;

enum convex_row : int32_t {
  kCpClosestCp = 250, kCpClosestSphere = 251, kSphereClosestSphere = 252, kSpherePassesSphere = 253,
  kSpherePassesCp = 254, kCpPassesCp = 255, kCpSphereOverlap = 256, kSphereSphereOverlap = 257,
  kCpCpOverlap = 258,
};

// A polyhedron as an applet passes it.
struct solid_type {
  std::vector<vector_type> vertices;
  std::vector<std::array<int32_t, 2>> edges;  // vertex numbers from 1
  std::vector<int32_t> faces;                 // signed edge numbers, each face closed by 0
};

// The unit cube [0, 1]^3 with counter-clockwise faces seen from outside.
solid_type Unit_cube() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}},
          {-4, -3, -2, -1, 0, 5, 6, 7, 8, 0, 1, 10, -5, -9, 0, 3, 12, -7, -11, 0, 2, 11, -6, -10, 0, 9, -8, -12, 4, 0}};
}

// The cube scaled by s and moved by offset.
solid_type Cube(vector_type offset, float s = 1.0f) {
  solid_type cube = Unit_cube();
  for (vector_type& v : cube.vertices) v = offset + s * v;
  return cube;
}

// The unit cube stood on its vertex 1, its main diagonal vertical, that vertex at `lowest`.
solid_type Cube_on_vertex(vector_type lowest) {
  solid_type cube = Unit_cube();
  const double k[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};  // axis (1, 1, 1) x (0, 0, 1), unit
  const double c = 1 / std::sqrt(3.0), s = std::sqrt(2.0 / 3.0);
  for (vector_type& v : cube.vertices) {
    double p[3] = {v.x, v.y, v.z};
    double kp = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    double cross[3] = {k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
    double r[3];
    for (int i = 0; i < 3; i++) r[i] = p[i] * c + cross[i] * s + k[i] * kp * (1 - c);
    v = {float(r[0] + lowest.x), float(r[1] + lowest.y), float(r[2] + lowest.z)};
  }
  return cube;
}

class ConvexNatives : public nativetest::NativeTest {
 protected:
  // The frame's locals are filled in order by the Put functions, then the row runs.
  void Open(long locals) {
    Open_native_frame(locals);
    next_ = 1;
  }
  void Put(const solid_type& solid) {
    Put_handle(Vector_array(solid.vertices));
    Put_handle(Edge_array(solid.edges));
    Put_handle(Integer_array(solid.faces));
  }
  void Put(float s) { Set_local_scalar(next_++, s); }
  void Put(vector_type v) {
    Set_local_vector(next_, v);
    next_ += 3;
  }
  void Put(bool b) { Set_local_boolean(next_++, b); }
  // A transformation record: a header slot, then the x, y and z axes and the origin.
  void Put_trans(vector_type origin) {
    Set_local_integer(next_++, 0);
    Put(x_vector);
    Put(y_vector);
    Put(z_vector);
    Put(origin);
  }
  void Put_handle(int32_t h) {
    owned_.push_back(h);
    Set_local_handle(next_++, h);
  }
  void Run(int32_t row) {
    Exec_native_method(row);
    Pop_stack_frame();
    Free_owned();
  }
  // Runs the row and drops its answer.
  void Drop(int32_t row) {
    Run(row);
    if (row <= kSphereClosestSphere) {
      int32_t result = Pop_handle_operand();
      Free_handle(&result);
    } else {
      Pop_boolean_operand();
    }
  }
  // An empty array is no handle.
  void Free_owned() {
    for (int32_t& h : owned_) {
      if (h) Free_handle(&h);
    }
    owned_.clear();
  }
  // How a run of the row over the solid and a sphere ends; then the stacks start again.
  Ending Ending_of(int32_t row, const solid_type& solid) {
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
      Open(7);
      Put(solid);
      Put(1.0f);
      Put(vector_type{3, 3, 3});
      Run(row);
    });
    Free_owned();
    Init_stacks();
    Push_stack(kGlobals);
    return outcome.ending;
  }
  bool Boolean_of(int32_t row) {
    Run(row);
    return Pop_boolean_operand();
  }
  // The two points of a closest-approach result.
  std::pair<vector_type, vector_type> Points_of(int32_t row) {
    Run(row);
    int32_t result = Pop_handle_operand();
    std::pair<vector_type, vector_type> points = {Get_handle_vector(result, 4), Get_handle_vector(result, 7)};
    Free_handle(&result);
    return points;
  }

  static int32_t Vector_array(const std::vector<vector_type>& values) {
    int32_t h = New_row_array(1, int32_t(values.size()), 3);
    for (size_t i = 0; i < values.size(); i++) Set_handle_vector(h, long(4 + 3 * i), values[i]);
    return h;
  }
  static int32_t Integer_array(const std::vector<int32_t>& values) {
    int32_t h = New_row_array(1, int32_t(values.size()), 1);
    for (size_t i = 0; i < values.size(); i++) Set_handle_integer(h, long(4 + i), values[i]);
    return h;
  }
  // A two-dimensional array [1..n, 1..2]: its header, then the rows.
  static int32_t Edge_array(const std::vector<std::array<int32_t, 2>>& edges) {
    int32_t h = New_handle(6 + 2 * long(edges.size()));
    const int32_t header[6] = {7, 1, int32_t(edges.size()), 2, 1, 2};
    for (long i = 0; i < 6; i++) Set_handle_heap_index(h, i + 1, header[i]);
    for (size_t i = 0; i < edges.size(); i++) {
      Set_handle_integer(h, long(7 + 2 * i), edges[i][0]);
      Set_handle_integer(h, long(8 + 2 * i), edges[i][1]);
    }
    return h;
  }

  long next_ = 1;
  std::vector<int32_t> owned_;
};

void Expect_near(vector_type actual, vector_type expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(ConvexNatives, SpheresFaceEachOtherAlongTheLineOfTheirCentres) {
  struct sphere_case_type {
    float r1;
    vector_type c1;
    float r2;
    vector_type c2;
    vector_type expected1, expected2;
  };
  const sphere_case_type cases[] = {
      {1, {0, 0, 0}, 1, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}},
      {1, {1, 2, 3}, 2, {1, 2, 3}, {1, 2, 2}, {1, 2, 5}},  // coincident: along the z axis
  };
  for (const sphere_case_type& c : cases) {
    Open(8);
    Put(c.r1);
    Put(c.c1);
    Put(c.r2);
    Put(c.c2);
    auto points = Points_of(kSphereClosestSphere);
    Expect_near(points.first, c.expected1, "sphere 1");
    Expect_near(points.second, c.expected2, "sphere 2");
  }
}

TEST_F(ConvexNatives, APolyhedronAndASphereGiveTheSpherePointFirst) {
  Open(7);
  Put(Unit_cube());
  Put(1.0f);
  Put(vector_type{0.5f, 0.5f, 3});
  auto points = Points_of(kCpClosestSphere);
  Expect_near(points.first, {0.5f, 0.5f, 2}, "on the sphere");
  Expect_near(points.second, {0.5f, 0.5f, 1}, "on the cube");

  solid_type open = Unit_cube();
  for (int32_t& entry : open.faces) entry = entry == 0 ? 1 : entry;
  Open(7);
  Put(open);
  Put(1.0f);
  Put(vector_type{0.5f, 0.5f, 3});
  points = Points_of(kCpClosestSphere);
  EXPECT_EQ(points.first, zero_vector) << "no face: the start values";
  EXPECT_EQ(points.second, (vector_type{1e38f, 1e38f, 1e38f}));
}

TEST_F(ConvexNatives, TwoCubesPairAVertexWithTheFaceItFaces) {
  // A vertex of the second above the first's top face, then the same with the cubes exchanged.
  Open(12);
  Put(Unit_cube());
  Put(Cube_on_vertex({0.5f, 0.5f, 1.5f}));
  auto points = Points_of(kCpClosestCp);
  Expect_near(points.first, {0.5f, 0.5f, 1}, "on the first cube's face");
  Expect_near(points.second, {0.5f, 0.5f, 1.5f}, "the second cube's vertex");

  Open(12);
  Put(Cube_on_vertex({0.5f, 0.5f, 1.5f}));
  Put(Unit_cube());
  points = Points_of(kCpClosestCp);
  Expect_near(points.first, {0.5f, 0.5f, 1.5f}, "the first cube's vertex");
  Expect_near(points.second, {0.5f, 0.5f, 1}, "on the second cube's face");
}

// The nearest points of two segments, where a clamp to one segment's end moves the other's point too.
TEST_F(ConvexNatives, SegmentsGiveTheirNearestPoints) {
  struct segment_case_type {
    const char* name;
    vector_type p1, p2, q1, q2;
    vector_type a, b;
  };
  const segment_case_type cases[] = {
      {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, {1, 0, 0}, {1, 0, 1}},
      {"an end against an edge", {0, 0, 0}, {2, 0, 0}, {3, -1, 1}, {4, 1, 1}, {2, 0, 0}, {3.2f, -0.6f, 1}},
      {"an edge against an end", {3, -1, 1}, {4, 1, 1}, {0, 0, 0}, {2, 0, 0}, {3.2f, -0.6f, 1}, {2, 0, 0}},
      {"end to end", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 5, 0}, {1, 0, 0}, {2, 1, 0}},
      {"parallel side by side", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 0, 0}, {0, 1, 0}},
      {"parallel, one beyond the other", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 0, 0}, {2, 1, 0}},
      {"a point beside a segment", {0, 3, 0}, {0, 3, 0}, {-5, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0, 0, 0}},
      {"a segment beside a point", {-5, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0, 3, 0}, {0, 0, 0}, {0, 3, 0}},
      {"two points", {1, 2, 3}, {1, 2, 3}, {4, 6, 3}, {4, 6, 3}, {1, 2, 3}, {4, 6, 3}},
      // A still sphere's short diagonal beside a path: the lines' nearest points lie beyond its start.
      {"a path beside a short diagonal", {-5, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0.0016f, 3.0016f, 0.0016f}, {0, 0, 0},
       {0, 3, 0}},
  };
  for (const segment_case_type& c : cases) {
    vector_type a, b;
    Line_closest_approach(c.p1, c.p2, c.q1, c.q2, &a, &b);
    Expect_near(a, c.a, c.name);
    Expect_near(b, c.b, c.name);
  }
}

TEST_F(ConvexNatives, GeometricUtilitiesKeepTheirBoundaryRules) {
  convex_polyhedron_type cube;
  solid_type unit = Unit_cube();
  cube.vertices = unit.vertices;
  for (auto e : unit.edges) cube.edges.push_back({e[0] - 1, e[1] - 1});
  for (int32_t f : unit.faces) cube.faces.push_back(f == 0 ? FACE_END : f);
  EXPECT_TRUE(IsPointInBounds({1, 0.5f, 0.5f}, cube)) << "on a face";
  EXPECT_TRUE(IsPointInBounds({0.5f, 0.5f, 0.5f}, cube));
  EXPECT_FALSE(IsPointInBounds({1.001f, 0.5f, 0.5f}, cube));
  EXPECT_EQ(GetNumFaces(cube.faces, cube.faces.size()), 6u);
  EXPECT_EQ(GetFaceNormal(cube, 20), (vector_type{1, 0, 0}));
  float t = 1;
  EXPECT_FALSE(DoesRayHitPlane({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, &t)) << "the segment's end excluded";
  t = 1;
  EXPECT_TRUE(DoesRayHitPlane({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, &t));
  EXPECT_EQ(t, 0.5f);
}

TEST_F(ConvexNatives, SpheresOverlapOnlyWhenStrictlyCloserThanTheirRadii) {
  const std::pair<float, bool> cases[] = {{2.0f, false}, {1.9f, true}};
  for (auto [distance, expected] : cases) {
    Open(8);
    Put(1.0f);
    Put(vector_type{0, 0, 0});
    Put(1.0f);
    Put(vector_type{distance, 0, 0});
    EXPECT_EQ(Boolean_of(kSphereSphereOverlap), expected) << distance;
  }
}

TEST_F(ConvexNatives, ACubeAndASphereOverlapThroughAFaceOrTheCentroid) {
  struct case_type {
    float r;
    vector_type c;
    bool expected;
  };
  const case_type cases[] = {
      {0.6f, {0.5f, 0.5f, 1.5f}, true},   // reaches the top face
      {0.4f, {0.5f, 0.5f, 1.5f}, false},
      {0.1f, {0.5f, 0.5f, 0.45f}, true},  // reaches the centroid
      {0.1f, {0.3f, 0.3f, 0.3f}, false},  // wholly inside, reaching neither
  };
  for (const case_type& c : cases) {
    Open(7);
    Put(Unit_cube());
    Put(c.r);
    Put(c.c);
    EXPECT_EQ(Boolean_of(kCpSphereOverlap), c.expected) << c.r;
  }
}

// Cube a, cube b, the cached axis and point, and the answer with its out-parameters.
struct separation_case_type {
  const char* name;
  solid_type a, b;
  vector_type cached_axis, cached_point;
  bool overlap;
  vector_type normal, point;
};

TEST_F(ConvexNatives, SeparatingPlanesComeFromTheCacheOrTheFaces) {
  const separation_case_type cases[] = {
      {"a's face x = 1", Unit_cube(), Cube({2, 0, 0}), zero_vector, zero_vector, false, {1, 0, 0}, {1, 0, 1}},
      {"the cached plane", Unit_cube(), Cube({2, 0, 0}), {2, 0, 0}, {1, 0.5f, 0.5f}, false, {2, 0, 0}, {1, 0.5f, 0.5f}},
      {"a zero cached point skips the cache", Unit_cube(), Cube({2, 0, 0}), {2, 0, 0}, zero_vector, false, {1, 0, 0},
       {1, 0, 1}},
      {"negative x: the cache's maximum starts at 0", Cube({-3, 0, 0}), Cube({-1, 0, 0}), {1, 0, 0},
       {-2, 0.5f, 0.5f}, false, {1, 0, 0}, {-2, 0, 1}},
      {"a's face x = 2, its last face", Cube({2, 0, 0}), Unit_cube(), zero_vector, zero_vector, false, {-1, 0, 0},
       {2, 0, 0}},
      {"overlapping", Unit_cube(), Cube({0.5f, 0.5f, 0.5f}), {1, 0, 0}, {1, 0, 0}, true, zero_vector, zero_vector},
      {"the same projections on the cached axis", Unit_cube(), Cube({0, 0.5f, 0}), {1, 0, 0}, {1, 0.5f, 0.5f}, true,
       zero_vector, zero_vector},
      {"the same cube", Unit_cube(), Unit_cube(), {0, 0, 1}, {0.5f, 0.5f, 1}, true, zero_vector, zero_vector},
      {"projections meeting on the cached axis", Unit_cube(), Cube({1, 0.5f, 0}), {1, 0, 0}, {1, 0.5f, 0.5f}, false,
       {1, 0, 0}, {1, 0.5f, 0.5f}},
      {"a cached point the solids have left behind", Unit_cube(), Cube({2, 0, 0}), {1, 0, 0}, {5, 0, 0}, false,
       {1, 0, 0}, {1, 0, 1}},
  };
  for (const separation_case_type& c : cases) {
    Open(18);
    Put(c.a);
    Put(c.b);
    Put(c.cached_axis);
    Put(c.cached_point);
    Exec_native_method(kCpCpOverlap);
    vector_type normal = Get_local_vector(13), point = Get_local_vector(16);
    Pop_stack_frame();
    Free_owned();
    EXPECT_EQ(Pop_boolean_operand(), c.overlap) << c.name;
    EXPECT_EQ(normal, c.normal) << c.name;
    EXPECT_EQ(point, c.point) << c.name;
  }
}

TEST_F(ConvexNatives, SweptSpheresTouchStrictlyAndSweptVerticesInclusively) {
  // Sphere 1 at the origin moves; both spheres have radius r.
  struct sphere_sweep_type {
    float r;
    vector_type c2;
    vector_type motion;
    bool expected;
  };
  const sphere_sweep_type sweeps[] = {
      {1, {2, 0, 0}, zero_vector, false},   // touching is no hit
      {1, {1.9f, 0, 0}, zero_vector, true},
      {1, {2.9f, 0, 0}, zero_vector, false},
      {1, {2.9f, 0, 0}, {1, 0, 0}, true},   // the path comes within 2
      {1, {0, 3, 0}, {1, 0, 0}, false},
      {1.6f, {5, 3, 0}, {10, 0, 0}, true},  // passes 3 from the still centre, its middle nearest
      {1.4f, {5, 3, 0}, {10, 0, 0}, false},
      {1, {5, 5, 5}, {10, 10, 10}, true},   // straight through, along the still sphere's diagonal
      {1, {5, 6, 5}, {10, 10, 10}, true},   // 0.8 beside that line
      {1, {5, 8, 5}, {10, 10, 10}, false},
  };
  for (const sphere_sweep_type& s : sweeps) {
    Open(11);
    Put(s.r);
    Put(vector_type{0, 0, 0});
    Put(s.r);
    Put(s.c2);
    Put(s.motion);
    EXPECT_EQ(Boolean_of(kSpherePassesSphere), s.expected) << s.r << " " << s.c2.x << "," << s.c2.y;
  }

  // A vertex exactly the radius from a still sphere is a hit.
  const std::pair<float, bool> radii[] = {{2.0f, true}, {1.99f, false}};
  for (auto [r, expected] : radii) {
    Open(4 + 3 + 26 + 1);
    Put(Unit_cube());
    Put(r);
    Put(vector_type{0, 0, -2});
    Put_trans(zero_vector);
    Put_trans(zero_vector);
    Put(false);
    EXPECT_EQ(Boolean_of(kSpherePassesCp), expected) << r;
  }
}

// A flat square slides by 10 along x past a still sphere in its plane, so that the sphere's centre path
// never crosses a face plane and only the vertex paths can hit: its nearest corner passes 3 from the centre.
TEST_F(ConvexNatives, ASweptVertexPassingBesideAStillSphereHits) {
  const solid_type square = {{{-5, -1, 0}, {-4, -1, 0}, {-4, 0, 0}, {-5, 0, 0}},
                             {{1, 2}, {2, 3}, {3, 4}, {4, 1}},
                             {1, 2, 3, 4, 0, -4, -3, -2, -1, 0}};
  const std::pair<float, bool> radii[] = {{3.2f, true}, {3.0f, true}, {2.9f, false}};
  for (auto [r, expected] : radii) {
    for (bool reverse : {false, true}) {
      Open(4 + 3 + 26 + 1);
      Put(square);
      Put(r);
      Put(vector_type{0, 3, 0});
      Put_trans(reverse ? zero_vector : vector_type{10, 0, 0});
      Put_trans(reverse ? vector_type{10, 0, 0} : zero_vector);
      Put(reverse);
      EXPECT_EQ(Boolean_of(kSpherePassesCp), expected) << r << " reverse " << reverse;
    }
  }
}

TEST_F(ConvexNatives, ReverseWithExchangedTransformationsGivesTheSameAnswer) {
  for (float height : {1.5f, 4.0f}) {
    bool answers[2];
    for (int reverse = 0; reverse < 2; reverse++) {
      Open(34);
      Put(Unit_cube());
      Put(0.25f);
      Put(vector_type{0.5f, 0.5f, height});
      Put_trans(reverse ? vector_type{0, 0, -2} : zero_vector);
      Put_trans(reverse ? zero_vector : vector_type{0, 0, -2});
      Put(reverse == 1);
      answers[reverse] = Boolean_of(kSpherePassesCp);
    }
    EXPECT_EQ(answers[0], answers[1]) << height;
    EXPECT_EQ(answers[0], height < 3.0f) << height;
  }
}

TEST_F(ConvexNatives, AMovingCornerThatCrossesAFaceHits) {
  const std::pair<float, bool> drops[] = {{-0.5f, true}, {-0.1f, false}};
  for (auto [drop, expected] : drops) {
    Open(6 + 26);
    Put(Unit_cube());
    Put(Cube({0.4f, 0.4f, 1.2f}, 0.2f));
    Put_trans(zero_vector);
    Put_trans({0, 0, drop});
    EXPECT_EQ(Boolean_of(kCpPassesCp), expected) << drop;
  }
}

TEST_F(ConvexNatives, ABarSweptAcrossAnEdgeHits) {
  // A long thin bar b, beside a's top edge x = 1, moves across it.
  solid_type bar = Cube({0, 0, 0}, 1.0f);
  for (vector_type& v : bar.vertices) v = {v.x * 0.1f + 1.1f, v.y * 3.0f - 1.0f, v.z * 0.1f + 0.95f};
  Open(6 + 26);
  Put(Unit_cube());
  Put(bar);
  Put_trans(zero_vector);
  Put_trans({-0.3f, 0, 0});
  EXPECT_TRUE(Boolean_of(kCpPassesCp));
}

// Arrays with a number out of range, which each native must refuse before using it.
TEST_F(ConvexNatives, NumbersOutOfRangeStopTheRun) {
  std::mt19937 random(9);
  for (int trial = 0; trial < 40; trial++) {
    solid_type bad = Unit_cube();
    switch (trial % 3) {
      case 0:
        bad.edges[random() % bad.edges.size()][random() % 2] = (random() % 2) ? 0 : 9 + int32_t(random() % 100);
        break;
      case 1:
        bad.faces[random() % 4] = (random() % 2 ? 1 : -1) * (13 + int32_t(random() % 1000));
        break;
      default:
        bad.faces.insert(bad.faces.begin() + 5, {7, 0});  // a face of one edge
        break;
    }
    const int32_t rows[] = {kCpClosestSphere, kCpSphereOverlap};
    EXPECT_EQ(Ending_of(rows[trial % 2], bad), Ending::applet_error) << trial;
  }
}

// Vertex and edge numbers at the ends of the integer range are out of range like any other.
TEST_F(ConvexNatives, ExtremeNumbersStopTheRun) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  const std::vector<vector_type> two = {{0, 0, 0}, {1, 0, 0}};
  const std::pair<const char*, solid_type> cases[] = {
      {"least vertex number", {two, {{kMin, 1}}, {1, -1, 0}}},
      {"greatest vertex number", {two, {{1, kMax}}, {1, -1, 0}}},
      {"least edge number", {two, {{1, 2}}, {kMin, 1, 0}}},
      {"greatest edge number", {two, {{1, 2}}, {1, kMax, 0}}},
  };
  for (const auto& [what, solid] : cases) {
    EXPECT_EQ(Ending_of(kCpClosestSphere, solid), Ending::applet_error) << what;
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Solids with too few vertices, flat or degenerate ones, faces left open or missing, non-finite or huge ones.
std::vector<std::pair<const char*, solid_type>> Hostile_solids() {
  solid_type no_face_end = Unit_cube(), no_faces = Unit_cube(), flat = Unit_cube(), same = Unit_cube(),
             nan = Unit_cube();
  no_face_end.faces = {1, 2, 3, 4};
  no_faces.faces.clear();
  for (vector_type& v : flat.vertices) v.z = 0;
  for (vector_type& v : same.vertices) v = {0.5f, 0.5f, 0.5f};
  nan.vertices[6] = {kNaN, kNaN, kNaN};
  return {
      {"empty", {}},
      {"one vertex", {{{0, 0, 0}}, {}, {}}},
      {"two vertices", {{{0, 0, 0}, {1, 0, 0}}, {{1, 2}}, {1, -1, 0}}},
      {"a triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2}, {2, 3}, {3, 1}}, {1, 2, 3, 0, -3, -2, -1, 0}}},
      {"no face end", no_face_end},
      {"edges without faces", no_faces},
      {"a degenerate edge", {{{0, 0, 0}, {1, 0, 0}}, {{1, 1}, {2, 2}}, {1, 2, 0}}},
      {"flat cube", flat},
      {"all equal", same},
      {"NaN vertex", nan},
      {"huge cube", Cube(zero_vector, 1e38f)},
  };
}

TEST_F(ConvexNatives, EveryNativeAnswersForDegenerateSolids) {
  const solid_type cube = Unit_cube();
  const float radii[] = {1, 0, -1, kNaN, kInf, 1e38f};
  for (const auto& [what, solid] : Hostile_solids()) {
    SCOPED_TRACE(what);
    for (float r : radii) {
      Open(7);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Drop(kCpClosestSphere);
      Open(7);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Drop(kCpSphereOverlap);
      Open(7 + 13 + 13 + 1);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Put_trans({0, 0, 0});
      Put_trans({0, 0, r});
      Put(false);
      Drop(kSpherePassesCp);
    }
    for (bool solid_first : {true, false}) {
      Open(6);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Drop(kCpClosestCp);
      Open(18);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Put(vector_type{0, 0, 0});
      Put(vector_type{0, 0, 0});
      Drop(kCpCpOverlap);
      Open(6 + 26);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Put_trans({0, 0, 0});
      Put_trans({0.5f, 0.5f, 0.5f});
      Drop(kCpPassesCp);
    }
  }
}

TEST_F(ConvexNatives, SpheresWithNonFiniteNumbersAnswer) {
  const float values[] = {0, kNaN, kInf, -kInf, 1e38f};
  for (float v : values) {
    Open(8);
    Put(v);
    Put(vector_type{v, 0, 0});
    Put(1.0f);
    Put(vector_type{0, 0, 0});
    Drop(kSphereClosestSphere);
    Open(8);
    Put(1.0f);
    Put(vector_type{0, 0, 0});
    Put(v);
    Put(vector_type{0, 0, 0});
    Drop(kSphereSphereOverlap);
    Open(11);
    Put(v);
    Put(vector_type{0, 0, 0});
    Put(1.0f);
    Put(vector_type{2, 0, 0});
    Put(vector_type{v, v, v});
    Drop(kSpherePassesSphere);
  }
}

}  // namespace
