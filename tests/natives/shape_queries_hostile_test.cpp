// The collision natives over shapes an applet can make hostile: non-finite and huge radii, angles and ray
// directions, a shape queried against itself, a query run while another query builds its shapes, and
// queries after a vertex query has freed the objects of the query before it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "collision_query_support.h"
#include "native_shape_support.h"

namespace {

using namespace collisiontest;

// Builds small programs out of native shapes with the builder b, runs them, and checks either that
// the run returned or the exact text it printed. Statements handed to b.Main, directly or through
// the hit helpers, run in the order they were added, so queries placed one after another share a
// single run and whatever state earlier ones leave behind. Shapes and rays with non-finite, huge
// or degenerate input are held only to ending, since their answers are not compared. The finite
// cases compare printed answers to show that queries do not disturb one another.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class HostileShapeQueries : public CollisionQueryTest {
 protected:
  void SetUp() override {
    CollisionQueryTest::SetUp();
    // The sphere native comes from the base fixture. For the ones declared below, the last two
    // numbers are how many vectors and scalars the native takes, and the table's entries must
    // supply exactly that many: a torus takes 2 and 6.
    natives_[kSphere] = sphere_;
    natives_[kCylinder] = Native_shape("cylinder", kCylinder, 2, 3);
    natives_[kCone] = Native_shape("cone", kCone, 2, 4);
    natives_[kDisk] = Native_shape("disk", kDisk, 2, 3);
    natives_[kRing] = Native_shape("ring", kRing, 2, 4);
    natives_[kTorus] = Native_shape("torus", kTorus, 2, 6);
  }

  // A shape of one native primitive: its vectors, then its scalars.
  decl_type* Primitive(int32_t row, std::vector<vector_type> vectors, std::vector<float> scalars) {
    decl_type* decl = b.Begin_code(shape, "primitive");
    std::vector<expr_type*> a;
    for (vector_type v : vectors) a.push_back(V(v));
    for (float s : scalars) a.push_back(b.Scalar(s));
    // The row must be one that SetUp filled, because other entries of natives_ are null.
    b.Body({Call_of(natives_[row], a)});
    b.End_code();
    return decl;
  }
  // A call of a native shape of 5 to 8 arguments.
  stmt_type* Call_of(decl_type* native, const std::vector<expr_type*>& a) {
    // The count is vectors plus scalars: a cylinder gives 2 + 3 = 5, a sphere 1 + 5 = 6, a torus 2
    // + 6 = 8. The default case reads eight arguments, so a shorter list than five must not get
    // here.
    switch (a.size()) {
      case 5: return b.Call(native, {a[0], a[1], a[2], a[3], a[4]});
      case 6: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5]});
      case 7: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
      default: return b.Call(native, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    }
  }
  // A full sphere: longitudes 0 to 360 and latitudes -90 to 90, in degrees.
  decl_type* Ball(vector_type centre, float radius) {
    return Primitive(kSphere, {centre}, {radius, 0, 360, -90, 90});
  }

  // Only the boolean answer.
  void Write_answer(expr_type* answer) override { b.Main({b.Write(boolean_write, answer), b.Write_line()}); }

  // Indexed by native row number, so a row used here must stay below 64.
  decl_type* natives_[64] = {};
};

struct hostile_shape_type {
  const char* what;
  int32_t row;
  std::vector<vector_type> vectors;
  std::vector<float> scalars;
};

const vector_type kUp{0, 0, 1}, kDown{0, 0, -1}, kO{0, 0, 0};

// The 1e38 entries are finite floats, but squaring them overflows to infinity, so they reach
// non-finite arithmetic from input that passes a finiteness test. Equal cylinder ends leave an
// axis of zero length.
const hostile_shape_type kHostileShapes[] = {
    {"sphere radius NaN", kSphere, {kO}, {kNaN, 0, 360, -90, 90}},
    {"sphere radius inf", kSphere, {kO}, {kInf, 0, 360, -90, 90}},
    {"sphere radius 1e38", kSphere, {kO}, {1e38f, 0, 360, -90, 90}},
    {"sphere longitudes NaN", kSphere, {kO}, {1, kNaN, kNaN, -90, 90}},
    {"sphere longitudes inf", kSphere, {kO}, {1, -kInf, kInf, -90, 90}},
    {"sphere longitudes 1e38", kSphere, {kO}, {1, -1e38f, 1e38f, -90, 90}},
    {"sphere latitudes NaN", kSphere, {kO}, {1, 0, 360, kNaN, kNaN}},
    {"sphere latitudes inf", kSphere, {kO}, {1, 0, 360, -kInf, kInf}},
    {"sphere centre NaN", kSphere, {{kNaN, 0, 0}}, {1, 0, 360, -90, 90}},
    {"cylinder radius NaN", kCylinder, {kUp, kDown}, {kNaN, 0, 360}},
    {"cylinder equal ends", kCylinder, {kUp, kUp}, {1, 0, 360}},
    {"cylinder ends inf", kCylinder, {{0, 0, kInf}, kDown}, {1, 0, 360}},
    {"cone radii NaN", kCone, {kUp, kDown}, {kNaN, kNaN, 0, 360}},
    {"cone radii inf", kCone, {kUp, kDown}, {kInf, 1, 0, 360}},
    {"disk normal zero", kDisk, {kO, kO}, {1, 0, 360}},
    {"disk normal NaN", kDisk, {kO, {kNaN, kNaN, kNaN}}, {1, kNaN, 360}},
    {"ring radii inf", kRing, {kO, kUp}, {kInf, 1, 0, 360}},
    {"ring radii NaN", kRing, {kO, kUp}, {kNaN, kNaN, 0, 360}},
    {"torus radii NaN", kTorus, {kO, kUp}, {kNaN, 1, 0, 360, 0, 360}},
    {"torus radii inf", kTorus, {kO, kUp}, {0.5f, kInf, 0, 360, 0, 360}},
    {"torus angles NaN", kTorus, {kO, kUp}, {0.5f, 1, kNaN, 360, 0, kNaN}},
};

