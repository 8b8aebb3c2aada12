// Groups and compound actors, constraints and watched contact pairs.
#include <gtest/gtest.h>

#include <limits>

#include "physics_test_support.h"

namespace {

using physicstest::At;
using physicstest::Origin_of;

// Adds nothing to the base fixture, whose helpers do the setup. Actor ids count up from 0 in order
// of creation and group bodies take ids too, so the literal ids in these tests depend on the order
// of the calls before them.
class PhysicsGroups : public physicstest::PhysicsTest {};

TEST_F(PhysicsGroups, TwoActorsGlued) {
  int a = Box({1, 2, 3}), b = Box({3, 2, 3});
  btTransform pose;
  // Group -1 asks for a new group. The call returns the group's number and writes its pose, which
  // is that of the first member.
  EXPECT_EQ(world_->addShapeToGroup(a, -1, pose), 0);
  EXPECT_FLOAT_EQ(pose.getOrigin().x(), 1);
  EXPECT_FLOAT_EQ(pose.getOrigin().z(), 3);
  EXPECT_EQ(Join(b, 0), 0);
  EXPECT_EQ(world_->getGroupId(a), 0);
  EXPECT_EQ(world_->getGroupId(b), 0);
  EXPECT_EQ(world_->getActor(2, 0), world_->getGroup(0)) << "the group body took actor id 2";
  EXPECT_EQ(Box({0, 0, 0}), 3);
  EXPECT_FLOAT_EQ(world_->getGroup(0)->getInvMass(), 0.5f) << "two unit masses";
  // With 1 as second argument a member's id leads to the body of its group, the one that takes
  // part in the simulation.
  EXPECT_EQ(world_->getActor(b, 1), world_->getGroup(0));
  EXPECT_FLOAT_EQ(world_->getGroupChildTrans(b, 0).getOrigin().x(), 3) << "placed where it stood";
  // An actor that already has a group gets that group's number back instead of a new group.
  EXPECT_EQ(Join(a, -1), 0) << "already in group 0";
  EXPECT_EQ(Join(a, 0), 0);
}

TEST_F(PhysicsGroups, GroupIdsOutOfRangeAndAMissingActor) {
  // Makes groups 0 to 2, so 3 is the first number out of range.
  for (int i = 0; i < 3; i++) Join(Box({float(3 * i), 0, 0}), -1);
  int loose = Box({20, 0, 0});
  btTransform pose = btTransform::getIdentity();
  struct join_case_type {
    int actor, group, result;
  };
  constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
  // A group out of range is answered with its number minus one: 5 gives 4, -2 gives -3, and the
  // lowest int wraps round to the highest. Both cases with a missing actor give -1.
  const join_case_type cases[] = {{loose, 5, 4},   {loose, 3, 2},       {loose, -2, -3},        {-1, 0, -1},
                                  {1'000'000, -1, -1}, {loose, kHighest, kHighest - 1}, {loose, kLowest, kHighest}};
  for (const join_case_type& c : cases) {
    EXPECT_EQ(world_->addShapeToGroup(c.actor, c.group, pose), c.result) << c.actor << " " << c.group;
    // The pose starts as identity, so an x of 0 shows that the failed call left it alone.
    EXPECT_EQ(pose.getOrigin().x(), 0) << "out not written";
  }
  EXPECT_EQ(world_->getGroupId(loose), -1);
  EXPECT_EQ(world_->getGroup(3), nullptr);
  EXPECT_EQ(world_->getGroup(-1), nullptr);
  // The actor stands at x = 20, so identity here is the answer for a non-member and not its place.
  EXPECT_TRUE(world_->getGroupChildTrans(loose, 0) == btTransform::getIdentity());
}

TEST_F(PhysicsGroups, LeavingAndDissolving) {
  int a = Box({0, 0, 0}), b = Box({2, 0, 0}), c = Box({4, 0, 0});
  int d = Box({10, 0, 0}), e = Box({12, 0, 0});
  Join(a, -1);
  Join(b, 0);
  Join(c, 0);
  Join(d, -1);
  Join(e, 1);
  float inverse_mass = world_->getGroup(0)->getInvMass();
  // The answer is the group the actor really belongs to, and it stays in it: d is still grouped
  // further down.
  EXPECT_EQ(world_->removeShapeFromGroup(d, 0), 1) << "not in group 0: its own group";
  world_->removeShapeFromGroup(c, 0);
  EXPECT_EQ(Children(0), 2);
  // Compared exactly with the value saved before: leaving does not recompute the mass.
  EXPECT_EQ(world_->getGroup(0)->getInvMass(), inverse_mass) << "the mass stays";
  EXPECT_EQ(world_->getGroupId(c), -1);
  EXPECT_FLOAT_EQ(Origin_of(world_->getActor(c, 0)).x, 4);
  // Two members were left, so the removal would leave one. Such a group is dissolved, and b is
  // freed together with a.
  EXPECT_EQ(world_->removeShapeFromGroup(a, 0), 0) << "dissolved";
  EXPECT_EQ(world_->getGroupId(a), -1);
  EXPECT_EQ(world_->getGroupId(b), -1);
  // Group numbers are positions in a list. Dissolving group 0 turns group 1 into group 0, so a
  // number kept from before no longer fits.
  EXPECT_EQ(world_->getGroupId(d), 0) << "the later group moved down";
  EXPECT_EQ(world_->getGroup(1), nullptr);
  EXPECT_EQ(world_->removeShapeFromGroup(d, -1), -1);
}

// A compound that holds itself sends the collision pass into endless recursion.
TEST_F(PhysicsGroups, AJoinThatWouldPutAGroupInsideItselfChangesNothing) {
  int a = Box({0, 0, 0}), b = Box({0, 3, 0});
  Join(a, -1);
  int first_body = 2;  // group 0's body took the next actor id
  EXPECT_EQ(Join(first_body, 0), -1) << "a group's own body";
  Join(b, -1);
  // Ids 0 and 1 are the boxes and 2 is the first group's body, so the second group's body is 3.
  int second_body = 3;
  EXPECT_EQ(Join(first_body, 1), 1) << "a group may hold another group";
  EXPECT_EQ(Join(second_body, 0), -1) << "but not one that holds it";
  EXPECT_EQ(Children(0), 1);
  EXPECT_EQ(Children(1), 2);
  // Runs the collision pass over the nested groups, where a cycle would show.
  Frames(2);
}

// The broadphase has handles for kWorldBodies bodies; past them it corrupts memory without a word.
TEST_F(PhysicsGroups, TheWorldTakesNoMoreBodiesThanItsBroadphaseHolds) {
  auto small_box = [this](int i) {
    // Boxes 0.02 wide set 0.05 apart along the diagonal do not touch one another, and they start
    // far from the three large boxes near 900.
    float step = -900 + 0.05f * float(i);
    return world_->createActorBox(0.01f, 0.01f, 0.01f, 0, 0, At({step, step, step}));
  };
  int a = Box({900, 900, 900}), b = Box({900, 902, 900}), c = Box({900, 904, 900});
  Join(a, -1);  // the group body enters, a leaves
  Join(b, 0);
  Join(c, 0);
  // Taken after the joins, because a group occupies one place however many members it has.
  const int room = CBulletEngine::kWorldBodies - CBulletEngine::World()->getNumCollisionObjects();
  for (int i = 0; i < room; i++) ASSERT_GE(small_box(i), 0) << i;
  EXPECT_EQ(small_box(room), -1);
  EXPECT_EQ(world_->createActorPlane({0, 0, 1}, 0, 0), -1);
  // On leaving, c would become a body of its own and need a place in the world. The call returns 0
  // here as it does on success, so only the child count tells the two apart.
  EXPECT_EQ(world_->removeShapeFromGroup(c, 0), 0) << "no room to leave: still a member";
  EXPECT_EQ(Children(0), 3);
  // Ids 0 to 2 are the large boxes and 3 is the group, so 5 is the second small box.
  world_->setObjectEnabled(5, 0);  // a small box leaves the world
  EXPECT_EQ(world_->removeShapeFromGroup(c, 0), 0) << "room for one: c leaves";
  EXPECT_EQ(Children(0), 2);
  world_->setObjectEnabled(5, 1);
  // Enabling has no result to check; a body without a broadphase handle is one that did not enter
  // the world.
  EXPECT_EQ(world_->getActor(5, 0)->getBroadphaseHandle(), nullptr) << "no room to come back";
  EXPECT_EQ(CBulletEngine::World()->getNumCollisionObjects(), CBulletEngine::kWorldBodies);
}

TEST_F(PhysicsGroups, AnActorInTwoGroupsReportsTheLower) {
  int a = Box({0, 0, 0}), b = Box({5, 0, 0});
  Join(a, -1);
  Join(b, -1);
  // Unlike a request for a new group, joining a numbered group succeeds for an actor that is
  // already in another one.
  Join(a, 1);
  EXPECT_EQ(world_->getGroupId(a), 0);
  EXPECT_EQ(Children(1), 2);
}

TEST_F(PhysicsGroups, AStaticActorCountsAsMassZero) {
  int still = Box({0, 0, 0}, 0), box = Box({2, 0, 0});
  Join(still, -1);
  // An inverse mass of 0 is the library's form for a body that cannot move.
  EXPECT_EQ(world_->getGroup(0)->getInvMass(), 0);
  Join(box, 0);
  // The masses 0 and 1 add up to 1, so a single movable member makes the whole group movable.
  EXPECT_FLOAT_EQ(world_->getGroup(0)->getInvMass(), 1);
  Frames(5);
  // A NaN or infinity from the change between zero and nonzero mass would have reached the
  // position after a few frames.
  EXPECT_TRUE(std::isfinite(Origin_of(world_->getGroup(0)).z));
}

// A group that a movable actor joins moves as any body of its mass: it falls and lands on the floor.
TEST_F(PhysicsGroups, AStaticGroupThatGainsMassFallsOntoTheFloor) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int still = Box({0, 0, 3}, 0), box = Box({2, 0, 3});
  Join(still, -1);
  Join(box, 0);
  Frames(180);
  // Half the box's height above the floor. Both members are checked, so a group that stayed in the
  // air or came to rest tilted would fail.
  EXPECT_NEAR(world_->getGroupChildTrans(still, 0).getOrigin().z(), 0.5f, 0.05f);
  EXPECT_NEAR(world_->getGroupChildTrans(box, 0).getOrigin().z(), 0.5f, 0.05f);
}

