// The physics debug view through a recording OpenGL seam: what each shape draws, in which order, and
// nothing before the world or with debug mode off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/transform_stack.h"
#include "natives/physics_gl.h"
#include "physics_test_support.h"

namespace {

using physicstest::At;

// Notes every call as a line of text.
class RecordingGL : public CPhysicsGL {
 public:
  bool Ready() override { return true; }
  void Wire_mode(bool on) override { Note(on ? "wire on" : "wire off"); }
  void Push_matrix() override { Note("push"); }
  void Pop_matrix() override { Note("pop"); }
  void Mult_matrix(const double m[16]) override {
    // Only the translation of the column-major matrix is noted. A wrong rotation therefore shows
    // in these lines only where it displaces an origin.
    Note("mult " + Numbers({m[12], m[13], m[14]}));
  }
  void Translate(float x, float y, float z) override { Note("translate " + Numbers({x, y, z})); }
  void Rotate(float degrees, float x, float y, float z) override { Note("rotate " + Numbers({degrees, x, y, z})); }
  void Scale(float x, float y, float z) override { Note("scale " + Numbers({x, y, z})); }
  void Color(float r, float g, float b) override { Note("color " + Numbers({r, g, b})); }
  // Anything other than kQuads is noted as lines.
  void Begin(unsigned primitive) override { Note(primitive == kQuads ? "begin quads" : "begin lines"); }
  void End() override { Note("end"); }
  void Normal(float x, float y, float z) override { Note("normal " + Numbers({x, y, z})); }
  void Vertex(double x, double y, double z) override { Note("vertex " + Numbers({x, y, z})); }
  void Sphere(double radius, int slices, int stacks) override { Note("sphere " + Numbers({radius, double(slices), double(stacks)})); }
  void Cylinder(double radius, double height, int slices, int stacks) override {
    Note("cylinder " + Numbers({radius, height, double(slices), double(stacks)}));
  }

  // In call order, which the tests rely on. The list grows over several Render calls unless a test
  // clears it.
  std::vector<std::string> calls;

  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }

 private:
  void Note(const std::string& text) { calls.push_back(text); }
  static std::string Numbers(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) {
      char buffer[32];
      // Adding 0.0 in place of a zero value removes the sign of -0.0, which %g would print as
      // "-0". Six significant digits are kept, and tests that parse the numbers back have to allow
      // for that.
      std::snprintf(buffer, sizeof buffer, "%s%g", text.empty() ? "" : " ", v == 0 ? 0.0 : v);
      text += buffer;
    }
    return text;
  }
};

// Puts the recorder in place of the drawing seam for the length of one test. The seam and the
// transform mode are shared with the rest of the program, so both are saved in SetUp and put back
// in TearDown.
class PhysicsDebugDraw : public physicstest::PhysicsTest {
 protected:
  void SetUp() override {
    // The base comes first, since world_ is used further down.
    PhysicsTest::SetUp();
    previous_ = CPhysicsGL::Install(&gl_);
    previous_mode_ = Get_trans_mode();
    Set_trans_mode(postmultiply_trans);  // as the scene is drawn: a body's pose first, then world to eye
    stack_ = New_trans_stack();
    stack_->levels[0].origin = {0, 10, 0};  // world to eye: ten units ahead
    world_->setDebugMode(true);
  }
  void TearDown() override {
    Free_trans_stack(&stack_);
    // The old mode and seam are restored before the fixture goes: gl_ is a member of it, and a
    // seam still installed would point to a destroyed object.
    Set_trans_mode(previous_mode_);
    CPhysicsGL::Install(previous_);
    PhysicsTest::TearDown();
  }
  void Render() { CBulletEngine::render(stack_); }

  RecordingGL gl_;
  CPhysicsGL* previous_ = nullptr;
  trans_stack_type* stack_ = nullptr;
  trans_mode_type previous_mode_ = premultiply_trans;
};

TEST_F(PhysicsDebugDraw, NothingBeforeTheWorldOrWithDebugModeOff) {
  world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0}));
  world_->setDebugMode(false);
  Render();
  EXPECT_TRUE(gl_.calls.empty());
  // From here world_ no longer refers to a live world, so the test uses only the static functions.
  CBulletEngine::Release();
  Render();
  EXPECT_TRUE(gl_.calls.empty());
  // Instance makes a world when there is none; Render must look for one without doing so.
  EXPECT_FALSE(CBulletEngine::Exists()) << "drawing builds no world";
}

