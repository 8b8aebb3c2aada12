// The physics world against closed forms (free flight, damped fall, resting box, stopped spin, a limited
// hinge) and its edge cases: stepping, time, materials, flags, ids out of range and a run after a run.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"

namespace {

using physicstest::At;
using physicstest::Origin_of;

// The tests build actors in the fixture's world, advance it with Frames or CBulletEngine::run, and
// read the Bullet bodies back to compare them with values worked out by hand. Under the fixture's
// fixed step of 1/60 s, 60 frames are one simulated second. The engine is one instance per
// process, so a test that calls Release has to fetch a new pointer from Instance and leave world_
// alone. TearDown calls Release again, also when a test has already done so.
class PhysicsWorld : public physicstest::PhysicsTest {};

TEST_F(PhysicsWorld, AWeightlessSphereFliesInAStraightLine) {
  int sphere = world_->createActorSphere(0.5f, 1, 0, At({0, 0, 0}));
  // Sixty steps at 1 unit per second give x = 1. With the usual linear damping of 0.25 the sphere
  // would reach only about 0.87, so the flag has to switch that off along with gravity.
  world_->setActorBodyFlag(sphere, true, false);
  world_->setLinearVelocity(sphere, {1, 0, 0});
  Frames(60);
  EXPECT_NEAR(Origin_of(Body(sphere)).x, 1.0f, 1e-5f);
  EXPECT_NEAR(Origin_of(Body(sphere)).z, 0.0f, 1e-6f);
}

// Damping scales the velocity before gravity's impulse is added; the position takes the new velocity.
TEST_F(PhysicsWorld, AFallingSphereFollowsTheDampedRecurrence) {
  int sphere = world_->createActorSphere(0.5f, 1, 0, At({0, 0, 100}));
  // Bullet scales velocity by (1 - damping)^dt, here 0.75^(1/60) or about 0.9952 per step. The
  // first step gives v = -0.1633 and z = 99.99728.
  const double dt = 1.0 / 60, g = -9.8, keep = std::pow(1 - 0.25, dt);
  double v = 0, z = 100;
  auto step = [&] {
    v = v * keep + g * dt;
    z += v * dt;
  };
  Frames(1);
  step();
  // Floats near 100 lie about 7.6e-6 apart, so this tolerance is close to exact for one step. The
  // later checks allow 1e-3 because rounding adds up.
  ASSERT_NEAR(Origin_of(Body(sphere)).z, z, 1e-5) << "one-step probe";
  for (int n = 2; n <= 120; n++) {
    CBulletEngine::run();
    step();
    if (n == 60 || n == 120) {
      EXPECT_NEAR(Origin_of(Body(sphere)).z, z, 1e-3) << "after " << n << " steps";
    }
  }
}

TEST_F(PhysicsWorld, ABoxComesToRestOnThePlaneAtHalfItsHeight) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int box = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 2}));
  // The box starts with its underside 1.5 above the plane, and five seconds leave it time to fall
  // and settle.
  Frames(300);
  EXPECT_NEAR(Origin_of(Body(box)).z, 0.5f, 0.02f);
}

TEST_F(PhysicsWorld, AngularDampingOfOneStopsASpinWithinAFrame) {
  int box = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0}));
  world_->setActorBodyFlag(box, true, false);
  world_->setAngularVelocity(box, {0, 0, 3});
  // Reading the spin back first shows that it was set, so the zero below comes from the step. The
  // factor is (1 - 1)^dt = 0.
  ASSERT_FLOAT_EQ(Body(box)->getAngularVelocity().z(), 3);
  Frames(1);
  EXPECT_FLOAT_EQ(Body(box)->getAngularVelocity().length(), 0);
}

