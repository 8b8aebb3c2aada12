// The collision natives in whole programs: vertex queries over shapes passed by reference, traced rays before
// and after the first picture, shapes touching, inside one another or degenerate, and the eye ray through a
// point of the window.
#include <gtest/gtest.h>

#include <string>

#include "collision_query_support.h"
#include "native_shape_support.h"
#include "modeller/grid_prims.h"
#include "natives/exec_native_collision.h"
#include "program/stmts.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"

namespace {

using namespace collisiontest;

// Tests the collision natives from two sides. CollisionNatives assembles a small program with the
// builder b, runs it with Output() and compares the text it writes, where each "built " shows that
// a ball's code ran. ProjectNative calls its native directly by this row number and pops the
// vector it returns. It sets the window, eye and projection globals by hand, so its TearDown has
// to put the projection and the eye back for later tests.
constexpr int32_t kProject = 102;

class CollisionNatives : public CollisionQueryTest {
 protected:
  // A shape that writes "built " and makes a sphere.
  decl_type* Ball(vector_type centre, float radius) {
    // The text is written each time the shape's code runs, so the output also shows whether and
    // how often a query built it. The angles 0 to 360 and -90 to 90 make a full sphere.
    decl_type* decl = b.Begin_code(shape, "ball");
    b.Body({b.Write_string("built "), b.Call(sphere_, {b.Vector(centre.x, centre.y, centre.z), b.Scalar(radius),
                                                       b.Scalar(0), b.Scalar(360), b.Scalar(-90), b.Scalar(90)})});
    b.End_code();
    return decl;
  }

  // A shape of one triangle.
  decl_type* Triangle(vector_type v1, vector_type v2, vector_type v3) {
    // The order of the vertices matters to the tie test, which expects the first one met to win.
    decl_type* decl = b.Begin_code(shape, "flat");
    b.Body({b.Call(triangle_, {V(v1), V(v2), V(v3)})});
    b.End_code();
    return decl;
  }

  // A shape that makes nothing.
  decl_type* Nothing() {
    decl_type* decl = b.Begin_code(shape, "nothing");
    b.End_code();
    return decl;
  }

  // Presets "point" and "normal" to a marker that a call must overwrite.
  void Mark_outs() { b.Main({b.Assign(point_, b.Vector(7, 7, 7)), b.Assign(normal_, b.Vector(7, 7, 7))}); }
  stmt_type* Draw_picture() { return b.Call(picture_, {}); }

  // Appends the lines to the main program in the order given, which is also the order of the
  // output.
  void Main_lines(std::initializer_list<Stmts> lines) {
    for (const Stmts& line : lines) b.Main(line);
  }
};

TEST_F(CollisionNatives, TheNearestVertexToAPointOrAPlaneIsInWorldCoordinates) {
  // The poles lie at z = 3 + 1 = 4 and 3 - 1 = 2. An answer in the sphere's own coordinates would
  // give 1 and -1 instead. The plane normal of length 2 must give the same vertex as the one of
  // length 1.
  decl_type* ball = Ball({0, 0, 3}, 1);
  Main_lines({{Closest_to_point({0, 0, 10}, ball), b.Write_line()},
              {Closest_to_point({0, 0, -10}, ball), b.Write_line()},
              {Closest_to_plane({0, 0, 10}, {0, 0, 1}, ball), b.Write_line()},
              {Closest_to_plane({0, 0, 10}, {0, 0, 2}, ball), b.Write_line()},
              {Closest_to_plane({0, 0, -10}, {0, 0, -1}, ball), b.Write_line()}});
  EXPECT_EQ(Output(),
            "built -0.0000 0.0000 4.0000\n"
            "built 0.0000 0.0000 2.0000\n"
            "built -0.0000 0.0000 4.0000\n"
            "built -0.0000 0.0000 4.0000\n"
            "built 0.0000 0.0000 2.0000\n");
}

TEST_F(CollisionNatives, AShapeWithoutVerticesGivesTheZeroVector) {
  // The radius is so small that no vertex of the sphere counts, though its code still runs and
  // writes "built ". The answer is the zero vector, not the centre (5, 5, 5).
  decl_type* speck = Ball({5, 5, 5}, 0.0000005f);
  decl_type* nothing = Nothing();
  Main_lines({{Closest_to_point({1, 1, 1}, speck), b.Write_line()},
              {Closest_to_plane({1, 1, 1}, {0, 0, 1}, nothing), b.Write_line()}});
  EXPECT_EQ(Output(), "built 0.0000 0.0000 0.0000\n0.0000 0.0000 0.0000\n");
}

TEST_F(CollisionNatives, OfEquallyNearVerticesTheFirstMetWins) {
  // All three vertices lie in the plane z = 0, and each is the square root of 2 away from (1, 1,
  // 0), so both queries are ties. Swapping the first two vertices changes the answer.
  decl_type* flat = Triangle({2, 0, 0}, {0, 2, 0}, {0, 0, 0});
  decl_type* turned = Triangle({0, 2, 0}, {2, 0, 0}, {0, 0, 0});
  Main_lines({{Closest_to_plane({0, 0, 0}, {0, 0, 1}, flat), b.Write_line()},
              {Closest_to_point({1, 1, 0}, flat), b.Write_line()},
              {Closest_to_plane({0, 0, 0}, {0, 0, 1}, turned), b.Write_line()}});
  const std::string out = Output();
  EXPECT_EQ(out, "2.0000 0.0000 0.0000\n2.0000 0.0000 0.0000\n0.0000 2.0000 0.0000\n");
}

TEST_F(CollisionNatives, BeforeAnyPictureARayHitsNothingAndTheShapeIsNotBuilt) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  Mark_outs();
  Ray_hits({0, 0, 5}, {0, 0, -1}, ball);
  // There is no "built " here, and the marker 7s are replaced by the ray's own start and
  // direction.
  EXPECT_EQ(Output(), "FALSE 0.0000 0.0000 5.0000 0.0000 0.0000 -1.0000\n");
}