TEST_F(PhysicsDebugDraw, ABoxDrawsItsFacesFromTheLastToTheFirst) {
  world_->createActorBox(1, 0.5f, 0.25f, 1, 0, At({1, 2, 3}));
  Render();
  // The pose (1, 2, 3) seen through the eye's offset of 10 along y gives 1 12 3. The half extents
  // 1, 0.5 and 0.25 are doubled into the scale, because the faces are those of a unit cube with
  // corners at 0.5 and -0.5.
  const std::vector<std::string> expected_start = {"wire on", "push", "mult 1 12 3", "color 1 0 0", "scale 2 1 0.5"};
  // Checked with ASSERT because the next line takes five iterators into the list; the vertex count
  // is treated likewise before its first four are taken.
  ASSERT_GE(gl_.calls.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(gl_.calls.begin(), gl_.calls.begin() + 5), expected_start);
  EXPECT_EQ(gl_.Starting("normal"),
            (std::vector<std::string>{"normal 0 0 -1", "normal 0 0 1", "normal 0 -1 0", "normal 1 0 0", "normal 0 1 0",
                                      "normal -1 0 0"}));
  EXPECT_EQ(gl_.Count("begin quads"), 6);
  std::vector<std::string> vertices = gl_.Starting("vertex");
  ASSERT_EQ(vertices.size(), 24u);
  // Face 5 is vertices 7, 4, 0, 3.
  EXPECT_EQ(std::vector<std::string>(vertices.begin(), vertices.begin() + 4),
            (std::vector<std::string>{"vertex 0.5 0.5 -0.5", "vertex 0.5 -0.5 -0.5", "vertex -0.5 -0.5 -0.5",
                                      "vertex -0.5 0.5 -0.5"}));
  EXPECT_EQ(gl_.calls.back(), "wire off");
  // The matrix is popped before wire mode ends, so the push at the start is balanced.
  EXPECT_EQ(gl_.calls[gl_.calls.size() - 2], "pop");
}

TEST_F(PhysicsDebugDraw, ACapsuleIsACylinderAlongYWithTwoSpheres) {
  world_->createActorCapsule(2, 0.5f, 1, 0, At({0, 0, 0}));
  Render();
  // The cylinder is drawn along z, so turning by -90 degrees about x lays it along y, and moving
  // back by 1, half its length, centres it. Its own push and pop keep that rotation from the
  // spheres, which sit at y = -1 and, after a further 2, at y = 1.
  const std::vector<std::string> expected = {
      "wire on", "push", "mult 0 10 0", "color 1 0 0", "push", "rotate -90 1 0 0", "translate 0 0 -1",
      "cylinder 0.5 2 15 10", "pop", "push", "translate 0 -1 0", "sphere 0.5 10 10", "translate 0 2 0",
      "sphere 0.5 10 10", "pop", "pop", "wire off"};
  EXPECT_EQ(gl_.calls, expected);
}

TEST_F(PhysicsDebugDraw, AGroupOfTwoBoxesIsDrawnUnderTheGroupsPose) {
  int a = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0}));
  int b = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({2, 0, 0}));
  btTransform pose;
  // Group -1 makes a new group, which gets number 0; the next call adds the second box to it. The
  // pose is only an output and is not used here.
  world_->addShapeToGroup(a, -1, pose);
  world_->addShapeToGroup(b, 0, pose);
  Render();
  EXPECT_EQ(gl_.Count("begin quads"), 12) << "two boxes";
  // Only the group's matrix includes the eye's offset of 10. The children are placed relative to
  // the group, at 2 0 0 and 0 0 0, inside its push.
  EXPECT_EQ(gl_.Starting("mult"), (std::vector<std::string>{"mult 0 10 0", "mult 2 0 0", "mult 0 0 0"}))
      << "the group's pose, then its children last first";
}