TEST_F(HostileShapeQueries, VertexQueriesOverNonFiniteShapesEnd) {
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    // Each shape ends its own output line, so on failure the printed output shows how far through
    // the table the run came.
    b.Main({Closest_to_point({1, 2, 3}, shape), b.Write_line()});
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, TouchQueriesOverNonFiniteShapesEnd) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    Shape_hits(shape, ball);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, RaysOverNonFiniteShapesEnd) {
  // The tests that trace rays call picture_ ahead of their first ray; keep that order when adding
  // queries.
  b.Main({b.Call(picture_, {})});
  for (const hostile_shape_type& s : kHostileShapes) {
    decl_type* shape = Primitive(s.row, s.vectors, s.scalars);
    Ray_hits({0, 0, 5}, {0, 0, -1}, shape);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

TEST_F(HostileShapeQueries, NonFiniteOrZeroRaysEnd) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  b.Main({b.Call(picture_, {})});
  const vector_type origins[] = {{0, 0, 5}, {kNaN, 0, 5}, {0, 0, kInf}, {1e38f, 1e38f, 1e38f}};
  // Besides zero and non-finite directions, two are finite but have a squared length outside float
  // range: 1e38 overflows to infinity and 1e-30 underflows to zero. With four origins this makes
  // 20 rays.
  const vector_type directions[] = {{0, 0, 0}, {kNaN, kNaN, kNaN}, {0, 0, -kInf}, {0, 0, -1e38f}, {1e-30f, 0, 0}};
  for (vector_type o : origins) {
    for (vector_type d : directions) Ray_hits(o, d, ball);
  }
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
}

// A shape against itself touches wherever their facets cross, the same before and after other queries.
TEST_F(HostileShapeQueries, AShapeAgainstItselfAnswersAlike) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  Shape_hits(ball, ball);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  Shape_hits(ball, ball);
  EXPECT_EQ(Output(), "TRUE\n-0.0000 0.0000 1.0000\nTRUE\n");
}

// A shape whose building runs a query of its own: the outer query still answers for its own shapes.
TEST_F(HostileShapeQueries, AQueryInsideAShapeLeavesTheOuterQueryItsShapes) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* near_ball = Ball({4.5f, 0, 0}, 1);
  decl_type* asking = b.Begin_code(shape, "asking");
  // Building this shape prints the inner query's answer and a space, then adds a unit sphere at x
  // = 3, well apart from the ball the inner query looks at.
  b.Body({Closest_to_point({0, 0, 5}, ball), b.Write_string(" "),
          b.Call(natives_[kSphere], {V({3, 0, 0}), b.Scalar(1), b.Scalar(0), b.Scalar(360), b.Scalar(-90),
                                     b.Scalar(90)})});
  b.End_code();
  b.Main({b.Call(picture_, {})});
  b.Main({Closest_to_point({3, 0, 5}, asking), b.Write_line()});
  // The sphere at x = 3 and near_ball at 4.5 overlap, while the inner query's ball at the origin
  // ends at x = 1. Answering with the wrong shape would therefore print FALSE here, and likewise
  // for the ray at x = 3.
  Shape_hits(asking, near_ball);
  Ray_hits({3, 0, 5}, {0, 0, -1}, asking);
  EXPECT_EQ(Output(),
            "-0.0000 0.0000 1.0000 3.0000 0.0000 1.0000\n"
            "-0.0000 0.0000 1.0000 TRUE\n"
            "-0.0000 0.0000 1.0000 TRUE\n");
}

// A vertex query frees the objects of the query before it; the ray-tracing form of those objects must go
// with them, or a later shape given the same object ids is traced as the freed one.
TEST_F(HostileShapeQueries, AfterAVertexQueryRaysAndTouchesSeeTheShapesOfTheirOwnQuery) {
  // A triangle in the plane z = 0, reaching from x - 1 to x + 1, so flat(0) and flat(10) have the
  // same structure but no common point.
  auto flat = [&](float x) {
    decl_type* decl = b.Begin_code(shape, "flat");
    b.Body({b.Call(triangle_, {V({x - 1, -1, 0}), V({x + 1, -1, 0}), V({x, 1, 0})})});
    b.End_code();
    return decl;
  };
  decl_type* here = flat(0);
  decl_type* there = flat(10);
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* near_ball = Ball({1.5f, 0, 0}, 1);
  b.Main({b.Call(picture_, {})});
  Ray_hits({0, 0, 5}, {0, 0, -1}, here);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  // This ray at x = 0 misses the triangle around x = 10; TRUE would mean it was traced as the
  // freed one around 0. The next ray, at x = 10, shows that the new triangle itself is found.
  Ray_hits({0, 0, 5}, {0, 0, -1}, there);
  Ray_hits({10, 0, 5}, {0, 0, -1}, there);
  Shape_hits(ball, near_ball);
  b.Main({Closest_to_point({0, 0, 5}, ball), b.Write_line()});
  // The centres are 1.5 apart and the radii add up to 2, so the balls touch, and must still do so
  // after the vertex query in between.
  Shape_hits(ball, near_ball);
  EXPECT_EQ(Output(),
            "TRUE\n-0.0000 0.0000 1.0000\n"
            "FALSE\nTRUE\n"
            "TRUE\n-0.0000 0.0000 1.0000\n"
            "TRUE\n");
}

}  // namespace
