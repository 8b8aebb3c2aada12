// The closest-approach, interpenetration and swept-collision natives over solids an applet can make
// hostile: no vertices, one or two, all equal or all in a plane, non-finite coordinates, radii and motions.
// Every native must answer without reading outside its tables.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/convex_polyhedron.h"

namespace {

// Feeds malformed solids, spheres and motions to the native rows and passes when each run comes
// back with an answer, whatever that answer is. A test opens a frame, fills its locals in order
// through Put, and Run then executes the row, frees the argument arrays and discards the result.
// The fixture's slot counter and its list of owned handles link these steps, so Open has to come
// before the first Put. The last test instead expects the run to end in an applet error, and so
// cleans up for itself.
enum convex_row : int32_t {
  kCpClosestCp = 250, kCpClosestSphere = 251, kSphereClosestSphere = 252, kSpherePassesSphere = 253,
  kSpherePassesCp = 254, kCpPassesCp = 255, kCpSphereOverlap = 256, kSphereSphereOverlap = 257,
  kCpCpOverlap = 258,
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct solid_type {
  const char* what;
  std::vector<vector_type> vertices;
  std::vector<std::array<int32_t, 2>> edges;  // vertex numbers from 1
  std::vector<int32_t> faces;                 // signed edge numbers, each face closed by 0
};

// Edges 1 to 4 ring the bottom, 5 to 8 the top, and 9 to 12 join vertex n to vertex n + 4.
const std::vector<std::array<int32_t, 2>> kCubeEdges = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                                        {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
// A negative number walks its edge backwards: -4, -3, -2, -1 visits vertices 1, 4, 3, 2 and back
// to 1, the bottom face.
const std::vector<int32_t> kCubeFaces = {-4, -3, -2, -1, 0, 5, 6, 7, 8, 0, 1, 10, -5, -9, 0,
                                         3, 12, -7, -11, 0, 2, 11, -6, -10, 0, 9, -8, -12, 4, 0};

std::vector<solid_type> Hostile_solids() {
  std::vector<vector_type> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<vector_type> flat = cube, same(8, {0.5f, 0.5f, 0.5f}), nan = cube, huge = cube;
  // Flattening puts vertices 5 to 8 on 1 to 4, so edges 9 to 12 have no length and the four side
  // faces no area.
  for (vector_type& v : flat) v.z = 0;
  // Index 6 is vertex number 7, a corner shared by three edges and three faces.
  nan[6] = {kNaN, kNaN, kNaN};
  // 1e38 still fits in a float, but its square overflows to infinity, so lengths and dot products
  // do too.
  for (vector_type& v : huge) v = v * 1e38f;
  return {
      {"empty", {}, {}, {}},
      {"one vertex", {{0, 0, 0}}, {}, {}},
      {"two vertices", {{0, 0, 0}, {1, 0, 0}}, {{1, 2}}, {1, -1, 0}},
      {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2}, {2, 3}, {3, 1}}, {1, 2, 3, 0, -3, -2, -1, 0}},
      {"no face end", cube, kCubeEdges, {1, 2, 3, 4}},
      {"edges without faces", cube, kCubeEdges, {}},
      {"a degenerate edge", {{0, 0, 0}, {1, 0, 0}}, {{1, 1}, {2, 2}}, {1, 2, 0}},
      {"flat cube", flat, kCubeEdges, kCubeFaces},
      {"all equal", same, kCubeEdges, kCubeFaces},
      {"NaN vertex", nan, kCubeEdges, kCubeFaces},
      {"huge cube", huge, kCubeEdges, kCubeFaces},
  };
}

class HostileConvex : public nativetest::NativeTest {
 protected:
  // The count must equal the slots the row uses: a solid takes 3, a scalar or boolean 1, a vector
  // 3 and a transformation 13.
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
  // Takes 13 slots: one leading integer, three axes and the origin. The axes are the unit ones, so
  // only the origin can express a motion.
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
  // Runs the row and drops its answer.
  void Run(int32_t row) {
    Exec_native_method(row);
    // The answer stays on the operand stack while the frame and the argument arrays go; it is
    // popped last.
    Pop_stack_frame();
    for (int32_t& h : owned_) {
      // An array without elements may have handle 0, which there is nothing to free.
      if (h) Free_handle(&h);
    }
    owned_.clear();
    // Relies on the row order: 250 to 252 answer with a handle the caller must free, later rows
    // with a boolean.
    if (row <= kSphereClosestSphere) {
      int32_t result = Pop_handle_operand();
      Free_handle(&result);
    } else {
      Pop_boolean_operand();
    }
  }