TEST_F(PhysicsDebugDraw, ACompoundOfThreePartsAndAPlane) {
  world_->addCompoundSphere(0.5f, At({0, 0, 1}));
  world_->addCompoundCylinder(2, 0.5f, At({0, 0, 2}));
  world_->addCompoundBox(0.5f, 0.5f, 0.5f, At({0, 0, 3}));
  world_->createActorCompound(1, 0, At({0, 0, 0}));
  world_->createActorPlane({0, 0, 1}, 0, 0);
  Render();
  EXPECT_EQ(gl_.Count("sphere"), 1);
  // The cylinder's first argument is half its length: 2 is drawn as height 4. The capsule's is the
  // whole length between its sphere centres.
  EXPECT_EQ(gl_.Count("cylinder 0.5 4 15 10"), 1);
  EXPECT_EQ(gl_.Count("begin quads"), 6);
  EXPECT_GE(gl_.Count("begin lines"), 1) << "the plane's triangles";
  // Wire mode is switched on once for the whole view, not once for each of the two bodies.
  EXPECT_EQ(gl_.Count("wire on"), 1);
}

}  // namespace

namespace {

// The library brings the motion state of a moving body up to date each step, never that of a static one: a
// static actor moved by the applet, or an actor fixed after it fell, was drawn where it no longer was.
TEST_F(PhysicsDebugDraw, StaticActorsAreDrawnWhereTheyCollide) {
  int ball = world_->createActorSphere(0.5f, 0, 0, At({0, 0, 0}));
  // With mass 0 the ball is static. Its recorded place must be the new x = 5, not the one it was
  // created at.
  world_->movePosition(ball, {5, 0, 0});
  int box = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 20}));
  Frames(30);
  world_->setActorBodyFlag(box, false, true);
  Frames(5);
  // The expected place is read from the body itself, the transform that collisions use, since how
  // far the box fell is not fixed here.
  const btVector3 fixed_at = world_->getActor(box, 0)->getWorldTransform().getOrigin();
  Render();
  char box_mult[64];
  // Formatted as the recorder does it, with the sign of zero removed and the eye's 10 added to y;
  // otherwise equal positions could differ as text.
  std::snprintf(box_mult, sizeof box_mult, "mult %g %g %g", fixed_at.x() == 0 ? 0.0 : double(fixed_at.x()),
                double(fixed_at.y()) + 10, double(fixed_at.z()));
  EXPECT_EQ(gl_.Starting("mult"), (std::vector<std::string>{"mult 5 10 0", box_mult}));
}

// A member moves its group without waking it; the library keeps no motion state of a body asleep.
TEST_F(PhysicsDebugDraw, AGroupMovedInItsSleepIsDrawnWhereItWasMoved) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int a = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0.5f}));
  int b = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({1, 0, 0.5f}));
  btTransform pose;
  int group = world_->addShapeToGroup(a, -1, pose);
  world_->addShapeToGroup(b, group, pose);
  // Long enough for the resting group to fall asleep, which the next line confirms. Without sleep
  // the test would pass for the wrong reason.
  Frames(300);
  ASSERT_FALSE(world_->getGroup(group)->isActive()) << "the case needs the group asleep";
  // Moving a moves the whole group. It was the first member, so the group's origin coincides with
  // it and must also arrive at x = 20.
  world_->movePosition(a, {20, 0, 0.5f});
  Render();
  const btVector3 at = world_->getGroup(group)->getWorldTransform().getOrigin();
  ASSERT_NEAR(at.x(), 20, 1e-3f);
  std::vector<std::string> mults = gl_.Starting("mult");
  ASSERT_EQ(mults.size(), 4u) << "the plane, the group and its two boxes";
  double x = 0, y = 0, z = 0;
  // Index 1 is the group: the plane was created first, and the two boxes follow their group with
  // poses relative to it.
  ASSERT_EQ(std::sscanf(mults[1].c_str(), "mult %lf %lf %lf", &x, &y, &z), 3) << mults[1];
  EXPECT_NEAR(x, at.x(), 1e-3) << "the group's pose";
  EXPECT_NEAR(y, at.y() + 10, 1e-3);
}