// The sphere is traced from its facets: the rays down its axis meet it at a pole, where its facets meet.
TEST_F(CollisionNatives, AfterAPictureARayHitsTheUnitSphereFacingTheRayOrMissesWithItsInputs) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  b.Main({Draw_picture()});
  Ray_hits({0, 0, 5}, {0, 0, -1}, ball);
  Ray_hits({0, 0, -5}, {0, 0, 1}, ball);
  // Just off the axis the ray meets a flat facet at z = 0.9955, while a true unit sphere would be
  // met at about 0.9997. The facets lie inside the sphere, so the expected numbers depend on how
  // finely it is divided.
  Ray_hits({0.01f, 0.02f, 5}, {0, 0, -1}, ball);
  Ray_hits({5, 5, 5}, {0, 0, -1}, ball);
  EXPECT_EQ(Output(),
            "built TRUE 0.0000 0.0000 1.0000 0.0000 0.0000 1.0000\n"
            "built TRUE 0.0000 0.0000 -1.0000 0.0000 0.0000 -1.0000\n"
            "built TRUE 0.0100 0.0200 0.9955 0.0100 0.0201 0.9997\n"
            "built FALSE 5.0000 5.0000 5.0000 0.0000 0.0000 -1.0000\n");
}

TEST_F(CollisionNatives, ShapesTouchOnlyWhereAnEdgeCrossesASurface) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* near_ball = Ball({1.5f, 0, 0}, 1);
  decl_type* far_ball = Ball({5, 0, 0}, 1);
  // Lies wholly inside ball. The surfaces never cross, so the pair does not touch in either order.
  decl_type* small_ball = Ball({0, 0, 0}, 0.25f);
  Mark_outs();
  Shape_hits(ball, far_ball);
  Shape_hits(small_ball, ball);
  Shape_hits(ball, small_ball);
  // The centres are 1.5 apart and the radii add up to 2, so the surfaces cross, halfway at x =
  // 0.75.
  Shape_hits(ball, near_ball);
  // Without a contact both results are zero vectors, not the marker 7s. A missed ray differs: it
  // gives back its inputs.
  EXPECT_EQ(Output(),
            "built built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "built built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "built built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "built built TRUE 0.7500 0.5085 -0.3827 0.7625 -0.5170 0.3890\n")
      << "the crossing lies on the plane between the spheres, the normal against the crossing edge";
}

