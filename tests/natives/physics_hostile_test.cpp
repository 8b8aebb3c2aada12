// The physics world under hostile arguments: constraints to bodies outside the world, an actor that leaves
// two groups, degenerate and oversized meshes, the broadphase limit reached through groups, and values that
// are not finite. Each case must stay bounded: no crash, no sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "physics_test_support.h"

namespace {

using physicstest::At;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhysicsHostile : public physicstest::PhysicsTest {
 protected:
  static int Objects() { return CBulletEngine::World()->getNumCollisionObjects(); }
  // The actor id a group's body took.
  int Body_of(int group) const {
    int id = 0;
    while (world_->getActor(id, 0) && world_->getActor(id, 0) != world_->getGroup(group)) id++;
    return id;
  }
};

// The library's island search reads the island tag of both bodies of a constraint; a body outside the world
// has none (or a stale one), and the search indexed outside its table.
TEST_F(PhysicsHostile, AConstraintToABodyOutsideTheWorldRestsUntilTheBodyReturns) {
  struct constraint_case_type {
    const char* name;
    bool hinge;
    void (*take_out)(CBulletEngine* world, int b);
    void (*bring_back)(CBulletEngine* world, int b);
  };
  const constraint_case_type cases[] = {
      {"hinge to a disabled actor", true, [](CBulletEngine* w, int b) { w->setObjectEnabled(b, 0); },
       [](CBulletEngine* w, int b) { w->setObjectEnabled(b, 1); }},
      {"hinge to a group member", true,
       [](CBulletEngine* w, int b) {
         btTransform pose;
         w->addShapeToGroup(b, -1, pose);
       },
       [](CBulletEngine* w, int b) { w->removeShapeFromGroup(b, w->getGroupId(b)); }},
      {"six degrees to a disabled actor", false, [](CBulletEngine* w, int b) { w->setObjectEnabled(b, 0); },
       [](CBulletEngine* w, int b) { w->setObjectEnabled(b, 1); }},
  };
  for (const constraint_case_type& c : cases) {
    SCOPED_TRACE(c.name);
    int a = Box({0, 0, 10}), b = Box({2, 0, 10});
    int id = c.hinge ? world_->addHingeConstraint(a, b, At({1, 0, 0}), At({-1, 0, 0}), false)
                     : world_->addGeneric6DofConstraint(a, b, At({1, 0, 0}), At({-1, 0, 0}), {0, 0, 0}, {0, 0, 0},
                                                        {0, 0, 0}, {0, 0, 0}, false);
    ASSERT_GT(id, 0);
    c.take_out(world_, b);
    Frames(3);
    EXPECT_FALSE(world_->getConstraint(id)->isEnabled());
    c.bring_back(world_, b);
    Frames(1);
    EXPECT_TRUE(world_->getConstraint(id)->isEnabled());
  }
  int self = Box({0, 5, 10});
  EXPECT_GT(world_->addHingeConstraint(self, self, At({1, 0, 0}), At({-1, 0, 0}), true), 0);
  Frames(3);
}

// c belongs to two groups; leaving the first puts its body in the world, dissolving the second put it in
// again, and the removal that followed left an entry without a broadphase handle for the next step.
TEST_F(PhysicsHostile, AnActorLeavingItsSecondGroupEntersTheWorldOnce) {
  int a = Box({0, 0, 0}), b = Box({2, 0, 0}), c = Box({4, 0, 0}), d = Box({6, 0, 0});
  Join(a, -1);
  Join(b, 0);
  Join(c, 0);
  Join(d, -1);
  ASSERT_EQ(Join(c, 1), 1);
  world_->removeShapeFromGroup(c, 0);
  const int objects = Objects();
  EXPECT_EQ(world_->removeShapeFromGroup(c, 1), 0) << "group 1 dissolved";
  EXPECT_EQ(Objects(), objects) << "d entered and the group body left; c was in already";
  Frames(1);
  world_->setObjectEnabled(c, 0);
  EXPECT_EQ(world_->getActor(c, 0)->getBroadphaseHandle(), nullptr);
  Frames(2);
}

// Group bodies are actors too. Two groups a level, each holding both groups of the level below, made every
// level twice the work of the one below for each join and each step: forty levels never finished.
TEST_F(PhysicsHostile, ACompoundJoinsOneGroupAndOnlyOnce) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int lower_a = Body_of(Join(Box({0, 0, 0.5f}), -1)), lower_b = Body_of(Join(Box({0, 0, 0.5f}), -1));
  for (int level = 0; level < 40; level++) {
    SCOPED_TRACE(level);
    int upper_a = Join(Box({0, 0, 0.5f}), -1), upper_b = Join(Box({0, 0, 0.5f}), -1);
    ASSERT_EQ(Join(lower_a, upper_a), upper_a);
    ASSERT_EQ(Join(lower_b, upper_a), upper_a);
    ASSERT_EQ(Join(lower_a, upper_b), -1) << "held by another group already";
    ASSERT_EQ(Join(lower_b, upper_b), -1);
    lower_a = Body_of(upper_a);
    lower_b = Body_of(upper_b);
  }
  Frames(2);
  int c = Box({10, 0, 0}), d = Box({12, 0, 0});
  Join(c, -1);
  int group = Join(d, -1);
  ASSERT_EQ(Join(c, group), group) << "an actor joins a second group";
  const int children = Children(group);
  const float inverse_mass = world_->getGroup(group)->getInvMass();
  EXPECT_EQ(Join(c, group), group);
  EXPECT_EQ(Children(group), children) << "but no group twice";
  EXPECT_EQ(world_->getGroup(group)->getInvMass(), inverse_mass);
}