TEST_F(PhysicsGroups, MovingAMemberLandsItOnThePose) {
  int a = Box({0, 0, 0}), b = Box({2, 1, 0});
  Join(a, -1);
  Join(b, 0);
  // A quarter turn about z given as the three axes; the x axis now points along y, which the check
  // on column 0 confirms.
  world_->moveOrientation(b, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  world_->movePosition(b, {5, 6, 7});
  btTransform t = world_->getGroupChildTrans(b, 0);
  EXPECT_NEAR(t.getOrigin().x(), 5, 1e-5);
  EXPECT_NEAR(t.getOrigin().y(), 6, 1e-5);
  EXPECT_NEAR(t.getOrigin().z(), 7, 1e-5);
  EXPECT_NEAR(t.getBasis().getColumn(0).y(), 1, 1e-5);
  btVector3 other = world_->getGroupChildTrans(a, 0).getOrigin();
  // The boxes began (2, 1, 0) apart, a distance of the square root of 5. Turned with b, a ends
  // near (6, 4, 7), at the same distance from (5, 6, 7).
  EXPECT_NEAR((other - t.getOrigin()).length(), std::sqrt(5.0), 1e-5) << "the other member moved rigidly";
}

TEST_F(PhysicsGroups, CompoundActors) {
  EXPECT_EQ(world_->createActorCompound(1, 0, At({0, 0, 0})), -1) << "no parts";
  world_->addCompoundBox(0.5f, 0.5f, 0.5f, At({0, 0, 0}));
  world_->addCompoundSphere(0.5f, At({0, 0, 1}));
  world_->addCompoundCylinder(2, 0.5f, At({0, 0, 2}));
  world_->addCompoundCapsule(1, 0.25f, At({0, 0, 3}));
  // Takes all parts added so far and leaves none for the next call, which is why the second
  // attempt fails. The id is 0, so the failed attempt at the top used none up.
  int actor = world_->createActorCompound(2, 0, At({0, 0, 10}));
  EXPECT_EQ(actor, 0);
  EXPECT_EQ(world_->createActorCompound(1, 0, At({0, 0, 0})), -1) << "the second in a row";
  auto* compound = static_cast<btCompoundShape*>(world_->getActor(actor, 0)->getCollisionShape());
  ASSERT_EQ(compound->getNumChildShapes(), 4);
  // Child shapes keep the order in which the parts were added, so index 2 is the cylinder; the
  // cast depends on that.
  auto* part = static_cast<btCylinderShape*>(compound->getChildShape(2));
  // The same cylinder made as an actor of its own. It takes the radius first and the part takes
  // the length first, so equal extents show that both are understood alike.
  auto* whole = static_cast<btCylinderShape*>(
      world_->getActor(world_->createActorCylinder(0.5f, 2, 1, 0, At({0, 0, 0})), 0)->getCollisionShape());
  EXPECT_TRUE(part->getHalfExtentsWithMargin() == whole->getHalfExtentsWithMargin());
  EXPECT_FLOAT_EQ(world_->getActor(actor, 0)->getInvMass(), 0.5f);
}

TEST_F(PhysicsGroups, ConstraintIdsAndRemoval) {
  int a = Box({0, 0, 0}), b = Box({2, 0, 0});
  // 0 means that no constraint was made; valid ids start at 1.
  EXPECT_EQ(world_->addHingeConstraint(-1, b, At({}), At({}), false), 0) << "no actor a";
  EXPECT_EQ(world_->addGeneric6DofConstraint(7, b, At({}), At({}), {}, {}, {}, {}, false), 0);
  EXPECT_EQ(world_->addHingeConstraint(a, b, At({1, 0, 0}), At({-1, 0, 0}), true), 1);
  EXPECT_EQ(CBulletEngine::World()->getNumConstraints(), 1);
  world_->removeHingeConstraint(1);
  EXPECT_EQ(CBulletEngine::World()->getNumConstraints(), 0);
  // Ids already removed, out of range or not yet given out are ignored. One of them is 1, removed
  // just above.
  for (int id : {1, 0, -1, 2, 1'000'000}) world_->removeGeneric6DofConstraint(id);
  // Here the missing second actor is no error: a is tied to a fixed place in the world. The id is
  // 2 because a removed id is not given out again.
  EXPECT_EQ(world_->addGeneric6DofConstraint(a, -5, At({}), At({}), {-1, 0, 0}, {1, 0, 0}, {}, {}, false), 2);
  EXPECT_EQ(CBulletEngine::World()->getNumConstraints(), 1);
  Frames(30);
  EXPECT_NEAR(Origin_of(world_->getActor(a, 0)).z, 0, 1e-3) << "held by the anchor against gravity";
}

TEST_F(PhysicsGroups, WatchedPairsAreUnorderedAndUnique) {
  int a = Box({0, 0, 0}), b = Box({0, 0, 5});
  // Set to a value the engine does not report here, so that an untouched output can be told from a
  // written one.
  float depth = 1;
  EXPECT_FALSE(world_->isPairTouching(a, b, depth));
  EXPECT_EQ(depth, 1) << "not watched: not written";
  world_->addCollisionPair(a, b);
  world_->addCollisionPair(b, a);
  world_->addCollisionPair(a, 99);
  // One pair remains of three calls: the reversed pair is the same pair, and actor 99 does not
  // exist.
  ASSERT_EQ(CBulletEngine::Collision_pairs().size(), 1u);
  EXPECT_FALSE(world_->isPairTouching(b, a, depth));
  // -999 stands for no measured depth; a watched pair writes it even while it is not touching.
  EXPECT_EQ(depth, -999) << "a new pair's depth";
  world_->removeCollisionPair(a, 99);
  world_->removeCollisionPair(b, b);
  EXPECT_EQ(CBulletEngine::Collision_pairs().size(), 1u);
  world_->removeCollisionPair(b, a);
  EXPECT_TRUE(CBulletEngine::Collision_pairs().empty());
}

TEST_F(PhysicsGroups, TwoBoxesTouchWithAMeasuredDepthAndKeepTheMargin) {
  world_->setDefaultSettings({0, 0, 0}, 0.5f, 0.5f);
  // Boxes one unit high with centres 0.99 apart overlap by 0.01, so the depth must be negative but
  // small.
  int a = Box({0, 0, 0}), b = Box({0, 0, 0.99f});
  world_->addCollisionPair(a, b);
  Frames(1);
  float depth = 0;
  EXPECT_TRUE(world_->isPairTouching(a, b, depth));
  EXPECT_LT(depth, 0) << "interpenetrating";
  EXPECT_GT(depth, -0.1f);
  // Measuring must leave the shapes with the margin they had, as they go on being used for
  // collisions.
  EXPECT_FLOAT_EQ(world_->getActor(a, 0)->getCollisionShape()->getMargin(), 0.01f);
  EXPECT_FLOAT_EQ(world_->getActor(b, 0)->getCollisionShape()->getMargin(), 0.01f);
}

TEST_F(PhysicsGroups, ABoxOnThePlaneTouchesWithoutADepth) {
  int plane = world_->createActorPlane({0, 0, 1}, 0, 0);
  int box = Box({0, 0, 0.5f});
  world_->addCollisionPair(plane, box);
  Frames(2);
  float depth = 0;
  EXPECT_TRUE(world_->isPairTouching(box, plane, depth));
  EXPECT_EQ(depth, -999);
  // Taken out through the library directly, behind the engine's back, so only the reset of the
  // touch state at each frame can make the pair untouched.
  CBulletEngine::World()->removeRigidBody(world_->getActor(box, 0));
  Frames(1);
  EXPECT_FALSE(world_->isPairTouching(box, plane, depth)) << "each frame starts untouched";
}

TEST_F(PhysicsGroups, GroupedAndCompoundPairsTouchButAreNotMeasured) {
  world_->setDefaultSettings({0, 0, 0}, 0.5f, 0.5f);
  int a = Box({0, 0, 0}), b = Box({0, 0, 0.99f}), c = Box({5, 0, 0});
  Join(a, -1);
  Join(c, 0);
  world_->addCollisionPair(a, b);
  world_->addCollisionPair(a, c);
  Frames(1);
  float depth = 0;
  // The body that collides is the group's, yet the pair was registered with the member's id and
  // has to be found through it.
  EXPECT_TRUE(world_->isPairTouching(a, b, depth));
  EXPECT_EQ(depth, -999);
  EXPECT_FALSE(world_->isPairTouching(a, c, depth)) << "members of one group";
}

}  // namespace