TEST_F(CollisionNatives, ADegenerateOrEmptyShapeTouchesNothing) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  decl_type* speck = Ball({0.5f, 0, 0}, 0.0000005f);
  decl_type* nothing = Nothing();
  Mark_outs();
  // The speck's centre lies inside the ball, so being inside is not enough to touch. Both orders
  // are tried because the two shapes take different parts in the query.
  Shape_hits(speck, ball);
  Shape_hits(ball, speck);
  Shape_hits(nothing, ball);
  Shape_hits(nothing, nothing);
  EXPECT_EQ(Output(),
            "built built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "built built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "built FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n"
            "FALSE 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\n");
}

TEST_F(CollisionNatives, AQueryLeavesTheFacetCountSet) {
  decl_type* ball = Ball({0, 0, 0}, 1);
  b.Main({Closest_to_point({0, 0, 0}, ball)});
  // Set after the program is put together but before Output() runs it, so the query starts with a
  // count of 3.
  Set_facets(3);
  Output();
  EXPECT_EQ(Get_facets(), facets);
}

// The eye ray through a point of the window, over a 200 x 100 perspective projection set up by hand.
class ProjectNative : public nativetest::NativeTest {
 protected:
  // These globals outlive a test. The test without a projection relies on none being left over
  // from an earlier one.
  void TearDown() override {
    Init_project();
    eye_trans = unit_trans;
    NativeTest::TearDown();
  }
  static void Project_window() {
    window_size = {200, 100};
    window_center = {100, 50};
    eye_trans = unit_trans;
    current_projection_ptr = New_projection(perspective, 60, {0, 0, 200, 100}, 1);
  }
  // Kind 1 takes the point in window pixels, kind 2 from -1 to 1 around the centre. The native
  // leaves its result on the operand stack, so it is popped at once.
  static vector_type Project(vector_type point, int32_t kind) {
    nativetest::Call_params().V(point).I(kind).Call(kProject);
    return Pop_vector_operand();
  }
};

// Compares exactly, without a tolerance, though 0 and -0 count as equal.
bool Same(vector_type a, vector_type b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(ProjectNative, WindowPixelsAndNormalisedPointsGiveTheSameRays) {
  Project_window();
  // The 9 in z must not matter, as the same ray is expected from a point with z = 0.
  const vector_type axis = Project({100, 50, 9}, 1);
  EXPECT_TRUE(Same(axis, Project({0, 0, 0}, 2)));
  EXPECT_EQ(axis.x, 0.0f);
  EXPECT_EQ(axis.z, 0.0f);
  EXPECT_GT(axis.y, 0.0f) << "the view axis of an unmoved eye looks along y";
  // With the centre at (100, 50), pixel x = 200 becomes (200 - 100) / 100 = 1. Pixel y = 0 becomes
  // (50 - 0) / 50 = 1, since rows count downward while the normalised y points up.
  EXPECT_TRUE(Same(Project({200, 50, 0}, 1), Project({1, 0, 0}, 2)));
  EXPECT_TRUE(Same(Project({100, 0, 0}, 1), Project({0, 1, 0}, 2)));
  EXPECT_GT(Project({100, 0, 0}, 1).z, 0.0f) << "the top row looks up";
}

TEST_F(ProjectNative, TheRayIsTurnedIntoWorldCoordinates) {
  Project_window();
  // Must follow Project_window, which resets the eye. World (0, 0, -1) becomes -1 times the last
  // vector, which is (0, 1, 0), the eye's forward axis. The ray has to be turned the opposite way,
  // from eye to world.
  eye_trans = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};  // world -z is the eye's forward
  const vector_type axis = Project({0, 0, 0}, 2);
  EXPECT_EQ(axis.x, 0.0f);
  EXPECT_NEAR(axis.y, 0.0f, 1e-6f);
  EXPECT_LT(axis.z, 0.0f);
}

TEST_F(ProjectNative, WithoutAProjectionTheRayIsZeroAndAnUnknownKindEndsTheRun) {
  EXPECT_TRUE(Same(Project({100, 50, 0}, 1), zero_vector));
  // Kind 3 gives zero here and ends the run below, so the missing projection is noticed before the
  // kind is looked at.
  EXPECT_TRUE(Same(Project({100, 50, 0}, 3), zero_vector));
  Project_window();
  runtimetest::Expect_bad_case([] { Project({100, 50, 0}, 3); });
}

}  // namespace