// The library walks nested compounds recursively: a chain of some ten thousand groups, each holding the body
// of the one before, overflowed the stack in the first step.
TEST_F(PhysicsHostile, GroupsNestNoDeeperThanTheLimit) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int top = Join(Box({0, 0, 0.5f}), -1);
  int depth = 1;
  for (;;) {
    int group = Join(Box({0, 0, 0.5f}), -1);
    ASSERT_GE(group, 0);
    if (Join(Body_of(top), group) < 0) break;
    top = group;
    ASSERT_LE(++depth, CBulletEngine::kGroupNesting);
  }
  EXPECT_EQ(depth, CBulletEngine::kGroupNesting);
  EXPECT_EQ(Join(Body_of(top), -1), -1) << "nor a new group over the deepest";
  EXPECT_EQ(Join(Box({0, 0, 0.5f}), top), top) << "an actor joins the deepest group";
  Frames(2);
}

// A hull without points has no supporting vertex: the library read before its empty point list.
TEST_F(PhysicsHostile, DegenerateConvexMeshes) {
  const float none[] = {0};
  EXPECT_EQ(world_->createActorConvexMesh(0, none, 1, 0, At({0, 0, 1})), -1);
  EXPECT_EQ(world_->createActorConvexMesh(-5, none, 1, 0, At({0, 0, 1})), -1);
  int plane = world_->createActorPlane({0, 0, 1}, 0, 0);
  int ball = world_->createActorSphere(0.5f, 1, 0, At({0, 0, 0.4f}));
  const float points[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0};
  for (int count : {1, 2, 4, 6}) {  // a point, a duplicate, collinear, coplanar
    int hull = world_->createActorConvexMesh(count, points, 1, 0, At({0, 0, 0.2f}));
    ASSERT_GE(hull, 0) << count;
    world_->addCollisionPair(hull, ball);
    world_->addCollisionPair(hull, plane);
  }
  Frames(20);
}

// The mesh tree keeps a triangle's part number in the upper bits of its index: past 2^21 triangles the
// library took part 1 of a one-part mesh and read outside its list.
TEST_F(PhysicsHostile, AMeshWithMoreTrianglesThanItsTreeNumbersIsRefused) {
  const int count = CBulletEngine::kMeshTriangles + 2;
  const float vertices[] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0, 500, 500, 500};
  std::vector<int> indices(3 * size_t(count), 4);  // degenerate triangles far away
  const int square[] = {0, 1, 2, 0, 2, 3};         // then a floor numbered past the limit
  std::copy(square, square + 6, indices.end() - 6);
  const int objects = Objects();
  EXPECT_EQ(world_->createActorTriangulatedMesh(5, vertices, count, indices, 0, 0, At({0, 0, 0})), -1);
  EXPECT_EQ(Objects(), objects);
  world_->createActorSphere(1, 1, 0, At({0, 0, 1.5f}));
  Frames(30);
}

// New groups of actors outside the world and a member leaving a group outside it each add a body; at the
// broadphase's limit the next handle corrupted the broadphase.
TEST_F(PhysicsHostile, GroupsNeverTakeTheWorldPastItsBroadphase) {
  std::vector<int> loose;
  for (int k = 0; k < 20; k++) {
    loose.push_back(Box({900, 900 - 3.0f * float(k), 900}));
    world_->setObjectEnabled(loose.back(), 0);
  }
  int a = Box({800, 800, 800}), b = Box({800, 802, 800}), c = Box({800, 804, 800});
  Join(a, -1);
  Join(b, 0);
  Join(c, 0);
  world_->setObjectEnabled(a, 0);  // the whole group leaves
  std::vector<int> small;
  for (int i = 0;; i++) {
    float step = -900 + 0.05f * float(i);
    int id = world_->createActorBox(0.01f, 0.01f, 0.01f, 0, 0, At({step, step, step}));
    if (id < 0) break;
    small.push_back(id);
  }
  ASSERT_EQ(Objects(), CBulletEngine::kWorldBodies);
  auto members = [this] {
    return static_cast<btCompoundShape*>(world_->getGroup(0)->getCollisionShape())->getNumChildShapes();
  };
  for (int actor : loose) EXPECT_EQ(Join(actor, -1), -1) << "no room for a new group body";
  EXPECT_EQ(Join(loose[0], 0), 0) << "the disabled group takes a member and stays out";
  EXPECT_EQ(Objects(), CBulletEngine::kWorldBodies);
  world_->removeShapeFromGroup(c, 0);
  EXPECT_EQ(members(), 4) << "no room for c to leave";
  world_->setObjectEnabled(small[0], 0);
  world_->removeShapeFromGroup(c, 0);
  EXPECT_EQ(members(), 3) << "room for c alone: the group stays out";
  EXPECT_EQ(Objects(), CBulletEngine::kWorldBodies);
  world_->setObjectEnabled(small[1], 0);
  EXPECT_EQ(Join(loose[1], -1), 1) << "one slot: a new group from an actor outside the world";
  EXPECT_EQ(Objects(), CBulletEngine::kWorldBodies);
  world_->setObjectEnabled(a, 1);
  EXPECT_EQ(world_->getGroup(0)->getBroadphaseHandle(), nullptr) << "no room to enable the group";
  Frames(1);
}