namespace {

// A watched pair follows its actors out of the world, into a group and back out of it, by the ids it was
// given.
TEST_F(PhysicsGroups, WatchedPairsFollowTheirActorsOutAndBack) {
  int plane = world_->createActorPlane({0, 0, 1}, 0, 0);
  int a = Box({0, 0, 0.5f}), b = Box({3, 0, 0.5f});
  world_->addCollisionPair(a, plane);
  world_->addCollisionPair(plane, b);
  // Drops the depth, which this test does not look at.
  auto touching = [&](int x, int y) {
    float depth = 0;
    return world_->isPairTouching(x, y, depth);
  };
  struct step_type {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and receive the world
    // and both ids as arguments.
    void (*change)(CBulletEngine* world, int a, int b);
    bool a_touches, b_touches;
  };
  // The steps build on one another: each starts from the state the previous one left, so they
  // cannot be reordered or run alone.
  const step_type steps[] = {
      {"both resting", [](CBulletEngine*, int, int) {}, true, true},
      {"a disabled", [](CBulletEngine* w, int a, int) { w->setObjectEnabled(a, 0); }, false, true},
      {"a enabled", [](CBulletEngine* w, int a, int) { w->setObjectEnabled(a, 1); }, true, true},
      {"a and b grouped",
       [](CBulletEngine* w, int a, int b) {
         btTransform pose;
         // The inner call runs first, makes the group with a in it and returns its number, which
         // the outer call then gives to b.
         w->addShapeToGroup(b, w->addShapeToGroup(a, -1, pose), pose);
       },
       true, true},
      {"the group disabled", [](CBulletEngine* w, int a, int) { w->setObjectEnabled(a, 0); }, false, false},
      {"the group dissolved", [](CBulletEngine* w, int a, int) { w->removeShapeFromGroup(a, 0); }, true, true},
  };
  for (const step_type& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(world_, a, b);
    // Touch state is worked out during a frame, so a change shows only after the simulation has
    // run.
    Frames(3);
    EXPECT_EQ(touching(a, plane), step.a_touches);
    EXPECT_EQ(touching(plane, b), step.b_touches);
    EXPECT_FALSE(touching(a, b)) << "not watched";
  }
}

}  // namespace