// The body's pose applies first, the world-to-eye transformation after it, as for the scene's objects.
TEST_F(PhysicsDebugDraw, ABodyIsPlacedByItsPoseThenByTheEye) {
  // The turn takes (1, 2, 3) to (-2, 1, 3), and adding 10 to y gives -2 11 3. Applied in the other
  // order, the result would be 1 12 3.
  stack_->levels[0] = {{0, 10, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};  // a quarter turn about z, then ahead
  world_->createActorBox(0.5f, 0.5f, 0.5f, 0, 0, At({1, 2, 3}));
  Render();
  EXPECT_EQ(gl_.Starting("mult"), (std::vector<std::string>{"mult -2 11 3"}));
}

// Each triangle of a mesh is one block of three red edges, in the applet's units and place.
TEST_F(PhysicsDebugDraw, ATriangleMeshDrawsThreeEdgesPerTriangle) {
  const float square[] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
  world_->createActorTriangulatedMesh(4, square, 2, {0, 1, 2, 0, 2, 3}, 0, 0, At({0, 0, 1}));
  Render();
  EXPECT_EQ(gl_.Starting("mult"), (std::vector<std::string>{"mult 0 10 1"}));
  EXPECT_EQ(gl_.Count("begin lines"), 2);
  // One color call for the body and one for each of the three edges of both triangles, seven in
  // all.
  EXPECT_EQ(gl_.Count("color 1 0 0"), 1 + 2 * 3);
  std::vector<std::string> vertices = gl_.Starting("vertex");
  // Two triangles of three edges with two ends each. The corners are in the mesh's own
  // coordinates, as the matrix carries the height of 1.
  ASSERT_EQ(vertices.size(), 12u);
  std::vector<std::string> first(vertices.begin(), vertices.begin() + 6);
  // Sorted so that the test does not depend on which edge comes first or in which direction it is
  // drawn.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"vertex -5 -5 0", "vertex -5 -5 0", "vertex 5 -5 0", "vertex 5 -5 0",
                                             "vertex 5 5 0", "vertex 5 5 0"}))
      << "each corner of the triangle ends two edges";
}

}  // namespace

namespace {

// A plane's triangles come from a box around the origin: at the mesh's reach of 1e30 the corners overflowed to
// infinities and NaNs. Each plane is drawn with finite corners on it, out past the world's bounds.
TEST_F(PhysicsDebugDraw, APlaneIsDrawnWithFiniteCornersOnIt) {
  const struct {
    vector_type normal;
    float constant;
  } planes[] = {{{0, 0, 1}, 0}, {{0, 0, 1}, -2}, {{1, 0, 0}, 3}, {{0, -1, 0}, 0}, {{0.6f, 0, 0.8f}, 1}};
  for (const auto& plane : planes) {
    SCOPED_TRACE(plane.constant);
    // A new world for each plane, so that the vertices belong to that plane alone. Debug mode must
    // be set again, because it was set on the world just released.
    CBulletEngine::Release();
    world_ = CBulletEngine::Instance();
    world_->setDebugMode(true);
    world_->createActorPlane(plane.normal, plane.constant, 0);
    gl_.calls.clear();
    Render();
    std::vector<std::string> vertices = gl_.Starting("vertex");
    ASSERT_FALSE(vertices.empty());
    double reach = 0;
    for (const std::string& vertex : vertices) {
      double x = 0, y = 0, z = 0;
      ASSERT_EQ(std::sscanf(vertex.c_str(), "vertex %lf %lf %lf", &x, &y, &z), 3) << vertex;
      // sscanf also accepts "inf" and "nan" for %lf, so parsing succeeds on them and this check is
      // needed.
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << vertex;
      // For a unit normal, a point lies on the plane when its dot product with the normal equals
      // the constant. The text keeps six digits, so a coordinate in the thousands may be off by
      // 0.005; the tolerance covers that.
      EXPECT_NEAR(plane.normal.x * x + plane.normal.y * y + plane.normal.z * z, plane.constant, 0.05) << vertex;
      reach = std::max({reach, std::fabs(x), std::fabs(y), std::fabs(z)});
    }
    // Finite corners alone could be had by drawing a tiny patch; this makes sure the plane still
    // extends far enough.
    EXPECT_GE(reach, 1000) << "out to the world's bounds";
  }
}

}  // namespace