// The angle of a box hinged about z to a missing actor under a constant torque about z.
double Hinge_angle_after_torque(CBulletEngine* world, bool limited) {
  // Without gravity the torque is the one load on the hinge.
  world->setDefaultSettings({0, 0, 0}, 0.5f, 0.5f);
  int box = world->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0}));
  int hinge = world->addHingeConstraint(box, 99, At({0, 0, 0}), At({0, 0, 0}), true);
  EXPECT_EQ(hinge, 1);
  // Bullet treats a lower limit above the upper one as no limit, so (1, -1) frees the hinge.
  if (!limited) static_cast<btHingeConstraint*>(world->getConstraint(hinge))->setLimit(1, -1);
  double largest = 0;
  for (int i = 0; i < 120; i++) {
    // Bullet clears applied torques after a step, so the torque is given again for each frame.
    world->addTorque(box, {0, 0, 5});
    CBulletEngine::run();
    // Column 0 is the box's own x axis in the world, and atan2 of its y and x is the turn about z.
    // The largest value is kept, so a swing that comes back still counts.
    btVector3 x = world->getActor(box, 0)->getWorldTransform().getBasis().getColumn(0);
    largest = std::max(largest, std::abs(std::atan2(double(x.y()), double(x.x()))));
  }
  return largest;
}

TEST_F(PhysicsWorld, TheHingeLimitHoldsAgainstATorqueThatTurnsAFreeHinge) {
  EXPECT_LT(Hinge_angle_after_torque(world_, true), 0.05);
  // The second run needs a fresh world, as the helper expects its hinge to get id 1. A unit cube
  // of mass 1 has inertia 1/6, so a torque of 5 adds 0.5 rad/s per step. Even if damping clears
  // the spin every step, 120 steps turn it about 1 rad, well past 0.3.
  CBulletEngine::Release();
  EXPECT_GT(Hinge_angle_after_torque(CBulletEngine::Instance(), false), 0.3) << "the unlimited control";
}

TEST_F(PhysicsWorld, DrawingAFrameBuildsNoWorld) {
  CBulletEngine::Release();
  CBulletEngine::run();
  EXPECT_FALSE(CBulletEngine::Exists());
}

uint64_t s_Now = 0;
uint64_t Fake_clock() { return s_Now; }

