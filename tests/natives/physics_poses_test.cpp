// Poses, axes and gravity of the physics world: what an applet sets comes back as it set it, shapes lie
// along the applet's axes, gravity reaches every body, and a world built again in the same process starts
// clean.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"

namespace {

using physicstest::At;
using physicstest::Origin_of;

class PhysicsPoses : public physicstest::PhysicsTest {
 protected:
  static trans_type Pose_of(const btRigidBody* body) { return Trans_of(body->getWorldTransform()); }
  // The world box a body's shape takes.
  static void Bounds(const btRigidBody* body, btVector3& low, btVector3& high) {
    body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
  }
};

void Expect_pose_near(const trans_type& got, const trans_type& want, float tolerance) {
  const vector_type got_v[4] = {got.origin, got.x_axis, got.y_axis, got.z_axis};
  const vector_type want_v[4] = {want.origin, want.x_axis, want.y_axis, want.z_axis};
  const char* names[4] = {"origin", "x axis", "y axis", "z axis"};
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(got_v[i].x, want_v[i].x, tolerance) << names[i];
    EXPECT_NEAR(got_v[i].y, want_v[i].y, tolerance) << names[i];
    EXPECT_NEAR(got_v[i].z, want_v[i].z, tolerance) << names[i];
  }
}

// A rotation by angle radians about a unit axis, at origin.
trans_type Rotation(vector_type axis, float angle, vector_type origin) {
  btMatrix3x3 basis(btQuaternion(btVector3(axis.x, axis.y, axis.z), angle));
  auto column = [&](int i) {
    btVector3 c = basis.getColumn(i);
    return vector_type{c.x(), c.y(), c.z()};
  };
  return {origin, column(0), column(1), column(2)};
}

TEST_F(PhysicsPoses, PosesComeBackAsSetAndStayWhileNothingMovesThem) {
  const float k = 1 / std::sqrt(14.0f);
  struct pose_case_type {
    const char* name;
    trans_type pose;
    float mass;
  };
  const pose_case_type cases[] = {
      {"quarter turn about z", {{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 1},
      {"general rotation", Rotation({k, 2 * k, 3 * k}, 1.1f, {-4, 5, 6}), 1},
      {"general rotation, static", Rotation({k, 2 * k, 3 * k}, 1.1f, {-4, 5, 6}), 0},
      {"left-handed axes, static", {{7, 8, 9}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, 0},
      {"scaled axes, static", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 0},
  };
  for (const pose_case_type& c : cases) {
    SCOPED_TRACE(c.name);
    int box = world_->createActorBox(0.5f, 0.5f, 0.5f, c.mass, 0, c.pose);
    if (c.mass != 0) world_->setActorBodyFlag(box, true, false);
    Expect_pose_near(Pose_of(Body(box)), c.pose, 0);
    Frames(30);
    Expect_pose_near(Pose_of(Body(box)), c.pose, c.mass != 0 ? 2e-6f : 0);
    world_->setObjectEnabled(box, 0);  // out of the way of the next case
  }
}

// A box of half extents (2, 0.5, 0.25) turned a quarter about z lies 2 along the world's y axis.
TEST_F(PhysicsPoses, ShapesLieAlongTheAppletsAxes) {
  int box = world_->createActorBox(2, 0.5f, 0.25f, 0, 0, {{10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
  btVector3 low, high;
  Bounds(Body(box), low, high);
  EXPECT_NEAR(high.y() - low.y(), 4, 0.1f);
  EXPECT_NEAR(high.x() - low.x(), 1, 0.1f);
  EXPECT_NEAR(high.z() - low.z(), 0.5f, 0.1f);
  // Cylinders and capsules lie along their local y axis, turned to the world's x here.
  int cylinder = world_->createActorCylinder(0.5f, 3, 0, 0, {{0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
  Bounds(Body(cylinder), low, high);
  EXPECT_NEAR(high.x() - low.x(), 6, 0.1f);
  int capsule = world_->createActorCapsule(4, 0.5f, 0, 0, {{0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
  Bounds(Body(capsule), low, high);
  EXPECT_NEAR(high.x() - low.x(), 5, 0.1f) << "height between the centres plus two radii";
}

// setDefaultSettings gives its gravity to every body in the world, resting ones included: a box asleep on
// the floor kept the old gravity and lay there after a push under a gravity that points up.
TEST_F(PhysicsPoses, NewGravityReachesBodiesAtRest) {
  world_->createActorPlane({0, 0, 1}, 0, 0);
  int box = world_->createActorBox(0.5f, 0.5f, 0.5f, 1, 0, At({0, 0, 0.5f}));
  int floating = world_->createActorSphere(0.5f, 1, 0, At({5, 0, 3}));
  world_->setActorBodyFlag(floating, true, false);
  Frames(300);
  ASSERT_EQ(Body(box)->getActivationState(), ISLAND_SLEEPING) << "the case needs a body asleep";
  ASSERT_EQ(Body(floating)->getActivationState(), ISLAND_SLEEPING);
  world_->setDefaultSettings({0, 0, 9.8f}, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(Body(box)->getGravity().z(), 9.8f);
  EXPECT_FLOAT_EQ(Body(floating)->getGravity().z(), 9.8f) << "weightless bodies too";
  world_->addForce(box, {0, 0, 0});  // wakes it
  world_->addForce(floating, {0, 0, 0});
  Frames(30);
  EXPECT_GT(Origin_of(Body(box)).z, 1.5f);
  EXPECT_GT(Origin_of(Body(floating)).z, 4.0f);
}

// A world released and built again in the same process, with watched pairs, groups and constraints in both.
TEST_F(PhysicsPoses, AWorldBuiltAgainStartsClean) {
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    world_ = CBulletEngine::Instance();
    world_->createActorPlane({0, 0, 1}, 0, 0);
    int a = Box({0, 0, 0.5f}), b = Box({0, 0, 1.5f}), c = Box({3, 0, 0.5f}), d = Box({4, 0, 0.5f});
    world_->addCollisionPair(a, b);
    world_->addCollisionPair(0, c);
    world_->addCollisionPair(c, d);
    Join(c, -1);
    Join(d, 0);
    EXPECT_EQ(world_->addHingeConstraint(b, -1, At({0, 0, 0}), At({0, 0, 0}), true), 1);
    Frames(5);
    float depth = 0;
    EXPECT_TRUE(world_->isPairTouching(a, b, depth));
    EXPECT_TRUE(world_->isPairTouching(c, 0, depth));
    CBulletEngine::Release();
    EXPECT_TRUE(CBulletEngine::Collision_pairs().empty());
  }
}

}  // namespace