// Every overlapping pair of a sub-step compared every manifold with every watched pair: sixty boxes in one
// place and a few hundred watched pairs took seconds a sub-step, and a slow frame asks for sixty of them.
TEST_F(PhysicsHostile, WatchingACrowdCostsNoMoreThanItsContacts) {
  std::vector<int> boxes;
  for (int i = 0; i < 100; i++) boxes.push_back(Box({0.01f * float(i), 0, 0}));
  world_->setDefaultSettings({0, 0, 0}, 0.5f, 0.5f);
  for (int i = 0; i < 500; i++) world_->addCollisionPair(boxes[i % 100], boxes[(i * 7 + 1) % 100]);
  world_->addCollisionPair(boxes[0], boxes[0]);
  Frames(3);
  float depth = 0;
  EXPECT_TRUE(world_->isPairTouching(boxes[0], boxes[1], depth));
  EXPECT_LT(depth, 0) << "interpenetrating";
  EXPECT_FALSE(world_->isPairTouching(boxes[0], boxes[0], depth)) << "no body touches itself";
}

// Values that are not finite, or out of every sensible range, give odd bodies but bounded steps.
TEST_F(PhysicsHostile, ValuesThatAreNotFiniteStayBounded) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  world_->createActorPlane({0, 0, 0}, 0, 0);
  world_->createActorPlane({kNaN, 0, 0}, kNaN, 0);
  for (float v : {kNaN, kInf, -kInf, 1e30f, -1e30f, 0.0f, -1.0f, 1e-45f}) {
    SCOPED_TRACE(v);
    const int shapes[] = {world_->createActorSphere(v, 1, 0, At({0, 0, 1})),
                          world_->createActorBox(v, 1, v, 1, 0, At({0, 0, 1})),
                          world_->createActorCylinder(v, v, 1, 0, At({0, 0, 1})),
                          world_->createActorCapsule(v, 1, 1, 0, At({0, 0, 1})),
                          world_->createActorCapsule(1, v, 1, 0, At({0, 0, 1})),
                          world_->createActorSphere(1, v, 0, At({0, 0, 1})),
                          world_->createActorSphere(1, 1, 0, At({v, v, v})),
                          world_->createActorBox(1, 1, 1, 1, 0, {{0, 0, 0}, {v, 0, 0}, {0, v, 0}, {0, 0, v}})};
    for (int id : shapes) {
      ASSERT_GE(id, 0);
      world_->addCollisionPair(id, shapes[0]);
      world_->addCollisionPair(id, 0);
    }
    int s = world_->createActorSphere(1, 1, 0, At({0, 0, 3})), t = world_->createActorSphere(1, 1, 0, At({0, 0, 3}));
    world_->setLinearVelocity(s, {v, v, v});
    world_->setAngularVelocity(s, {v, v, v});
    world_->addForce(s, {v, v, v});
    world_->addTorque(s, {v, v, v});
    world_->movePosition(t, {v, v, v});
    world_->moveOrientation(t, {v, v, v}, {v, v, v}, {v, v, v});
    world_->addCollisionPair(s, t);
    world_->addHingeConstraint(s, t, At({v, v, v}), At({0, 0, 0}), false);
    world_->addGeneric6DofConstraint(s, -1, At({v, v, v}), At({0, 0, 0}), {v, v, v}, {-v, v, v}, {v, v, v},
                                     {v, -v, v}, false);
    world_->setActorBodyFlag(t, true, false);
    Join(t, -1);
    Join(s, -1);
    const float mesh[] = {v, 0, 0, 1, v, 0, 0, 1, v};
    world_->createActorTriangulatedMesh(3, mesh, 1, {0, 1, 2}, 0, 0, At({0, 0, 0}));
    world_->createActorConvexMesh(3, mesh, v, 0, At({0, 0, 2}));
    Frames(3);
  }
  world_->setDefaultSettings({kNaN, kInf, 0}, kNaN, kInf);
  world_->addMaterial(kNaN, kInf);
  Frames(10);
}

}  // namespace