  static int32_t Vector_array(const std::vector<vector_type>& values) {
    int32_t h = New_row_array(1, int32_t(values.size()), 3);
    // Elements follow a three-slot header, so vector 0 starts at slot 4 and vector 1 at slot 7.
    for (size_t i = 0; i < values.size(); i++) Set_handle_vector(h, long(4 + 3 * i), values[i]);
    return h;
  }
  static int32_t Integer_array(const std::vector<int32_t>& values) {
    int32_t h = New_row_array(1, int32_t(values.size()), 1);
    for (size_t i = 0; i < values.size(); i++) Set_handle_integer(h, long(4 + i), values[i]);
    return h;
  }
  static int32_t Edge_array(const std::vector<std::array<int32_t, 2>>& edges) {
    int32_t h = New_handle(6 + 2 * long(edges.size()));
    // Slots 2 and 3 hold the bounds 1 and n, slots 5 and 6 the bounds 1 and 2. Rows begin at slot
    // 7, so the second edge lies in slots 9 and 10.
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

TEST_F(HostileConvex, EveryNativeAnswersForDegenerateSolids) {
  const solid_type cube = {"cube", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                                    {0, 1, 1}},
                           kCubeEdges, kCubeFaces};
  const float radii[] = {1, 0, -1, kNaN, kInf, 1e38f};
  for (const solid_type& solid : Hostile_solids()) {
    SCOPED_TRACE(solid.what);
    for (float r : radii) {
      Open(7);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Run(kCpClosestSphere);
      Open(7);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Run(kCpSphereOverlap);
      Open(7 + 13 + 13 + 1);
      Put(solid);
      Put(r);
      Put(vector_type{0.5f, 0.5f, 3});
      Put_trans({0, 0, 0});
      // The radius doubles as the z motion, so NaN, infinity and 1e38 reach the swept path as
      // well; 0 gives no motion at all.
      Put_trans({0, 0, r});
      Put(false);
      Run(kSpherePassesCp);
    }
    // The sound cube takes the other place, so the hostile solid is tried as both first and second
    // argument.
    for (bool solid_first : {true, false}) {
      Open(6);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Run(kCpClosestCp);
      // The arguments fill 12 slots; the other 6, from 13 and 16, receive the separating normal
      // and point.
      Open(18);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Put(vector_type{0, 0, 0});
      Put(vector_type{0, 0, 0});
      Run(kCpCpOverlap);
      Open(6 + 26);
      Put(solid_first ? solid : cube);
      Put(solid_first ? cube : solid);
      Put_trans({0, 0, 0});
      Put_trans({0.5f, 0.5f, 0.5f});
      Run(kCpPassesCp);
    }
  }
}

TEST_F(HostileConvex, SpheresWithNonFiniteNumbersAnswer) {
  const float values[] = {0, kNaN, kInf, -kInf, 1e38f};
  for (float v : values) {
    Open(8);
    Put(v);
    // With v = 0 the centres coincide, leaving no direction between them; the other values make
    // the centre distance NaN, infinite or too large to square.
    Put(vector_type{v, 0, 0});
    Put(1.0f);
    Put(vector_type{0, 0, 0});
    Run(kSphereClosestSphere);
    Open(8);
    Put(1.0f);
    Put(vector_type{0, 0, 0});
    Put(v);
    Put(vector_type{0, 0, 0});
    Run(kSphereSphereOverlap);
    Open(11);
    Put(v);
    Put(vector_type{0, 0, 0});
    Put(1.0f);
    Put(vector_type{2, 0, 0});
    Put(vector_type{v, v, v});
    Run(kSpherePassesSphere);
  }
}

// Vertex and edge numbers at the ends of the integer range are out of range like any other.
TEST_F(HostileConvex, ExtremeNumbersStopTheRun) {
  // kMin has no positive counterpart in 32 bits, so negating it, or subtracting 1 to get an index,
  // would overflow.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  const std::vector<vector_type> two = {{0, 0, 0}, {1, 0, 0}};
  const solid_type cases[] = {
      {"least vertex number", two, {{kMin, 1}}, {1, -1, 0}},
      {"greatest vertex number", two, {{1, kMax}}, {1, -1, 0}},
      {"least edge number", two, {{1, 2}}, {kMin, 1, 0}},
      {"greatest edge number", two, {{1, 2}}, {1, kMax, 0}},
  };
  for (const solid_type& c : cases) {
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
      Open(7);
      Put(c);
      Put(1.0f);
      Put(vector_type{3, 3, 3});
      Run(kCpClosestSphere);
    });
    EXPECT_EQ(outcome.ending, runtimetest::Ending::applet_error) << c.what;
    // A run stopped inside the native does not reach the clean-up in Run, so the arrays are freed
    // here and the stacks set up afresh for the next case.
    for (int32_t& h : owned_) {
      if (h) Free_handle(&h);
    }
    owned_.clear();
    Init_stacks();
    Push_stack(kGlobals);
  }
}

}  // namespace