TEST_F(PhysicsWorld, TimeIsMeasuredInWholeMillisecondsFromAFirstStepOfZero) {
  // The fixed step has to go before the next world is built, so that time comes from the fake
  // clock.
  CBulletEngine::Release();
  unsetenv("ORV_PHYSICS_STEP");
  CBulletEngine::clock_function previous = CBulletEngine::Set_clock(Fake_clock);
  s_Now = 5'000'700;
  CBulletEngine* world = CBulletEngine::Instance();
  struct tick_case_type {
    uint64_t advance;  // microseconds
    float seconds;     // what updateTime gives
  };
  // Clock readings are cut to whole milliseconds before they are subtracted, so fractions carry
  // over. From 5,025,700 an advance of 1,500 gives 5,027,200, which is 5027 - 5025 = 2 ms; the
  // next 1,500 gives 5,028,700, which is 1 ms.
  const tick_case_type ticks[] = {{0, 0}, {25'000, 0.025f}, {1'500, 0.002f}, {1'500, 0.001f}, {400, 0.001f}, {100, 0}};
  for (const tick_case_type& tick : ticks) {
    s_Now += tick.advance;
    EXPECT_FLOAT_EQ(CBulletEngine::updateTime(), tick.seconds) << tick.advance;
  }
  world->pause();
  s_Now += 3'000'000;
  world->resume();
  s_Now += 10'000;
  EXPECT_FLOAT_EQ(CBulletEngine::updateTime(), 0.010f) << "the paused interval is not simulated";
  // The clock outlasts the world, so later tests would otherwise read a time that stands still.
  CBulletEngine::Set_clock(previous);
}

TEST_F(PhysicsWorld, MaterialsAndDefaults) {
  EXPECT_EQ(world_->addMaterial(0.1f, 0.9f), 1);
  EXPECT_EQ(world_->addMaterial(0.2f, 0.8f), 2);
  // Restitution comes before friction here and in addMaterial, while the table below lists
  // friction first.
  world_->setDefaultSettings({0, 0, -1}, 0.3f, 0.7f);
  struct material_case_type {
    int material;
    float friction, restitution;
  };
  // Ids 1 and 2 are the materials added above; 0, -1 and the unused 3 take the defaults.
  const material_case_type cases[] = {{0, 0.7f, 0.3f}, {1, 0.9f, 0.1f}, {2, 0.8f, 0.2f}, {-1, 0.7f, 0.3f}, {3, 0.7f, 0.3f}};
  for (const material_case_type& c : cases) {
    btRigidBody* body = Body(world_->createActorSphere(1, 1, c.material, At({0, 0, 0})));
    EXPECT_FLOAT_EQ(body->getFriction(), c.friction) << c.material;
    EXPECT_FLOAT_EQ(body->getRestitution(), c.restitution) << c.material;
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 1.0f);
    EXPECT_FLOAT_EQ(body->getGravity().z(), -1);
  }
}

TEST_F(PhysicsWorld, AStaticSphereHoldsAFallingBox) {
  int sphere = world_->createActorSphere(1, 0, 0, At({0, 0, 0}));
  int box = world_->createActorBox(0.25f, 0.25f, 0.25f, 1, 0, At({0, 0, 3}));
  Frames(120);
  EXPECT_EQ(Origin_of(Body(sphere)).z, 0);
  // The sphere's radius of 1 plus the box's half height of 0.25 puts the box's centre at 1.25.
  EXPECT_NEAR(Origin_of(Body(box)).z, 1.25f, 0.05f);
}

// The second argument of setActorBodyFlag takes gravity away and the third fixes the actor in
// place.
TEST_F(PhysicsWorld, FlagsOnAPlaneAndOnStaticActorsChangeOnlyWhatTheyMay) {
  int plane = world_->createActorPlane({0, 0, 1}, 0, 0);
  int flags = Body(plane)->getCollisionFlags();
  world_->setActorBodyFlag(plane, false, false);
  EXPECT_EQ(Body(plane)->getCollisionFlags(), flags);
  EXPECT_EQ(Body(plane)->getInvMass(), 0);
  // A mass-0 actor un-fixed stays static rather than taking the inverse mass 1/0.
  int still = world_->createActorSphere(1, 0, 0, At({0, 0, 5}));
  world_->setActorBodyFlag(still, false, false);
  EXPECT_EQ(Body(still)->getInvMass(), 0);
  EXPECT_TRUE(Body(still)->isStaticObject());
  Frames(10);
  EXPECT_EQ(Origin_of(Body(still)).z, 5);
  // Fixing and un-fixing a movable actor.
  int box = world_->createActorBox(1, 1, 1, 2, 0, At({0, 0, 10}));
  world_->setActorBodyFlag(box, false, true);
  EXPECT_TRUE(Body(box)->isStaticObject());
  // Un-fixing has to bring back the mass of 2 given at creation, hence the inverse mass of 0.5.
  world_->setActorBodyFlag(box, false, false);
  EXPECT_FLOAT_EQ(Body(box)->getInvMass(), 0.5f);
}

TEST_F(PhysicsWorld, ACylinderKeepsTheConstantThirdHalfExtent) {
  int cylinder = world_->createActorCylinder(0.2f, 3, 1, 0, At({0, 0, 0}));
  auto* shape = static_cast<btCylinderShape*>(Body(cylinder)->getCollisionShape());
  // Bullet keeps the half extents less the collision margin, and this getter adds it back. The z
  // value is 1 although the first argument is 0.2.
  btVector3 half = shape->getHalfExtentsWithMargin();
  EXPECT_FLOAT_EQ(half.x(), 0.2f);
  EXPECT_FLOAT_EQ(half.y(), 3);
  EXPECT_FLOAT_EQ(half.z(), 1);
}

TEST_F(PhysicsWorld, MissingActorsAreLeftAlone) {
  int box = world_->createActorBox(1, 1, 1, 1, 0, At({0, 0, 0}));
  // The box has id 0, so these ids lie below the range, just past its end and far beyond it.
  for (int id : {-1, 1, 1'000'000}) {
    EXPECT_EQ(world_->getActor(id, 0), nullptr);
    EXPECT_EQ(world_->getActor(id, 1), nullptr);
    world_->setActorBodyFlag(id, true, true);
    world_->addForce(id, {1, 0, 0});
    world_->addTorque(id, {1, 0, 0});
    world_->setLinearVelocity(id, {1, 0, 0});
    world_->setAngularVelocity(id, {1, 0, 0});
    world_->movePosition(id, {1, 2, 3});
    world_->moveOrientation(id, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    world_->setObjectEnabled(id, 0);
    EXPECT_EQ(world_->getGroupId(id), -1);
  }
  // movePosition acts at once, so a call that reached the box would have left x at 1.
  EXPECT_EQ(Origin_of(Body(box)).x, 0);
}

TEST_F(PhysicsWorld, MovesTeleportAndDisabledActorsLeaveTheWorld) {
  int box = world_->createActorBox(1, 1, 1, 1, 0, At({0, 0, 0}));
  world_->movePosition(box, {1, 2, 3});
  EXPECT_EQ(Origin_of(Body(box)).y, 2);
  world_->moveOrientation(box, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  EXPECT_FLOAT_EQ(Body(box)->getWorldTransform().getBasis().getColumn(0).y(), 1);
  EXPECT_EQ(Origin_of(Body(box)).z, 3) << "the origin stays";
  // The count is taken relative to the world's current content, and enabling the box again has to
  // restore it.
  int objects = CBulletEngine::World()->getNumCollisionObjects();
  world_->setObjectEnabled(box, 0);
  EXPECT_EQ(CBulletEngine::World()->getNumCollisionObjects(), objects - 1);
  Frames(10);
  EXPECT_EQ(Origin_of(Body(box)).z, 3) << "not simulated";
  world_->setObjectEnabled(box, 1);
  EXPECT_EQ(CBulletEngine::World()->getNumCollisionObjects(), objects);
}

TEST_F(PhysicsWorld, ConvexAndTriangleMeshesBecomeActors) {
  const float tetra[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  int hull = world_->createActorConvexMesh(4, tetra, 1, 0, At({0, 0, 5}));
  EXPECT_EQ(Body(hull)->getCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  const float square[] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
  // The two triangles share the diagonal from vertex 0 to vertex 2. The hull's lowest points have
  // local z = 0, so its origin comes to rest at the mesh's height.
  int mesh = world_->createActorTriangulatedMesh(4, square, 2, {0, 1, 2, 0, 2, 3}, 0, 0, At({0, 0, 0}));
  EXPECT_TRUE(Body(mesh)->getCollisionShape()->isConcave());
  Frames(120);
  EXPECT_NEAR(Origin_of(Body(hull)).z, 0, 0.1f) << "the hull rests on the mesh";
}

TEST_F(PhysicsWorld, EveryRunStartsAsTheFirst) {
  // These calls change the ids, materials, gravity, pause and debug state, so that anything
  // surviving Release would show below. Actor ids start again at 0 and material ids at 1.
  world_->createActorBox(1, 1, 1, 1, 0, At({0, 0, 0}));
  world_->addMaterial(0.1f, 0.1f);
  world_->setDefaultSettings({0, 0, -1}, 0.1f, 0.1f);
  world_->pause();
  world_->setDebugMode(true);
  CBulletEngine::Release();
  CBulletEngine* world = CBulletEngine::Instance();
  EXPECT_EQ(world->createActorBox(1, 1, 1, 1, 0, At({0, 0, 0})), 0);
  EXPECT_EQ(world->addMaterial(0.1f, 0.1f), 1);
  EXPECT_FLOAT_EQ(CBulletEngine::World()->getGravity().z(), -9.8f);
  EXPECT_FLOAT_EQ(world->getActor(0, 0)->getFriction(), 0.5f);
  CBulletEngine::run();
  EXPECT_LT(Origin_of(world->getActor(0, 0)).z, 0) << "not paused";
}

TEST_F(PhysicsWorld, TheEndOfARunReleasesTheWorld) {
  world_->createActorBox(1, 1, 1, 1, 0, At({0, 0, 0}));
  // The test does not call Release itself, so the exit cleanup has to reach the engine.
  OVExitCleanup();
  EXPECT_FALSE(CBulletEngine::Exists());
}

}  // namespace
